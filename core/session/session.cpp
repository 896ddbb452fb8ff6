/*
 * Defines the process-wide session globals with their starting values, and reset puts every one of
 * them back to those values so nothing from an earlier login carries into the next.
 */
#include "core/session/session.h"

TSysPara SysPara;

QString curAdmin, curRole, curDbName, curZtName, loginFlag, localIp;

int amountDecimals = 0;
int qtyDecimals = 0;
bool showCostPrice = false;
bool showSalePrice = false;
QString spxsReport, xsthReport;

QString seleMode, addMode, callForm, curGoodsSn, curGhsSn, curKhSn, newGoodsSn, retValue,
    dateChanged, unChkResult, menuOpen, picGoodsSn, payDjh, payValue;
bool closeOk = false;
bool tmpBool = false;

namespace session {

void reset()
{
    SysPara = TSysPara();
    curAdmin.clear();
    curRole.clear();
    curDbName.clear();
    curZtName.clear();
    loginFlag.clear();
    localIp.clear();
    amountDecimals = qtyDecimals = 0;
    showCostPrice = showSalePrice = false;
    spxsReport.clear();
    xsthReport.clear();
    // The hand-over strings are cleared through a list of pointers, so a string added to the
    // header must also be added here or it keeps its value across a reset.
    for (QString *s : {&seleMode, &addMode, &callForm, &curGoodsSn, &curGhsSn, &curKhSn,
                       &newGoodsSn, &retValue, &dateChanged, &unChkResult, &menuOpen,
                       &picGoodsSn, &payDjh, &payValue})
        s->clear();
    closeOk = tmpBool = false;
}

} // namespace session
