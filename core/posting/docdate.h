#pragma once
// Re-dating a pending document: the date is part of the number, so a new date means a new
// number of that day for the header and its lines together.

#include <QDate>
#include <QString>

// The number a document would get on the date: the next counter of that day among the
// lines of its kind; a number of any other kind stays as it is.
QString proposeDjhForDate(const QString &number, const QDate &date);

// Moves the pending document `oldNumber` to `newNumber` and `newDate` ("yyyy-MM-dd"),
// header and lines in one transaction. When the new number is held by another document
// meanwhile, a fresh number of the new date is taken instead. Returns the number the
// document has now, or empty text when it is no longer pending (audited on another
// workstation, or deleted): then nothing is changed. A party code, when given, becomes
// the header's party (supplier or customer) in the same transaction; a party deleted
// meanwhile throws recordguard::Gone and changes nothing. Given headerId (the
// pending header the screen showed), only that header moves, with its operator's lines,
// and only while it still holds oldNumber. Runs under the document's posting locks.
QString saveDocDate(const QString &oldNumber, const QString &newNumber, const QString &newDate,
                    const QString &partyCode = QString(), qint64 headerId = -1);
