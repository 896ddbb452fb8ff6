#pragma once
// Receivable and payable registrations (jxc_ysyfk_dj): a customer's receivable (YS), a
// receipt from a customer (SK), a supplier's payable (YF), a payment to a supplier (FK).
// Each is a one-row document: added and modified while pending, audited into the party
// ledger jxc_ysyfk as one row with the party's running balance, its audit cancelled.
// The four kinds are one design; RegKind holds everything that differs between them.
//
// Audit and cancel are each one transaction that first locks the registration's number
// and its party (core/posting/postinglocks.h): the ledger row, the balance recompute and the
// audited flag stand or fall together, and the flag only changes where it still holds the
// old value, so two workstations never post or remove a registration twice.

#include "platform/data/rowset.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace registration {

struct RegKind {
    const char *prefix;        // k_djlx and number prefix: "YS", "SK", "YF", "FK"
    const char *partyKind;     // k_type: "kh" or "ghs"
    bool increases;            // the audit adds the amount to the balance (else subtracts)
    const char *fkfs;          // k_fkfs on add
    const char *djtxt;         // k_djtxt
    int flag;                  // k_flag
    int auditRight;            // wlzk position that allows auditing
    const char *templateName;  // print template of the list
    const char *caption;       // window caption
    const char *addCaption;    // dialog captions
    const char *modiCaption;
    const char *amountCaption; // the dialog's amount caption
    const char *listAmountCaption;
    const char *fkfsCaption;   // settlement column of the list; nullptr: not shown
    const char *noParty;
    const char *zeroAmount;
    const char *auditQuestion;
    const char *unauditQuestion;
    const char *deleteQuestion;
    const char *logAdd;
    const char *logModi;
    const char *logAudit;
    const char *logUnaudit;
    bool askBeforeReread;      // the cancel question comes before the pending check

    bool customers() const;
    // k_yfje for YS/YF, k_sfje for SK/FK.
    QString amountColumn() const;
    QString partyTable() const;   // jxc_khxx / jxc_ghsxx
    QString partyCode() const;    // kh_sn / ghs_sn
    QString partyName() const;    // kh_name / ghs_name
};

const RegKind &kindOf(const QString &prefix);   // throws std::out_of_range for others
const RegKind &ys();
const RegKind &sk();
const RegKind &yf();
const RegKind &fk();

inline const QString ledgerTable = QStringLiteral("jxc_ysyfk");
inline const QString docTable = QStringLiteral("jxc_ysyfk_dj");

// The list of one kind: registrations dated in the period (whole end day), of the chosen
// party when partyOn, newest first, with the party's name (kh_name / ghs_name).
struct Sql {
    QString text;
    QVariantList params;
};
Sql listSql(const RegKind &k, const QDate &start, const QDate &end, bool partyOn, const QString &party);

// The party's last running balance rounded to 2 places as plain text; "" without a
// ledger row (the dialog's balance label).
QString lastBalanceText(const RegKind &k, const QString &party);

// Adds a pending registration under the next number of its date (counted over the ledger
// and the registrations), drawn under the number lock of that day so two workstations
// never draw one number, and logs it with the party's name. Returns the number; id, when
// given, receives the new row's id. A party code or note longer than its column throws
// DbError with the dialog's words (the kind's noParty text; "备注不能超过200个字符！") and
// writes nothing; so does modifyRegistration. A party deleted meanwhile on another
// workstation (checked under its lock) throws recordguard::Gone and writes nothing.
QString addRegistration(const RegKind &k, const QString &party, const QString &partyName, const QDate &date,
                        double amount, const QString &note, qint64 *id = nullptr);
// Changes the pending registration of that id (its number and party stay); false, with
// nothing changed, when it is no longer pending.
bool modifyRegistration(const RegKind &k, qint64 id, const QString &partyName, const QDate &date, double amount,
                        const QString &note);
// Deletes the pending registration of that id; false when it is no longer pending.
bool deleteRegistration(qint64 id);

// The registration of that id is audited (k_check set), read from the table.
bool isAudited(qint64 id);

enum class Result { Done, AlreadyInState, Missing, Busy };
// Audits the registration of that id and kind: appends its ledger row after the party's
// balance as of its date, recomputes the party's balances from that date, marks it
// audited by the current operator today and logs it. AlreadyInState when it was audited.
Result checkDJ(const RegKind &k, qint64 id);
// Cancels the audit: removes its ledger row, recomputes from the registration's date,
// marks it pending and logs it. AlreadyInState when it was pending.
Result unCheck(const RegKind &k, qint64 id);

} // namespace registration
