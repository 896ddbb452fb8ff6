/*
 * Keeps the stocktaking lists handed to setLists in a function-local static; lists() asserts that
 * linesSql was registered first.
 */
#include "docframe/stocktakinghooks.h"

namespace docframe::stocktaking {

namespace {
Lists &stored()
{
    static Lists l;
    return l;
}
} // namespace

void setLists(const Lists &l) { stored() = l; }

const Lists &lists()
{
    Q_ASSERT_X(stored().linesSql, "stocktaking::lists", "the stock subsystem has not registered its kinds");
    return stored();
}

} // namespace docframe::stocktaking
