#pragma once
// Goods-class codes (four digits under the root, the parent's code plus three digits
// below), automatic goods numbers (beginning with the class node id) and the import
// field lookup.

#include <QString>

// The code for the class with node id cid (already in the tree).
QString getNextClassSn(const QString &cid);
// Gives the class its code and pinyin initials.
void setClassSnJm(const QString &cid);
// Renames the class, with new pinyin initials (cut to their column, as a goods's are).
void setClassNameJm(const QString &cid, const QString &name);
// The next automatic goods number of the class with node id cid.
QString getNextGoodsSn(const QString &cid);
// i_fieldid of jxc_import for a sheet's caption and table, white space left out on both
// sides; "" when not there.
QString getImportFieldId(const QString &caption, const QString &table);
