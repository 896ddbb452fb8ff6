#pragma once
// Loads the company data, the system parameters and the backup settings into the session
// state (SysPara and the decimals, price-visibility and report-name globals).

void loadSysPara();
