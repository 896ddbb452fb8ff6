#include "masterdata/importwizard.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/session/classcodes.h"
#include "core/session/combos.h"
#include "core/session/lookups.h"
#include "core/session/numbering.h"
#include "core/session/session.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"
#include "masterdata/goodsclasses.h"
#include "masterdata/goodsentry.h"
#include "platform/data/displayformat.h"
#include "platform/data/numberinput.h"
#include "platform/data/regularfile.h"
#include "platform/data/rowset.h"
#include "platform/data/textcut.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <memory>

namespace importwizard {

namespace {

using db::getSqlValue;
using db::runSql;

const QChar quote = QLatin1Char('\'');
const QChar quoteLookAlike = QChar(0x2018);   // ‘

QString noQuotes(QString s) { return s.replace(quote, quoteLookAlike); }

// Target column -> sheet column index, from the operator's mapping; the first sheet column
// mapped to a target feeds it. A cell is handed out cut to the length its use takes, before
// anything is made of it: a sheet may hold one text of millions of characters in many cells.
class Mapping
{
public:
    Mapping(const RowSet &sheet) : m_sheet(&sheet)
    {
        const RowSet m = db::readRows(QStringLiteral("select i_fieldid,i_excelfield from jxc_importchk "
                                                     "where a_name=? order by id"),
                                      {curAdmin});
        for (int r = 0; r < m.rowCount(); ++r) {
            const QString field = m.text(r, 0);
            if (field.isEmpty() || m_columns.contains(field))
                continue;
            m_columns.insert(field, sheet.column(m.text(r, 1)));
        }
    }
    bool mapped(const QString &field) const { return m_columns.value(field, -1) >= 0; }
    // The cell as read, its first n characters; a null text when the column is not mapped.
    QString cell(int row, const QString &field, int n) const { return textcut::leftChars(full(row, field), n); }
    // The same of the trimmed cell; n -1: all of it.
    QString trimmed(int row, const QString &field, int n) const { return textutil::trimmedLeft(full(row, field), n); }
    bool blank(int row, const QString &field) const { return QStringView(full(row, field)).trimmed().isEmpty(); }

private:
    QString full(int row, const QString &field) const
    {
        const int c = m_columns.value(field, -1);
        return c < 0 ? QString() : m_sheet->text(row, c);
    }
    QHash<QString, int> m_columns;
    const RowSet *m_sheet;
};

// The sheet "打开文件" read, kept for the list and the import of the same file, so that a
// run of the wizard parses its sheet once (the parsing is what costs: one shared string of
// millions of characters takes seconds). The file's bytes tell whether it was saved again
// since (a time stamp may not change between two quick saves): then it is read again, as
// the operator saved it. Hashing the bytes costs little beside parsing them.
struct KeptSheet {
    QString path;
    QByteArray digest;
    RowSet rows;
};
KeptSheet &keptSheet()
{
    static KeptSheet kept;
    return kept;
}

// Empty for a file the reader would refuse to open (it then says why): a pipe in the
// file's place must not hold the window here either.
QByteArray digestOf(const QString &path)
{
    regularfile::File f(path, spreadsheet::limits::fileBytes);
    QCryptographicHash h(QCryptographicHash::Sha1);
    if (f.fault() != regularfile::Fault::None || !h.addData(&f.device()))
        return {};
    return h.result();
}

const RowSet &sheetOf(const QString &path)
{
    KeptSheet &k = keptSheet();
    // Taken before the reading: a file changed while it is read is read again next time.
    const QByteArray digest = digestOf(path);
    if (digest.isEmpty() || k.path != path || k.digest != digest) {
        k = KeptSheet();
        k.rows = db::readExcelSheet(path);
        k.path = path;
        k.digest = digest;
    }
    return k.rows;
}

// Once the rows are imported the sheet is not kept: a sheet may hold a lot.
void forgetSheet() { keptSheet() = KeptSheet(); }

QString nameField(Target t)
{
    switch (t) {
    case Target::Goods: return QStringLiteral("g_name");
    case Target::Suppliers: return QStringLiteral("ghs_name");
    case Target::Customers: return QStringLiteral("kh_name");
    }
    return {};
}

// The pairing rule: whether a sheet row is listed and imported.
bool takesPart(Target t, const Mapping &m, int row, const Options &o)
{
    if (t != Target::Goods)
        return !m.cell(row, nameField(t), 1).isEmpty();
    if (m.blank(row, QStringLiteral("g_name")))
        return false;
    return o.autoNumber || !m.blank(row, QStringLiteral("g_sn"));
}

QString plusOne(const QString &number) { return QString::number(number.toLongLong() + 1); }

// A row's result when it cannot be imported.
struct RowFailure {
    QString status;
};
[[noreturn]] void failRow(const QString &why) { throw RowFailure{QStringLiteral("导入失败,") + why}; }

// A cell that must hold a number (an empty cell is taken as 0 by the caller).
double numberOf(const QString &text, const QString &caption)
{
    const numberinput::Parsed p = numberinput::parse(text);
    if (p.verdict == numberinput::Verdict::OutOfRange)
        failRow(caption + QStringLiteral("超出允许的范围!"));
    if (!p.ok())
        failRow(caption + QStringLiteral("不是数字!"));
    return p.value;
}

// A figure computed from cells (stock times price) must fit its column as well.
double fitting(double v, const QString &caption)
{
    if (!numberinput::fits(v))
        failRow(caption + QStringLiteral("超出允许的范围!"));
    return v;
}

// The field map's caption of a goods column (for row results).
QString captionOf(const QString &field)
{
    static QHash<QString, QString> captions;
    if (!captions.contains(field))
        captions.insert(field, getSqlValue(QStringLiteral("select i_fieldname from jxc_import where i_fieldid=? and "
                                                          "i_tablename='jxc_goods'"),
                                           {field}));
    return captions.value(field);
}

// A text that goes into its column as read must fit there.
void checkLength(const QString &text, const QString &field, int length)
{
    if (textcut::charCount(text) > length)
        failRow(captionOf(field) + QStringLiteral("超过") + QString::number(length) + QStringLiteral("个字符!"));
}

// What one run reads once and keeps between its rows, and the statements it prepares
// once. Everything is read inside the run's transaction: on SQLite that transaction
// already holds the write lock, so nobody adds a record between the reading and the
// rows' inserts.
//
// A row adds to what later rows look up (its number and name, new units, types, zones,
// the highest partner code). Those additions wait in `pending` until the row stands; a
// row rolled back to its savepoint leaves the look-ups as they were, as the database is.
struct Run {
    Target target;
    Options options;
    QString nextSn;          // goods with "自动编号"
    QString defaultGhsSn;    // goods
    QString defaultShelf;    // goods: the first shelf, as the goods entry window offers it
    QString retailTypeName;  // customers: the name of type 1000

    QSet<QString> numbers;        // goods numbers
    QSet<QString> names;          // goods names ("商品名称不允许重复"), partner names
    QSet<QString> units, sizes, colours, supplierTypes, zones;
    QHash<QString, QString> customerTypes;   // kt_name -> kt_sn of its first row
    QHash<QString, QString> supplierNames;   // ghs_sn -> ghs_name, for the opening rows
    QString highestSn;                       // partners: the highest code stored

    std::unique_ptr<db::Statement> insert;
    std::unique_ptr<goodsentry::OpeningStockWriter> opening;
    std::unique_ptr<db::Statement> result;
    // The rows' results, written together after the last row: in the run's transaction
    // they stand or fall with it all the same, and a statement between every row's two
    // inserts cost as much again as one of them.
    struct Result {
        int image;
        QString status;
        qint64 id;
    };
    std::vector<Result> results;
    void writeResults()
    {
        for (const Result &r : results)
            result->exec({r.image, r.status, r.id});
        results.clear();
    }

    QList<std::pair<QSet<QString> *, QString>> pending;
    QString pendingHighestSn;

    Run(Target t, const Options &o);
    void learn(QSet<QString> &set, const QString &value) { pending.append({&set, value}); }
    // The row stands: what it added is known from now on.
    void rowStands()
    {
        for (const auto &[set, value] : std::as_const(pending))
            if (!value.isEmpty())
                set->insert(value);
        if (!pendingHighestSn.isEmpty() && (highestSn.isEmpty() || pendingHighestSn > highestSn))
            highestSn = pendingHighestSn;
        rowGone();
    }
    void rowGone()
    {
        pending.clear();
        pendingHighestSn.clear();
    }
    QString supplierName(const QString &ghsSn)
    {
        if (ghsSn.isEmpty())
            return QString();
        auto it = supplierNames.constFind(ghsSn);
        if (it == supplierNames.cend())
            it = supplierNames.insert(ghsSn, getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"),
                                                         {ghsSn}));
        return *it;
    }
};

QString goodsInsertSql()
{
    return QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,"
                          "g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,g_sptm,g_pjjj,ghs_sn,"
                          "gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_tym,g_tcje,"
                          "g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,g_yjlx,hj_name,g_tssp,g_jgpl,"
                          "g_plpl,g_iszp,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                          "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) returning ") +
           goodsentry::openingStockColumns();
}

QString partnerInsertSql(Target t)
{
    const bool customer = t == Target::Customers;
    const QString p = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
    auto field = [&](const char *suffix) { return p + QLatin1Char('_') + QString::fromLatin1(suffix); };
    return QStringLiteral("insert into ") + tableOf(t) + QStringLiteral(" (") + field("sn") + QLatin1Char(',') +
           field("name") + QLatin1Char(',') + field("jm") + QLatin1Char(',') + field("lxr") + QLatin1Char(',') +
           field("tele") + QLatin1Char(',') + field("address") + QLatin1Char(',') + field("note") +
           (customer ? QStringLiteral(",kt_name") : QStringLiteral(",gt_name")) + QStringLiteral(",z_name,") +
           field("default") + QLatin1Char(',') + field("forbid") + QLatin1Char(',') + field("lwje") + QLatin1Char(',') +
           field("pl") +
           (customer ? QStringLiteral(",kt_sn) values (?,?,?,?,?,?,?,?,?,0,0,0,0,?)")
                     : QStringLiteral(") values (?,?,?,?,?,?,?,?,?,0,0,0,0)"));
}

Run::Run(Target t, const Options &o) : target(t), options(o)
{
    if (t == Target::Goods) {
        // Every goods of the run names it: re-checked under its row's lock, so a supplier
        // deleted on another workstation meanwhile does not leave its code on them.
        goodsentry::NewGoods byDefault;   // no supplier chosen: the default one
        if (const QString gone = goodsentry::lockSupplier(byDefault); !gone.isEmpty())
            throw DbError(gone);
        defaultGhsSn = byDefault.ghsSn;
        defaultShelf = getSqlValue(QStringLiteral("select hj_name from jxc_hjxx order by id LIMIT 1"));
        if (o.autoNumber)
            nextSn = getNextGoodsSn(QString::number(o.classCid));
        numbers = db::textsOf(QStringLiteral("select g_sn from jxc_goods"));
        if (o.uniqueName)
            names = db::textsOf(QStringLiteral("select g_name from jxc_goods"));
        units = db::textsOf(QStringLiteral("select dw_name from jxc_dw"));
        sizes = db::textsOf(QStringLiteral("select gg_name from jxc_ggxh"));
        colours = db::textsOf(QStringLiteral("select color_name from jxc_color"));
        insert = std::make_unique<db::Statement>(goodsInsertSql());
        opening = std::make_unique<goodsentry::OpeningStockWriter>(curAdmin);
    } else {
        const bool customer = t == Target::Customers;
        const QString p = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
        names = db::textsOf(QStringLiteral("select %1_name from %2").arg(p, tableOf(t)));
        highestSn = getSqlValue(QStringLiteral("select max(%1_sn) as sn from %2").arg(p, tableOf(t)));
        zones = db::textsOf(QStringLiteral("select z_name from jxc_zone"));
        if (customer) {
            retailTypeName = getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1000'"));
            // A name given twice stands for the type its first row names.
            QSqlQuery q = db::openSelect(QStringLiteral("select kt_name,kt_sn from jxc_khtype order by id"));
            while (q.next())
                if (!q.value(0).isNull() && !customerTypes.contains(q.value(0).toString()))
                    customerTypes.insert(q.value(0).toString(), q.value(1).toString());
            db::checkRows(q);
        } else {
            supplierTypes = db::textsOf(QStringLiteral("select gt_name from jxc_ghstype"));
        }
        insert = std::make_unique<db::Statement>(partnerInsertSql(t));
    }
    result = std::make_unique<db::Statement>(QStringLiteral("update jxc_importdata set id_image=?,id_status=? where id=?"));
}

// A unit, size or colour the row names and the dictionary lacks is added.
void ensureEntry(Run &run, QSet<QString> &known, const char *table, const char *snColumn, const char *nameColumn,
                 const QString &name)
{
    if (name.isEmpty() || known.contains(name))
        return;
    const QString t = QString::fromLatin1(table), sn = QString::fromLatin1(snColumn);
    runSql(QStringLiteral("insert into ") + t + QStringLiteral(" (") + sn + QLatin1Char(',') +
               QString::fromLatin1(nameColumn) + QStringLiteral(") values (?,?)"),
           {getNextSn(t, sn), name});
    run.learn(known, name);
}

QString amountText(double v) { return db::numberText(v); }

void importGoods(Run &run, const Mapping &m, int row)
{
    const Options &o = run.options;
    QString sn;
    if (o.autoNumber) {
        // Numbers of the class taken since the list was built are passed over.
        sn = run.nextSn;
        while (run.numbers.contains(sn))
            sn = plusOne(sn);
    } else {
        // One character past the column is enough to tell a number too long for it; no
        // stored number is that long, so the length check may come first.
        sn = noQuotes(m.trimmed(row, QStringLiteral("g_sn"), 33));
        checkLength(sn, QStringLiteral("g_sn"), 32);
        if (run.numbers.contains(sn))
            failRow(QStringLiteral("商品编号已经存在!"));
    }
    // The name as its column keeps it: the initials and the check for a name taken are
    // made from what is stored.
    const QString trimmedName = m.trimmed(row, QStringLiteral("g_name"), 64);
    const QString storedName = noQuotes(trimmedName);
    if (o.uniqueName && run.names.contains(storedName))
        failRow(QStringLiteral("商品名称已经存在!"));
    // Amounts as texts: only the text "0" counts as zero, an empty cell is "0".
    auto orZero = [](const QString &s) { return s.isEmpty() ? QStringLiteral("0") : s; };
    const QString pjjj = QStringLiteral("g_pjjj"), hyj = QStringLiteral("g_hyj"), kc = QStringLiteral("g_kc"),
                  jj = QStringLiteral("g_jj");
    // A figure's text is read whole: cutting it would change the number it reads as.
    const auto figure = [&](const QString &f) { return m.trimmed(row, f, -1); };
    QString A = orZero(figure(pjjj)), T = orZero(figure(hyj)), Q = orZero(figure(kc));
    const double a0 = numberOf(A, captionOf(pjjj));
    const double t = numberOf(T, captionOf(hyj));
    const double q = numberOf(Q, captionOf(kc));
    Q_UNUSED(a0);
    if (T != QLatin1String("0") && Q != QLatin1String("0")) {
        if (q == 0)
            failRow(QStringLiteral("期初库存为0,不能计算成本均价!"));
        A = amountText(displayformat::roundHalfAway(t / q, amountDecimals));
    }
    QString P = QStringLiteral("0");
    if (m.mapped(jj)) {
        const QString c = figure(jj);
        if (!c.isEmpty()) {
            numberOf(c, captionOf(jj));
            P = c;
        }
        if (A == QLatin1String("0"))
            A = P;
        if (P == QLatin1String("0"))
            P = A;
    }
    if (A != QLatin1String("0") && Q != QLatin1String("0") && T == QLatin1String("0"))
        T = amountText(fitting(q * A.toDouble(), captionOf(hyj)));

    auto price = [&](const char *field) -> QVariant {
        const QString f = QString::fromLatin1(field);
        const QString c = figure(f);
        return c.isEmpty() ? 0.0 : numberOf(c, captionOf(f));
    };
    // Columns the sheet does not feed get what the goods entry window gives them: an
    // imported goods reads the same as one typed in (0, not an empty cell).
    QVariant zdkc = 0;
    if (m.mapped(QStringLiteral("g_zdkc"))) {
        const QString c = figure(QStringLiteral("g_zdkc"));
        const double v = c.isEmpty() ? 0 : numberOf(c, captionOf(QStringLiteral("g_zdkc")));
        if (v != std::trunc(v) || std::abs(v) > 2147483647.0)
            failRow(captionOf(QStringLiteral("g_zdkc")) + QStringLiteral("必须是整数!"));
        zdkc = qint64(v);
    }
    // Texts stored as read, no value when their column is not mapped.
    auto asRead = [&](const char *field, int length, bool nullWhenUnmapped, bool trim) -> QVariant {
        const QString f = QString::fromLatin1(field);
        if (!m.mapped(f))
            return nullWhenUnmapped ? QVariant() : QVariant(QString());
        // One character past the column tells a text too long for it.
        const QString c = trim ? m.trimmed(row, f, length + 1) : m.cell(row, f, length + 1);
        checkLength(c, f, length);
        return c;
    };
    const QVariant dw = asRead("dw_name", 64, false, false), gg = asRead("gg_name", 64, false, false),
                   color = asRead("color_name", 64, false, false), sccs = asRead("g_sccs", 200, false, true),
                   bz = asRead("g_bz", 200, false, true), sptm = asRead("g_sptm", 64, false, true);
    const double p = P.toDouble();

    run.insert->exec({sn, storedName, pinyin::shortCode(trimmedName), p, price("g_sj"), zdkc, 0, sccs, bz, q, p, p,
                      0, 0, 0, sptm, displayformat::roundHalfAway(p, amountDecimals), run.defaultGhsSn, o.classCid, o.classSn, dw, gg, color, 0, QVariant(), QVariant(),
                      1, 0, 0, 0, T.toDouble(), QVariant(), run.defaultShelf, 0, 0, 0, 0, price("g_sj1"),
                      price("g_sj2"), price("g_sj3"), price("g_sj4"), price("g_sj5")});
    // The opening row is written from the goods row as stored (the server rounds amounts
    // to its columns), which the insert hands back.
    const RowSet stored = db::rowsFromQuery(run.insert->query());
    run.insert->query().finish();
    ensureEntry(run, run.units, "jxc_dw", "dw_sn", "dw_name", dw.toString());
    ensureEntry(run, run.sizes, "jxc_ggxh", "gg_sn", "gg_name", gg.toString());
    ensureEntry(run, run.colours, "jxc_color", "color_sn", "color_name", color.toString());
    if (stored.rowCount() > 0)
        run.opening->write(stored, 0, run.supplierName(stored.text(0, QStringLiteral("ghs_sn"))));
    run.learn(run.numbers, sn);
    if (o.uniqueName)
        run.learn(run.names, storedName);
    if (o.autoNumber)
        run.nextSn = plusOne(sn);
}

void importPartner(Run &run, const Mapping &m, int row)
{
    const bool customer = run.target == Target::Customers;
    const QString p = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
    auto field = [&](const char *suffix) { return p + QLatin1Char('_') + QString::fromLatin1(suffix); };
    // The name as its column keeps it: the initials and the check for a name taken are
    // made from what is stored.
    const QString name = m.trimmed(row, field("name"), 64);
    if (name.isEmpty())
        failRow(customer ? QStringLiteral("客户名称不能为空!") : QStringLiteral("供货商名称不能为空!"));
    if (run.names.contains(name))
        failRow(customer ? QStringLiteral("客户已经存在!") : QStringLiteral("供货商已经存在!"));

    // An unmapped column is empty text, as the partner windows store an empty field.
    auto cut = [&](const QString &f, int n) -> QVariant {
        if (!m.mapped(f))
            return QString(QLatin1String(""));
        return m.trimmed(row, f, n);
    };
    const QVariant zone = cut(QStringLiteral("z_name"), 16);
    QVariant typeName = cut(customer ? QStringLiteral("kt_name") : QStringLiteral("gt_name"), 16);
    QString typeSn;
    if (customer) {
        typeSn = run.customerTypes.value(typeName.toString());
        if (!m.mapped(QStringLiteral("kt_name")) || typeSn.isEmpty()) {
            typeSn = QStringLiteral("1000");
            typeName = run.retailTypeName;
        }
    }

    const QString sn = serialAfter(run.highestSn);
    db::Params values{sn,
                      name,
                      pinyin::getPyjm(name).left(128),
                      cut(field("lxr"), 16),
                      cut(field("tele"), 32),
                      cut(field("address"), 64),
                      cut(field("note"), 200),
                      typeName,
                      zone};
    if (customer)
        values << typeSn;
    run.insert->exec(values);
    run.learn(run.names, name);
    run.pendingHighestSn = sn;
    const QString type = typeName.toString();
    if (!customer && !type.isEmpty() && !run.supplierTypes.contains(type)) {
        runSql(QStringLiteral("insert into jxc_ghstype (gt_sn,gt_name,gt_default) values (?,?,0)"),
               {getNextSn(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn")), type});
        run.learn(run.supplierTypes, type);
    }
    const QString z = zone.toString();
    if (!z.isEmpty() && !run.zones.contains(z)) {
        ensureZone(z);
        run.learn(run.zones, z);
    }
}

// The run reads which numbers, names and dictionary entries are taken and draws codes
// from the highest stored ones, so it locks every table it checks or adds to before it
// reads them; a goods import's class must still be there.
void lockRunTables(Target t, const Options &o)
{
    if (t == Target::Goods) {
        postinglocks::lockTables({QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass"), QStringLiteral("jxc_dw"),
                                  QStringLiteral("jxc_ggxh"), QStringLiteral("jxc_color")});
        // Each goods comes with its opening-stock row, a ledger row.
        postinglocks::lockLedger();
        if (!goodsclasses::classExists(o.classCid))
            throw DbError(goodsclasses::classGoneText());
        return;
    }
    postinglocks::lockTables({tableOf(t), QStringLiteral("jxc_zone"), QStringLiteral("jxc_ghstype")});
}

void setResult(Run &run, ListRow &row, Picture picture, const QString &status)
{
    row.image = picture;
    row.status = textcut::leftChars(status, 64);
    run.results.push_back({row.image, row.status, row.id});
}

// One ticked row under a savepoint of the run: it stands whole (record, dictionary
// entries, opening-stock row, "导入成功") or leaves nothing but its failure.
void importRow(Run &run, const Mapping &m, int r, ListRow &item)
{
    Transaction savepoint;
    QString failure;
    try {
        if (run.target == Target::Goods)
            importGoods(run, m, r);
        else
            importPartner(run, m, r);
        setResult(run, item, Imported, QStringLiteral("导入成功"));
    } catch (const RowFailure &f) {
        failure = f.status;
    } catch (const DbError &e) {
        // The server is gone and has rolled the whole run back: no row can go on. A table
        // changed by another workstation spoilt the run, which runs again whole.
        if (e.isServerLost() || e.cause() == DbError::Cause::Changed)
            throw;
        failure = QStringLiteral("导入失败,") + e.message();
    }
    if (failure.isNull()) {
        savepoint.commit();
        run.rowStands();
        return;
    }
    // On PostgreSQL the failed statement spoilt the transaction until this rollback; when
    // the rollback itself fails the run cannot go on, and that error ends it.
    savepoint.rollback();
    run.rowGone();
    setResult(run, item, Failed, failure);
}

} // namespace

QString tableOf(Target t)
{
    switch (t) {
    case Target::Goods: return QStringLiteral("jxc_goods");
    case Target::Suppliers: return QStringLiteral("jxc_ghsxx");
    case Target::Customers: return QStringLiteral("jxc_khxx");
    }
    return {};
}

QString noDataText() { return QStringLiteral("模板中没有数据，不能进行导入操作！"); }

int loadMapping(Target t, const QString &path)
{
    // The whole sheet is read here, once: its captions now, its rows for the list and the
    // import. A sheet's column names are its first row's (a data cell past them gets "F"
    // and its column number).
    const QStringList captions = sheetOf(path).columnNames();
    return runTransaction([&]() -> int {
        Transaction tx;
        runSql(QStringLiteral("delete from jxc_importchk where a_name=?"), {curAdmin});
        for (const QString &caption : std::as_const(captions)) {
            const QString field = getImportFieldId(caption, tableOf(t));
            runSql(QStringLiteral("insert into jxc_importchk (i_fieldid,i_excelfield,i_sele,i_image,a_name) "
                                  "values (?,?,?,0,?)"),
                   {field, textcut::leftChars(caption, 64), field.isEmpty() ? 0 : 1, curAdmin});
        }
        tx.commit();
        return int(captions.size());
    });
}

QList<std::pair<QString, QString>> fieldChoices(Target t)
{
    const RowSet rs = db::readRows(
        QStringLiteral("select i_fieldid,i_fieldname from jxc_import where i_tablename=? order by id"), {tableOf(t)});
    QList<std::pair<QString, QString>> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, 0), rs.text(r, 1)});
    return out;
}

QList<MappingRow> mappingRows()
{
    const RowSet rs = db::readRows(
        QStringLiteral("select id,i_fieldid,i_excelfield,i_sele from jxc_importchk where a_name=? order by id"),
        {curAdmin});
    QList<MappingRow> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3) == QLatin1String("True")});
    return out;
}

void setMappingTicked(qint64 id, bool on)
{
    if (on)
        runSql(QStringLiteral("update jxc_importchk set i_sele=1 where id=? and a_name=?"), {id, curAdmin});
    else
        runSql(QStringLiteral("update jxc_importchk set i_sele=0,i_fieldid='' where id=? and a_name=?"), {id, curAdmin});
}

void setMappingField(qint64 id, const QString &fieldId)
{
    runSql(QStringLiteral("update jxc_importchk set i_fieldid=? where id=? and a_name=?"), {fieldId, id, curAdmin});
}

int buildRowList(Target t, const QString &path, const Options &o)
{
    runSql(QStringLiteral("delete from jxc_importdata where a_name=?"), {curAdmin});
    const RowSet &sheet = sheetOf(path);
    const Mapping m(sheet);
    const int tick = o.selectAll ? 1 : 0;
    return runTransaction([&] {
        QString number = t == Target::Goods && o.autoNumber ? getNextGoodsSn(QString::number(o.classCid)) : QString();
        int count = 0;
        Transaction tx;
        db::Statement insert(QStringLiteral("insert into jxc_importdata (id_exceldata,id_sele,id_image,a_name) "
                                            "values (?,?,1,?)"));
        for (int r = 0; r < sheet.rowCount(); ++r) {
            if (takesPart(t, m, r, o)) {
                QString data;
                if (t == Target::Goods) {
                    const QString sn = o.autoNumber ? number : noQuotes(m.cell(r, QStringLiteral("g_sn"), 128));
                    data = QLatin1Char('[') + sn + QLatin1Char(']') + noQuotes(m.trimmed(r, QStringLiteral("g_name"), 64));
                } else {
                    data = m.cell(r, nameField(t), 128);
                }
                insert.exec({textcut::leftChars(data, 128), tick, curAdmin});
                ++count;
            }
            if (t == Target::Goods && o.autoNumber)
                number = plusOne(number);
        }
        tx.commit();
        return count;
    });
}

QList<ListRow> listRows()
{
    const RowSet rs = db::readRows(QStringLiteral("select id,id_exceldata,id_status,id_sele,id_image from jxc_importdata "
                                                  "where a_name=? order by id"),
                                   {curAdmin});
    QList<ListRow> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3) == QLatin1String("True"),
                    rs.value(r, 4).toInt()});
    return out;
}

void setAllTicked(bool on)
{
    runSql(QStringLiteral("update jxc_importdata set id_sele=? where a_name=?"), {on ? 1 : 0, curAdmin});
}

void setRowTicked(qint64 id, bool on)
{
    runSql(QStringLiteral("update jxc_importdata set id_sele=? where id=? and a_name=?"), {on ? 1 : 0, id, curAdmin});
}

QString Summary::text() const
{
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("导入完毕") + gap + QStringLiteral("共") + QString::number(total) + QStringLiteral("条记录") + gap +
           QStringLiteral("成功导入") + QString::number(imported) + QStringLiteral("条") + gap + QStringLiteral("失败") +
           QString::number(failed()) + QStringLiteral("条") + gap + QStringLiteral("取消导入") +
           QString::number(cancelled) + QStringLiteral("条");
}

Summary importRows(Target t, const QString &path, const Options &o,
                   const std::function<void(int listIndex, const ListRow &row)> &rowDone)
{
    const QList<ListRow> list = listRows();
    if (list.isEmpty())
        throw DbError(noDataText());
    const RowSet sheet = sheetOf(path);
    forgetSheet();
    const Mapping m(sheet);

    try {
        return runTransaction([&] {
            Summary s;
            Transaction tx;
            lockRunTables(t, o);
            Run run(t, o);
            int next = 0;
            for (int r = 0; r < sheet.rowCount() && next < list.size(); ++r) {
                if (!takesPart(t, m, r, o))
                    continue;
                ListRow item = list.at(next++);
                // Imported by an earlier press of "导入": nothing more to do for it.
                if (item.image == Imported)
                    continue;
                ++s.total;
                if (!item.sele) {
                    ++s.cancelled;
                    continue;
                }
                importRow(run, m, r, item);
                if (item.image == Imported)
                    ++s.imported;
                if (rowDone)
                    rowDone(next - 1, item);
            }
            run.writeResults();
            tx.commit();
            return s;
        });
    } catch (const DbError &e) {
        // The link broke while the server stored the run: it may stand whole. Importing the
        // sheet again before looking would store it twice.
        if (e.cause() == DbError::Cause::Unsure)
            throw DbError(runUnsureText() + QStringLiteral("\r\n\r\n") + e.message(), e.cause(), e.driverText());
        // Nothing of the run is stored, the rows' results included.
        throw DbError(runFailedText() + QStringLiteral("\r\n\r\n") + e.message(), e.cause(), e.driverText());
    }
}

QString runFailedText() { return QStringLiteral("导入失败,本次导入的数据都没有保存!"); }

QString runUnsureText()
{
    return QStringLiteral("不能确认本次导入的数据是否已经保存！请先查看资料列表中是否已有这些数据，"
                          "确认没有再重新导入，以免重复导入。");
}

} // namespace importwizard
