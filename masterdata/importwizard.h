#pragma once
// The spreadsheet import of goods, suppliers and customers: the database work behind the
// three wizard windows (importwindow.h), callable without a window.
//
// A run: loadMapping() reads the file's first sheet and puts its captions into the
// operator's column mapping (jxc_importchk), each caption mapped to the target column
// whose caption in the field map (jxc_import) it equals; buildRowList() lists the sheet
// rows that take part (jxc_importdata), each ticked or not; importRows() creates one record
// per ticked row and writes each row's result beside it. The sheet is read once for the
// three: loadMapping keeps it for the other two while the file stays as it was on disk
// (a file saved again in between is read again), and importRows lets it go. A cell is cut
// to its column before anything is made of it (initials, look-ups): a sheet may name one
// text of millions of characters from many cells. The work tables carry the operator's
// name, so two operators importing at the same time keep apart.
//
// Pairing: the list and the sheet are walked in step; the n-th list row belongs to the
// n-th sheet row that takes part (a goods row with a name and, unless numbers are given
// automatically, a number; a partner row with a name). Several sheet columns mapped to one
// target: the first of them in sheet order feeds it, for the list and the import alike.
//
// A run of "导入" is one transaction, each row under a savepoint of it with its result,
// so a row either stands whole (record, dictionary entries, opening-stock row, "导入成功")
// or leaves nothing but its failure; a row already imported is passed over by a later
// "导入". One transaction because a row then costs its statements alone, not a commit
// (a catalogue of ten thousand goods is one run). What the rows look up (numbers, names,
// units, types, zones) is read once per run and learns what the run's rows added.

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace importwizard {

enum class Target { Goods, Suppliers, Customers };

// The target table: jxc_goods, jxc_ghsxx, jxc_khxx.
QString tableOf(Target t);

// List pictures (id_image).
enum Picture { Waiting = 1, Imported = 2, Failed = 3 };

struct Options {
    bool autoNumber = true;     // "自动编号" (goods)
    bool selectAll = true;      // "全选": the tick a new list row gets
    bool uniqueName = false;    // "商品名称不允许重复" (goods)
    int classCid = 0;           // the chosen leaf class (goods)
    QString classSn;
};

// "打开文件": replaces the operator's mapping with one row per column of the file's first
// sheet; returns the number of columns. A file that cannot be read throws DbError with the
// message to show, and the mapping stays as it was.
int loadMapping(Target t, const QString &path);

// The field map's rows of the target (i_fieldid, i_fieldname), the drop-down's choices.
QList<std::pair<QString, QString>> fieldChoices(Target t);

// One row of the operator's mapping.
struct MappingRow {
    qint64 id = 0;
    QString fieldId;
    QString excelField;
    bool sele = false;
};
QList<MappingRow> mappingRows();
// Ticking marks the row; unticking also empties its target column.
void setMappingTicked(qint64 id, bool on);
void setMappingField(qint64 id, const QString &fieldId);

// "下一步" of the mapping page: lists the sheet rows that take part; returns their count.
int buildRowList(Target t, const QString &path, const Options &o);

struct ListRow {
    qint64 id = 0;
    QString data;      // id_exceldata
    QString status;    // id_status
    bool sele = false;
    int image = Waiting;
};
QList<ListRow> listRows();
// "全选" ticks or unticks every row; a single row is ticked in the list.
void setAllTicked(bool on);
void setRowTicked(qint64 id, bool on);

struct Summary {
    int total = 0;
    int imported = 0;
    int cancelled = 0;
    int failed() const { return total - cancelled - imported; }
    // "导入完毕\r\n\r\n共10条记录\r\n\r\n成功导入8条 ..."
    QString text() const;
};

// "导入". An empty list throws DbError "模板中没有数据，不能进行导入操作！"; an unreadable
// file throws as loadMapping does. rowDone is told each handled row's place in the list
// and its new picture and status once they are written (they stand when the run commits).
// When the run itself fails (its commit, a lost server) nothing of it is stored, the
// rows' results included, and DbError says runFailedText() and then why. When the link
// broke at the commit and the server answered afterwards that it committed, the run
// stands and the summary comes back as usual; when that cannot be found out, DbError
// (Cause::Unsure) says runUnsureText() and then what to look at.
Summary importRows(Target t, const QString &path, const Options &o,
                   const std::function<void(int listIndex, const ListRow &row)> &rowDone = {});
QString runFailedText();
QString runUnsureText();

// The message of an empty list at "导入".
QString noDataText();

} // namespace importwizard
