#pragma once
// Set-up shared by the customer, supplier and quote tests: the master-data windows anew
// on a fresh database, its parameters loaded, the administrator logged in on 2016-11-03
// and the partner hand-over strings empty.

#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "tests/common/masterdatatest.h"

#include <QDateTime>

namespace testenv {

inline void freshPartnerSession()
{
    freshMasterdata();
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    curKhSn.clear();
    curGhsSn.clear();
    curGoodsSn.clear();
    seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 30, 0)));
}

} // namespace testenv
