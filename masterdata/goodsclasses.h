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
// its key. The key is the highest key plus one, except that a key above 10 which is a
// multiple of 10 is skipped: goods numbers begin with the class key, and a key ten times
// another would share that key's goods numbers.
int createClass(int parentCid, const QString &name = QStringLiteral("新类别"));
// The key createClass would give after this highest key.
int nextClassKey(int highestKey);

// Stores the new name and its initials.
void renameClass(int cid, const QString &name);

// A goods of the class with that code or of a class below it exists.
bool classHasGoods(const QString &classSn);
// Deletes the class and every class below it (one transaction).
void deleteClassTree(int cid);

// The class search: the name of the first class (not the root) whose initials or name
// begin with the text; "" when none.
QString findClassName(const QString &text);

} // namespace goodsclasses
