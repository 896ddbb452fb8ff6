#pragma once
// The goods-class tree in the database (jxc_goodsclass): node key gc_cid, parent key
// gc_pid, code gc_sn (a sub-class's code begins with its parent's), name and pinyin
// initials. The class tree widget (masterdata/classtree.h) and every window that edits or
// picks classes go through these functions.

#include <QList>
#include <QString>

namespace goodsclasses {

// The root "所有类别" and the seeded "默认类别": never renamed (root) or deleted.
constexpr int rootCid = 1;
constexpr int defaultCid = 2;

struct ClassRow {
    int cid = 0;
    int pid = 0;
    QString sn;
    QString name;
    QString jm;
};
// Every class, in the order they were made (by id).
QList<ClassRow> allClasses();
ClassRow classOf(int cid);

// Creates a child "新类别" under the parent and gives it its code and initials; returns
// its key, or 0 when the parent has been deleted meanwhile (nothing created). The key and
// the code are drawn under the lock of the class table (lockClassTables), so two
// workstations creating classes at once get two of each. The key is the highest key plus one, except that a key above 10 which is a
// multiple of 10 is skipped: goods numbers begin with the class key, and a key ten times
// another would share that key's goods numbers.
int createClass(int parentCid, const QString &name = QStringLiteral("新类别"));
// The key createClass would give after this highest key.
int nextClassKey(int highestKey);

// Stores the new name and its initials.
void renameClass(int cid, const QString &name);

// A goods of the class with that code or of a class below it exists.
bool classHasGoods(const QString &classSn);
// Deletes the class and every class below it, in one transaction under the lock that every
// add into a class takes: refused with classHasGoodsText() (nothing deleted) when a goods
// of it or of a class below it exists by then; "" when deleted.
QString deleteClassTree(int cid);
QString classHasGoodsText();   // "该类别下有商品信息，不能删除！"

// What adds into a class lock first, in their transaction: the class table (whose rows
// they hang on) and the goods table (whose numbers and barcodes they check for being free).
void lockClassTables();
// The class is still there; the refusal when it is not (deleted on another workstation
// while a goods or a sub-class was being added into it).
bool classExists(int cid);
QString classGoneText();

// The class search: the name of the first class (not the root) whose initials or name
// begin with the text; "" when none.
QString findClassName(const QString &text);

} // namespace goodsclasses
