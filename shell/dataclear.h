#pragma once
// The three levels of data clearing, as the data-clearing window and the set-up wizard run
// them: one transaction, after every other workstation's posting has finished.

#include <functional>

enum class ClearLevel {
    Everything,      // every table with only its seed rows: admin without password
    KeepGoods,       // goods, classes, dictionaries and operators stay; partners back to seeds
    KeepBasics       // goods, partners and operators stay; stock to 0, documents gone
};

// False when other workstations kept the tables busy (said under "系统提示", nothing
// changed). Other failures throw for the application-wide handler. thenInside runs in
// the same transaction once the tables are cleared: what a caller puts back (the set-up
// wizard's company) stands or falls with the clearing.
bool clearData(ClearLevel level, const std::function<void()> &thenInside = {});
