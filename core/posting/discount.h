#pragma once
// Balancing a purchase receipt or a sale settled by the amount paid ("按实付款结算") so
// that its lines add up to exactly that amount: one line of the discount goods
// "00000000" carrying the difference (cs_xsjgts "1"), or the difference spread over the
// lines (cs_xsjgts "0"). Both work from the lines as stored, so balancing again (with the
// same or a new amount paid) never counts a difference twice.

#include <QString>

// The lines balanced to `paid`; the header is not touched. Returns true when the lines
// then add up to `paid`: by the discount line, or by the spread. Where the spread finds no
// share (no sold line with a positive quantity, or the lines cannot give that much in
// shares at the amount decimals without a line going below zero) the lines stay as they
// are and the difference goes on the discount line, as under cs_xsjgts "1".
// Any other cs_xsjgts changes nothing and returns false.
bool allocJhDiscount(const QString &number, double paid);
bool allocXsDiscount(const QString &number, double paid);
// A document that ends up settled otherwise keeps no discount line ("CJ" or "XS").
void dropDiscountLine(const QString &kind, const QString &number);

// The balancing of a document of `kind` ("CJ" or "XS") settled by the amount paid, at
// its save and at its audit. By the discount line the header keeps its amounts: due is
// the goods lines, paid all lines, and what is given up shows as that line. By the spread
// the lines carry the difference, so the header of `headerId` then says due = paid = the
// lines' sum with nothing given up (yhje 0), and no reader of the header counts the
// difference again. Returns true when the spread was made; when the lines could not take
// it, the document is stored as by the discount line (and the audit keeps the difference
// in yhje).
bool settleByPaid(const QString &kind, const QString &number, qint64 headerId, double paid);
