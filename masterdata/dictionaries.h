#pragma once
// The four small code lists: colours, units of measure, shelves and departments. They
// share one shape (a six-digit code and a name, a list window and a one-field entry
// dialog), so everything that differs between them is one row of a table (Spec), and
// the database work is a handful of plain functions over that row.

#include <QString>
#include <QStringList>

class QComboBox;

namespace dictionaries {

enum class Kind { Colour, Unit, Shelf, Department };

struct Spec {
    Kind kind = Kind::Colour;
    QString table{};          // jxc_color
    QString codeColumn{};     // color_sn
    QString nameColumn{};     // color_name
    QString listQuery{};      // the data module's query the list window shows
    QString listSql{};        // its select, in the list's order
    QString listClass{};      // TF_Color
    QString listCaption{};    // "颜色管理"
    QString codeCaption{};    // grid captions
    QString nameCaption{};
    QString entryClass{};     // TF_Color_Add
    QString entryCaption{};
    QString entryLabel{};     // "颜色名称："
    int entryMaxLength = 0;
    QString emptyNameMessage{};
    QString deleteQuestion{};
    // Delete refusals: one code that may never go, and tables whose code column naming
    // a row keeps it.
    QString protectedCode{};
    QString protectedMessage{};
    QStringList usedIn{};
    QString inUseMessage{};
    // After a deletion: write the new current row back to the opener (without closing),
    // and which row is current then: the first, or the one that followed the deleted row.
    bool deleteWritesBack = false;
    bool deleteSelectsFirst = false;
    // The opener values of callForm that a save writes back to at once.
    QStringList saveWritesBackTo{};
    // The entry dialog keeps its text from its previous use (else it starts empty).
    bool entryKeepsText = false;
    // The list also modifies names (its "修改"); the entry dialog then learns its job
    // from seleMode "add"/"modi".
    bool hasModify = false;
    // The openers' combo: the extra item that opens the list, first for plain name lists
    // and last (code "-1") for lists of coded items, and the order of the rows.
    QString comboItem{};
    bool comboCoded = false;
    QString comboOrder{};
};

const Spec &spec(Kind kind);
const QList<Kind> &allKinds();

// The stored form of a typed name: trimmed and sanitised (textutil::safeText).
QString storedName(const QString &typed);

// Adds a row with the next code and the stored form of the name; returns its id.
// Only the code and the name are written. The code is drawn under the table's lock
// (core/posting/postinglocks.h), so two workstations adding at once get two codes.
qint64 addEntry(Kind kind, const QString &typedName);
// Renames the row the dialog opened (the code stays), under the table's lock (the one its
// delete takes). A row deleted on another workstation meanwhile is refused with
// goneText(kind) and nothing is written (its code may belong to a new row now); returns
// the refusal or "".
QString renameEntry(Kind kind, qint64 id, const QString &typedName);
// "该部门已被删除！" for departments (the one list whose names are modified), else the
// general text that the record changed on another workstation.
QString goneText(Kind kind);
// Why the row of that code may not be deleted (the message to show), or empty text.
QString deleteRefusal(Kind kind, const QString &code);
// Deletes the row unless deleteRefusal, asked again in the same transaction under the
// table's lock, keeps it; returns that refusal ("" when deleted).
QString deleteEntry(Kind kind, qint64 id);

// Refills an opener's combo from the table, with the list's extra item.
void fillCombo(Kind kind, QComboBox *combo);
// Refills the combo, then selects that name in it; a name it does not hold (or an
// empty one) leaves it without a selection.
void refillAndSelect(Kind kind, QComboBox *combo, const QString &name);

} // namespace dictionaries
