#pragma once
// Loads the company data, the system parameters and the backup settings into the session
// state (SysPara and the decimals, price-visibility and report-name globals).

void loadSysPara();

// cs_kc, read one way everywhere: stock may go below zero (a sale, issue or return beyond
// the stock is asked about) unless the setting reads "0" or "False"; any other text, the
// empty one included, allows it. With it off, pickers list only goods in stock and an
// operation short of stock is refused.
bool stockMayGoNegative();
