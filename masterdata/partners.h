#pragma once
// Customers and suppliers ("partners"): the database work behind their lists and
// dialogs. The two share one shape (a six-digit code, a name with its pinyin initials,
// contact data, a zone, a type, a default and a disabled flag), so what differs is one
// row of a table (Spec) and the functions below take the kind.
//
// A partner's name is also copied into the stock ledger (jxc_goodslist.ghs_name, beside
// the party code ghs_sn). A rename updates only the rows of that very party: its code
// and the row kinds it can own (sales and customer returns for a customer; purchases,
// purchase returns and opening stock for a supplier), so another party that happens to
// bear the same name keeps its rows.

#include "platform/data/rowfilter.h"

#include <QString>
#include <QStringList>

namespace partners {

enum class Kind { Customer, Supplier };

struct Spec {
    Kind kind;
    QString table;          // jxc_khxx
    QString prefix;         // kh: kh_sn, kh_name ... ; also the ledger's k_type
    QString queryName;      // Q_Khxx
    QString listSql;        // what the list and the dialogs keep the query on
    QString typeColumn;     // the stored type name searched by the search dialog
    QStringList ledgerKinds;   // gl_flag values of the party's stock-ledger rows
    int noteLength;         // characters of the note stored (0: all)
    QString emptyName, exists, hasBusiness, builtIn, deleteQuestion;
};
const Spec &spec(Kind kind);

// The built-in partner of each kind (code 100001), never deleted.
inline constexpr const char *builtInSn = "100001";

// What the add and modify dialogs read from their fields (untrimmed, as typed).
struct Entry {
    QString name, lxr, tele, address, note, zone;
    bool isDefault = false;
    bool forbid = false;
    QString typeSn;     // customers: the code behind the chosen type
    QString typeName;   // the chosen type's text ("" for the empty item)
};

// The quick search's columns (one OR group) and the search dialog's six texts (name,
// contact, telephone, address, type, zone), each of which must hold; all empty gives no
// filter. Keys are literal text and are compared in the forms the columns are stored in.
const QStringList &quickSearchColumns(Kind kind);
RowFilter quickSearchFilter(Kind kind, const QString &typed);
RowFilter searchFilter(Kind kind, const QStringList &texts);

// The stored form of typed text: trimmed, sanitised (textutil::safeText2), cut to what
// its column holds.
QString stored(Kind kind, const QString &column, const QString &typed);
// Pinyin initials of a stored name.
QString shortCodeOf(const QString &storedName);

// Adds a partner. Returns the refusal to show ("" when added); the new code in *newSn.
// The name check, the code, the default flag and the supplier type's check run under the
// lock of the partner's table (core/posting/postinglocks.h), so two workstations adding at
// once get two codes, and exactly one partner stays the default.
QString addPartner(Kind kind, const Entry &e, QString *newSn = nullptr);
// Saves the partner row `id` that the dialog loaded with code `sn`; its ledger rows follow
// a name change. Refused, with nothing written and no other partner's default flag
// touched, with "该客户已被删除！"/"该供货商已被删除！" when the row is gone (deleted on another
// workstation; its code may be handed out again) and with supplierTypeGone() when the
// chosen supplier type has been deleted meanwhile.
QString modifyPartner(Kind kind, qint64 id, const QString &sn, const Entry &e);
// Why the partner may not be deleted, or "".
QString deleteRefusal(Kind kind, const QString &sn);
// Deletes the partner with every row that only means something with its code (a
// customer's remaining "期初金额" ledger rows and its quotes; a supplier's code on goods is
// cleared). Checks deleteRefusal again in the same transaction and returns it when the
// partner may not go (nothing changed), else "".
QString deletePartner(Kind kind, const QString &sn);

// The list's writes onto the partner row `id` it listed with code `sn`: each in one
// transaction under the partner's lock, refused as modifyPartner refuses a partner deleted
// on another workstation (nothing written). Return the refusal or "".
QString setForbidden(Kind kind, qint64 id, const QString &sn, bool forbid);
// The mnemonic dialog's code: trimmed, upper-cased, sanitised.
QString storedShortCode(const QString &typed);
QString setShortCode(Kind kind, qint64 id, const QString &sn, const QString &typed);

// --- customer types: six fixed rows, renamed only ---
// Renames the type (code unchanged) and the customers' stored copies of its old name.
// Returns the refusal to show, or "".
QString renameCustomerType(const QString &ktSn, const QString &typed);

// --- supplier types: a free list ---
qint64 addSupplierType(const QString &typed, bool isDefault);
// Refused with "该供货商类型已被删除！" (nothing written, no other type's default flag
// cleared) when the type was deleted on another workstation meanwhile; returns the refusal or "".
QString modifySupplierType(qint64 id, const QString &typed, bool isDefault);
bool supplierTypeInUse(const QString &name);
// Deletes the type unless a supplier bears its name, checked again under the lock that a
// supplier's save takes; returns supplierTypeInUseText() when it stays, else "".
QString deleteSupplierType(qint64 id);
QString supplierTypeInUseText();   // "该类型供货商在使用，不能删除！"
QString supplierTypeGone();        // a supplier saved with a type deleted meanwhile

} // namespace partners
