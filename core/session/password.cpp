#include "core/session/password.h"

#include "core/database/db.h"
#include "core/text/textutil.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>

namespace password {

namespace {

const QString prefix = QStringLiteral("pbkdf2-sha256$");
// Enough to make guessing slow (about 0.2 s per try here), short of a noticeable login.
const int iterations = 100000;
const int minIterations = 1000;
const int maxIterations = 1000000;
int g_rounds = iterations;   // what a new hash is made with (lowered by tests only)
const int saltBytes = 16;
const int keyBytes = 32;

QByteArray derive(const QString &form, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, form.toUtf8(), salt, rounds,
                                              keyBytes);
}

QString hashOfForm(const QString &form)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return prefix + QString::number(g_rounds) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(derive(form, salt, g_rounds).toBase64());
}

bool hashMatches(const QString &form, const QString &stored)
{
    // pbkdf2-sha256$<rounds>$<salt>$<key>
    const QStringList parts = stored.mid(prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    // The round count comes from the row: one far beyond ours would hold the login up
    // for hours, so only counts near ours are taken; anything else is no match, at once.
    bool ok = false;
    const int rounds = parts.at(0).toInt(&ok);
    if (!ok || rounds < minIterations || rounds > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(2).toLatin1());
    return sameBytes(derive(form, salt, rounds), key);
}

} // namespace

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}


void setHashRoundsForTests(int rounds)
{
    g_rounds = rounds > 0 ? std::clamp(rounds, minIterations, iterations) : iterations;
}

QString storedForm(const QString &typed) { return textutil::safeText2(typed.trimmed()); }

bool losesCharacters(const QString &typed) { return storedForm(typed).size() < typed.trimmed().size(); }

QString hashPassword(const QString &typed)
{
    const QString form = storedForm(typed);
    return form.isEmpty() ? QString() : hashOfForm(form);
}

bool isHash(const QString &stored) { return stored.startsWith(prefix); }

bool matches(const QString &typed, const QString &stored)
{
    const QString form = storedForm(typed);
    if (stored.isEmpty())
        return form.isEmpty();
    if (isHash(stored))
        return hashMatches(form, stored);
    return sameBytes(form.toUtf8(), stored.toUtf8());
}

bool checkOperator(const QString &operatorName, const QString &typed)
{
    const RowSet rs = db::readRows(QStringLiteral("select id,a_pwd from jxc_admin where a_name=? order by id"),
                                   {operatorName});
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString stored = rs.text(r, 1);
        if (!matches(typed, stored))
            continue;
        if (!stored.isEmpty() && !isHash(stored))
            db::runSql(QStringLiteral("update jxc_admin set a_pwd=? where id=?"),
                       {hashPassword(typed), rs.text(r, 0)});
        return true;
    }
    return false;
}

void setOperatorPassword(const QString &operatorName, const QString &typed)
{
    db::runSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name=?"), {hashPassword(typed), operatorName});
}

} // namespace password
