/*
 * Runs the chosen clearing in one transaction under a whole-ledger posting lock, together with the
 * caller's follow-up. The result is false only when runPostingOrTell returns no value.
 */
#include "shell/dataclear.h"

#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/schema/createtables.h"

bool clearData(ClearLevel level, const std::function<void()> &thenInside)
{
    return postinglocks::runPostingOrTell([level, &thenInside] {
        Transaction tx;
        postinglocks::Records all;
        all.wholeLedger = true;   // alone: nothing that posts or writes ledger rows runs beside the clearing
        postinglocks::lock(all);
        switch (level) {
        case ClearLevel::Everything:
            schema::createAllTables();
            break;
        case ClearLevel::KeepGoods:
            schema::clearAllData();
            break;
        case ClearLevel::KeepBasics:
            schema::clearBusinessData();
            break;
        }
        // Writes made here commit with the clearing. An empty function is skipped, since calling
        // an empty std::function throws.
        if (thenInside)
            thenInside();
        tx.commit();
        return true;
    }).has_value();
}
