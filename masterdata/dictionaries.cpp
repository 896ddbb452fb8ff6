/*
 * Holds the fixed Spec rows of the four dictionaries and the database operations over them. spec()
 * builds the table on first call and indexes it by the Kind's enum value, so the order in
 * makeSpecs must follow the enum. Add, rename and delete each run a Transaction inside
 * runTransaction, and a refusal returns before commit. Add and delete lock the table first.
 * fillCombo and refillAndSelect refill an opener's combo from the same Spec.
 */
#include "masterdata/dictionaries.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/combos.h"
#include "core/session/numbering.h"
#include "core/text/textutil.h"

#include <QComboBox>

namespace dictionaries {

namespace {

QList<Spec> makeSpecs()
{
    // Converts UTF-8 literals, which carry the Chinese captions and messages.
    const auto s = [](const char *t) { return QString::fromUtf8(t); };
    QList<Spec> out;
    // Designated initializers must follow Spec's member order, and omitted fields keep their
    // defaults. For example, Colour has no protected code and no usedIn tables, so deleteRefusal
    // never refuses it.
    out << Spec{.kind = Kind::Colour,
                .table = s("jxc_color"), .codeColumn = s("color_sn"), .nameColumn = s("color_name"),
                .listQuery = s("Q_Color"), .listSql = s("select * from jxc_color order by id desc"),
                .listClass = s("TF_Color"), .listCaption = s("颜色管理"),
                .codeCaption = s("编号"), .nameCaption = s("颜色名称"),
                .entryClass = s("TF_Color_Add"), .entryCaption = s("颜色"), .entryLabel = s("颜色名称："),
                .entryMaxLength = 16,
                .emptyNameMessage = s("颜色名称必须填写！"), .deleteQuestion = s("您确定要删除该颜色信息吗！"),
                .deleteWritesBack = true, .deleteSelectsFirst = true,
                .saveWritesBackTo = {s("spxxgl_add"), s("spxxgl_modi")},
                .comboItem = s("增加新颜色..."), .comboOrder = s("id desc")};
    out << Spec{.kind = Kind::Unit,
                .table = s("jxc_dw"), .codeColumn = s("dw_sn"), .nameColumn = s("dw_name"),
                .listQuery = s("Q_Dw"), .listSql = s("select * from jxc_dw order by id desc"),
                .listClass = s("TF_Dwgl"), .listCaption = s("单位管理"),
                .codeCaption = s("编号"), .nameCaption = s("单位名称"),
                .entryClass = s("TF_Dwgl_Add"), .entryCaption = s("增加单位"), .entryLabel = s("单位名称："),
                .entryMaxLength = 32,
                .emptyNameMessage = s("单位名称必须填写！"), .deleteQuestion = s("您确定要删除该单位信息吗！"),
                .deleteWritesBack = true, .deleteSelectsFirst = true,
                .comboItem = s("增加新单位..."), .comboOrder = s("id desc")};
    // Shelf is the only kind with a protected code, so the row coded 100001 is refused on delete.
    // Its list also keeps the position of a deleted row instead of jumping to the first.
    out << Spec{.kind = Kind::Shelf,
                .table = s("jxc_hjxx"), .codeColumn = s("hj_sn"), .nameColumn = s("hj_name"),
                .listQuery = s("Q_Hjxx"), .listSql = s("select * from jxc_hjxx order by id "),
                .listClass = s("TF_HJxx"), .listCaption = s("货架信息"),
                .codeCaption = s("货架编号"), .nameCaption = s("货架名称"),
                .entryClass = s("TF_Hjxx_Add"), .entryCaption = s("增加货架信息"), .entryLabel = s("货架名称："),
                .entryMaxLength = 16,
                .emptyNameMessage = s("货架名称必须填写！"), .deleteQuestion = s("您确定要删除该货架信息吗！"),
                .protectedCode = s("100001"), .protectedMessage = s("默认货架不能删除！"),
                .deleteWritesBack = true, .deleteSelectsFirst = false,
                .entryKeepsText = true,
                .comboItem = s("增加新货架..."), .comboOrder = s("id")};
    // The name column holds 16 characters, so the entry field takes no more.
    out << Spec{.kind = Kind::Department,
                .table = s("jxc_dept"), .codeColumn = s("de_sn"), .nameColumn = s("de_name"),
                .listQuery = s("Q_Dept"), .listSql = s("select * from jxc_dept order by id"),
                .listClass = s("TF_Dept"), .listCaption = s("部门管理"),
                .codeCaption = s("部门编号"), .nameCaption = s("部门名称"),
                .entryClass = s("TF_Dept_Sele"), .entryCaption = s("部门信息"), .entryLabel = s("部门名称："),
                .entryMaxLength = 16,
                .emptyNameMessage = s("部门名称必须填写！"), .deleteQuestion = s("您确定要删除该部门信息吗！"),
                .usedIn = {s("jxc_scrkd"), s("jxc_bmlyd")}, .inUseMessage = s("该部门已经在使用，不能删除！"),
                .entryKeepsText = true, .hasModify = true,
                .comboItem = s("添加新部门..."), .comboCoded = true, .comboOrder = s("id")};
    return out;
}

} // namespace

const Spec &spec(Kind kind)
{
    // A function-local static, initialised once on first call. specs[int(kind)] relies on each
    // Spec sitting at its enum's position (Colour 0 through Department 3).
    static const QList<Spec> specs = makeSpecs();
    return specs[int(kind)];
}

const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds{Kind::Colour, Kind::Unit, Kind::Shelf, Kind::Department};
    return kinds;
}

QString storedName(const QString &typed) { return textutil::safeText(typed.trimmed()); }

qint64 addEntry(Kind kind, const QString &typedName)
{
    const Spec &s = spec(kind);
    return runTransaction([&]() -> qint64 {
        Transaction t;
        // The lock comes before getNextSn, so reading the next code and inserting it happen under
        // one lock.
        postinglocks::lockTables({s.table});
        const qint64 id = db::insertRow(s.table, {{s.codeColumn, getNextSn(s.table, s.codeColumn)},
                                                  {s.nameColumn, storedName(typedName)}});
        t.commit();
        return id;
    });
}

QString goneText(Kind kind)
{
    return kind == Kind::Department ? recordguard::departmentGoneText() : recordguard::changedText();
}

QString renameEntry(Kind kind, qint64 id, const QString &typedName)
{
    const Spec &s = spec(kind);
    return runTransaction([&]() -> QString {
        Transaction t;
        // A non-empty answer is returned as it is, before the update runs and without commit.
        if (QString refusal = recordguard::checkOpenedRow(s.table, id, s.codeColumn, QString(), goneText(kind));
            !refusal.isEmpty())
            return refusal;
        // The table and column names are spliced in from the fixed Spec strings, while the name
        // and the id go in as bound parameters.
        db::runSql(QStringLiteral("update ") + s.table + QStringLiteral(" set ") + s.nameColumn +
                       QStringLiteral("=? where id=?"),
                   {storedName(typedName), id});
        t.commit();
        return QString();
    });
}

QString deleteRefusal(Kind kind, const QString &code)
{
    const Spec &s = spec(kind);
    // Checked first, with no query: for Shelf, code 100001 returns the protected message at once.
    if (!s.protectedCode.isEmpty() && code == s.protectedCode)
        return s.protectedMessage;
    // Kinds without usedIn tables (Colour, Unit, Shelf) accept any other code.
    if (s.usedIn.isEmpty())
        return QString();
    QStringList parts;
    db::Params params;
    // Builds one subquery per referencing table, each with its own bound copy of the code, so a
    // single query answers whether any table names it. For Department this gives: select 1 from
    // jxc_scrkd where de_sn=? union all select 1 from jxc_bmlyd where de_sn=? LIMIT 1, with the
    // code bound twice.
    for (const QString &table : s.usedIn) {
        parts << QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + s.codeColumn +
                     QStringLiteral("=?");
        params << code;
    }
    const QString sql = parts.join(QStringLiteral(" union all ")) + QStringLiteral(" LIMIT 1");
    // An empty value means no referencing row came back, so the code is unused.
    return db::getSqlValue(sql, params).isEmpty() ? QString() : s.inUseMessage;
}

QString deleteEntry(Kind kind, qint64 id)
{
    const Spec &s = spec(kind);
    return runTransaction([&]() -> QString {
        Transaction t;
        postinglocks::lockTables({s.table});
        // The code is read again under the lock rather than taken from the grid, so the refusal
        // judges the row as it stands now.
        const QString code = db::getSqlValue(QStringLiteral("select ") + s.codeColumn + QStringLiteral(" from ") + s.table +
                                                 QStringLiteral(" where id=?"),
                                             {id});
        if (QString refusal = deleteRefusal(kind, code); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from ") + s.table + QStringLiteral(" where id=?"), {id});
        t.commit();
        return QString();
    });
}

void fillCombo(Kind kind, QComboBox *combo)
{
    const Spec &s = spec(kind);
    // Only Department sets comboCoded, so it is the one combo filled through the coded helper with
    // its code column.
    if (s.comboCoded)
        fillCodeComboBoxWhere(combo, s.table, s.nameColumn, s.comboItem, QStringLiteral("where 1=1"), s.comboOrder,
                              s.codeColumn);
    else
        fillComboBox(combo, s.table, s.nameColumn, s.comboItem, QStringLiteral("0"), s.comboOrder);
}

void refillAndSelect(Kind kind, QComboBox *combo, const QString &name)
{
    fillCombo(kind, combo);
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findText(name, Qt::MatchExactly));
}

} // namespace dictionaries
