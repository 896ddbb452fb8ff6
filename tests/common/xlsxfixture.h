#pragma once
// Small .xlsx packages made on the spot for the reader's tests and benchmarks: a workbook
// of one sheet "Sheet1" whose <sheetData> the caller writes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace xlsxfixture {

// One part of the package: head, then repeat written times times, then tail (so a large
// part never has to be held whole).
struct Part {
    QString name;
    QByteArray head;
    QByteArray repeat = {};
    qint64 times = 0;
    QByteArray tail = {};
};

// The parts of a workbook whose first sheet holds the given <sheetData> content (split
// like a Part's), with a shared-string table when strings are given.
QList<Part> workbook(const QByteArray &rows, const QByteArray &repeat = {}, qint64 times = 0,
                     const QStringList &sharedStrings = {});
// A column's letters: "A" for 0, "IV" for 255, "IW" for 256.
QByteArray columnName(int col);
// Writes the parts as a zip package; false when the file cannot be written.
bool write(const QString &path, const QList<Part> &parts);
// Sets the unpacked size the package declares for a part (both of its headers), as a
// package that lies about it would.
void setDeclaredSize(QByteArray &zip, const QString &part, quint32 size);
// A one-sheet workbook of the given rows (the first is the heading row): a cell that
// reads as a finite number is written as one, an empty text leaves the cell out. False when the
// file cannot be written.
bool writeRows(const QString &path, const QList<QStringList> &rows);

// The amplifying sheet: writeRows, where each cell that reads longMark names one shared
// string of `times` copies of `unit` (by default 20,000,000 "商", 60 MB unpacked, which
// packs into some 60 KB). The reader's limits let it through; what an import does with
// three cells of it shows how much it copies and derives from one long text.
inline const QString longMark = QStringLiteral("<long>");
constexpr qint64 kLongTimes = 20000000;
// The tests' amplifying sheets: 1,000,000 characters, far past any column, field or
// spreadsheet cell (32,767), so that every cut and message is the one the long text gets.
// What an import costs at the full length is bench_amplifyingsheet's to measure.
constexpr qint64 kTestLongTimes = 1000000;
bool writeAmplifying(const QString &path, const QList<QStringList> &rows, const QByteArray &unit = "\xe5\x95\x86",
                     qint64 times = kLongTimes);

} // namespace xlsxfixture
