#pragma once
// Questions asked of the database before a document is audited or its audit cancelled:
// the stocktaking barrier and the negative-stock check. They only return texts; the
// caller shows them.

#include <QString>

// "ok", or why a document of that date may not be audited (a stocktaking after it).
QString checkPdBeforeAudit(const QString &number, const QString &date);
// Empty, or why the stocktaking of that date may not be audited: business dated after it
// (the text ends in a blank line, so that several can be joined).
QString getPdMsg(const QString &number, const QString &date);
// "ok", or why the document's audit may not be cancelled (a stocktaking posted after it).
QString checkPdBeforeUnaudit(const QString &number);
// Empty text when every goods of the document has enough stock; else, for the lowest
// goods number short of stock, a question (stock may go negative: cs_kc on) or a
// refusal (cs_kc off). Kinds CJ CT XS XT LY LT SC ST.
QString checkStockShort(const QString &number, const QString &kind);
// Whether checkStockShort's text is a question (else a refusal).
bool stockShortIsQuestion();
