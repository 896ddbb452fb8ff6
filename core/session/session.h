#pragma once
// The session state: one process-wide set of values that the login writes and every
// window reads, the loaded system parameters (SysPara), and the hand-over strings a
// window sets before it opens a dialog and reads back afterwards.

#include <QString>

// The system-parameter columns that are loaded into SysPara, each as text.
#define JXC_SYSPARA_COLUMNS(X)                                                              \
    X(cs_cgdj) X(cs_xsdj) X(cs_xgdj) X(cs_kc) X(cs_ysdh) X(cs_spbh) X(cs_hcj) X(cs_ct)     \
    X(cs_xt) X(cs_shdj) X(cs_xjyh) X(cs_cbjs) X(cs_tx) X(cs_mryt) X(cs_djrq) X(cs_djzddy)  \
    X(cs_djzddysl) X(cs_tmzdsc) X(cs_tmscff) X(cs_posfkws) X(cs_poshooktoday)             \
    X(cs_barcode) X(cs_barunique) X(cs_zerocost) X(cs_zjews) X(cs_pyjm) X(cs_zjbj)         \
    X(cs_possk) X(cs_ys) X(cs_huojia) X(cs_chandi) X(cs_xsjgts) X(cs_activatets)           \
    X(cs_activate) X(cs_employ) X(cs_wxzf) X(cs_mchid) X(cs_key) X(cs_cgje) X(cs_xsje)     \
    X(cs_fzdw)

struct TSysPara {
    // company data
    QString c_name, c_tele, c_address, c_jc;
#define JXC_SYSPARA_FIELD(name) QString name;
    JXC_SYSPARA_COLUMNS(JXC_SYSPARA_FIELD)
#undef JXC_SYSPARA_FIELD
    // backup settings: "1" for on, "False" for off, "" without a backup row
    QString back_auto, back_exit;
    int back_sj = 0;
};

extern TSysPara SysPara;

// Written by the login.
extern QString curAdmin;    // operator name
extern QString curRole;     // role code
extern QString curDbName;   // business database file of the account set
extern QString curZtName;   // account-set name
extern QString loginFlag;   // "1" once logged in
extern QString localIp;

// Filled by loadSysPara.
extern int amountDecimals;
extern int qtyDecimals;
extern bool showCostPrice;
extern bool showSalePrice;
extern QString spxsReport;
extern QString xsthReport;

// Hand-over strings between a window and the dialog it opens.
extern QString seleMode;
extern QString addMode;
extern QString callForm;
extern QString curGoodsSn;
extern QString curGhsSn;
extern QString curKhSn;
extern QString newGoodsSn;
extern QString retValue;
extern QString dateChanged;
extern QString unChkResult;
extern QString menuOpen;
extern QString picGoodsSn;
extern QString payDjh;
extern QString payValue;
extern bool closeOk;
extern bool tmpBool;

namespace session {
// Back to the state before any login (tests, and a failed re-login).
void reset();
}
