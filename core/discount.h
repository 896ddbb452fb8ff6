#pragma once
// Balancing the difference between the amount due and the amount paid of a purchase
// receipt or a sale settled by the amount paid: one line of the discount goods
// "00000000" (cs_xsjgts "1") or spread over the lines (cs_xsjgts "0").

#include <QString>

void allocJhDiscount(const QString &number, double due, double paid);
void allocXsDiscount(const QString &number, double due, double paid);
