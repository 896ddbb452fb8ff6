#pragma once
// Loads the company data, the system parameters and the backup settings into the session
// state (SysPara and the decimals, price-visibility and report-name globals).

void loadSysPara();

// cs_kc as the pickers and their selections read it: stock may go below zero unless the
// setting reads "0" or "False" (empty text allows it), so a goods a picker lists can also
// be picked from it. The audit's stock check and the barcode scan read the flag through
// strToBool instead, where empty text is off and the shortage is refused.
bool stockMayGoNegative();
