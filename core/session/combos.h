#pragma once
// Drop-down lists filled from master-data tables. A list item that stands for a record
// carries the record's code as its item data (the code hidden behind the shown name);
// a leading or trailing extra item carries "-1".

#include <QString>

class QComboBox;

// An empty item when blank is "1", then the extra item when not empty, then the trimmed
// values of the column, "select * from <table> order by <order>".
void fillComboBox(QComboBox *combo, const QString &table, const QString &column,
                  const QString &extra, const QString &blank, const QString &order);
// The first item when not empty, then an empty item when blank is "1", then the values.
void fillCxComboBox(QComboBox *combo, const QString &table, const QString &column,
                    const QString &first, const QString &blank, const QString &order);
// The account sets of the catalogue that are not disabled, the default one first.
void fillZtComboBox(QComboBox *combo, const QString &table, const QString &nameColumn,
                    const QString &orderColumn, const QString &codeColumn);
// The leading item ("-1") when not empty, then every row's name with its code.
void fillCodeComboBox(QComboBox *combo, const QString &table, const QString &nameColumn,
                      const QString &leading, const QString &order, const QString &codeColumn);
// Every row of "<where>" with its code, then the trailing item ("-1") when both the where
// clause and the trailing item are not empty.
void fillCodeComboBoxWhere(QComboBox *combo, const QString &table, const QString &nameColumn,
                           const QString &trailing, const QString &where, const QString &order,
                           const QString &codeColumn);
// The code of the item at that index ("" for an index outside the list).
QString getComboCode(const QComboBox *combo, int index);

// The settlement modes of a document: "cg" purchases, "xs" sales.
void fillJsfsCombo(QComboBox *combo, const QString &kind);

// The default supplier / customer: the first enabled one with the default flag, else the
// first enabled one, else empty text.
QString getDefaultGhsSn();
QString getDefaultGhsName();
QString getDefaultKhSn();
QString getDefaultKhName();

// Empties the current operator's basket (jxc_tempspxf).
void clearTempSpxf();
