#pragma once
// What the operator list, its dialogs and the password change do to jxc_admin. Passwords
// go in and out only through core/session/password: a_pwd holds a salted hash (or "" for no
// password), never the typed text.

#include <QString>
#include <QVariant>

class RowSet;

namespace operators {

// The operator list query Q_Admin (an operator whose role is gone is not listed).
extern const QString listSql;
extern const QString builtInOperator;   // "100001"

// Why a dialog's save is refused, in the order checked, "" when it may go ahead. The
// name test skips the row being modified (excludeId, empty when adding).
QString saveRefusal(const QString &name, const QString &pwd, const QString &pwd1,
                    const QString &excludeId = QString());
// A new operator with the next code, no rounding-off amount and the typed password
// hashed (an empty one stays empty); the code in *newCode. The name test of saveRefusal
// and the role's presence are checked again under the locks of jxc_admin and jxc_role
// (core/posting/postinglocks.h), with the code drawn under them: returns "用户名称不能重复！"
// or roleGoneText() (nothing written), else "".
QString addOperator(const QString &name, const QString &roleCode, const QString &pwd, QString *newCode = nullptr);
// Renames the operator of that id, listed with that code, and gives it the role; the
// password changes only when the typed one is not empty. Checked again as addOperator
// does, and the row with it: recordguard::changedText() when another workstation has
// deleted the operator since the list was read (nothing written). Returns the refusal or "".
QString modifyOperator(const QString &id, const QString &code, const QString &name, const QString &roleCode,
                       const QString &pwd);
// The role chosen in a dialog was deleted on another workstation meanwhile.
QString roleGoneText();

// Why the operator may not be deleted (in the order checked), "" when it may.
QString deleteRefusal(const QString &code, const QString &name);
// Deletes the operator of that code after asking deleteRefusal again, in the delete's
// transaction and under the lock every document save of the operator holds
// (recordguard::holdOperator): a document another workstation saves under the name
// meanwhile keeps the operator. Returns that refusal (nothing deleted) or "".
QString deleteOperator(const QString &code);

// The last copied operator: its name already prefixed "复制 ", its role, its a_pwd as
// stored (the hash moves, the password stays the same) and its rounding-off amount.
struct CopyBuffer {
    QString name;
    QString roleCode;
    QString pwd;
    QVariant zreoje;
    bool isSet = false;
};
// Copies row r of the operator list.
CopyBuffer copyOperator(const RowSet &rows, int r);
// A new operator from the buffer, named the buffered name + its new code. Returns the code,
// or "" with roleGoneText() in *refusal when the buffered role has been deleted since.
QString pasteOperator(const CopyBuffer &buffer, QString *refusal = nullptr);

// The password change of the logged-in operator: refuses a new password that differs from
// its repetition, then one with a character the stored form drops, then a wrong current
// password; otherwise stores the new one. Returns
// whether it was changed; message is the text to show in either case.
bool changePassword(const QString &operatorName, const QString &oldPwd, const QString &newPwd,
                    const QString &newPwd2, QString *message);

} // namespace operators
