#pragma once
// The decimal places of the session: amounts (cs_xsws) and quantities (cs_cbjs), each
// 2 until the parameter loader fills them at login and at each main-window activation.
// Everything that rounds or shows amounts and quantities reads them from here.

extern int amountDecimals;
extern int qtyDecimals;
