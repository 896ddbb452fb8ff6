#pragma once
// Balancing a purchase receipt or a sale settled by the amount paid ("按实付款结算") so
// that its lines add up to exactly that amount: one line of the discount goods
// "00000000" carrying the difference (cs_xsjgts "1"), or the difference spread over the
// lines (cs_xsjgts "0"). Both work from the lines as stored, so balancing again (with the
// same or a new amount paid) never counts a difference twice. What is given up is the
// header's business (its yhje); the header is not touched here.

#include <QString>

void allocJhDiscount(const QString &number, double paid);
void allocXsDiscount(const QString &number, double paid);
// A document that ends up settled otherwise keeps no discount line ("CJ" or "XS").
void dropDiscountLine(const QString &kind, const QString &number);
