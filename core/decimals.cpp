/*
 * Defines the session's amount and quantity decimal places, each starting at 2.
 */
#include "core/decimals.h"

int amountDecimals = 2;
int qtyDecimals = 2;
