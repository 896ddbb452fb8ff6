#pragma once
// Creating the tables of a business database, and the two levels of data clearing.
//
// Each create routine drops its table when it is there, creates it with its indexes and
// inserts its seed rows, all in one transaction (a savepoint when one is open), on the
// connection named (the open business database by default; account-set creation and
// first start use a connection of their own). The schema upgrade calls them one by one.

#include "core/database/db.h"

#include <QString>

namespace schema {

// Drop, create and seed one table of the business database (or the catalogue's jxc_xtzt).
// A name that is no table of the schema is an error.
void createTable(const QString &table, const QString &conn = db::ADOConn);

void createSkin(const QString &conn = db::ADOConn);
void createGoodsclass(const QString &conn = db::ADOConn);
void createGoods(const QString &conn = db::ADOConn);
void createColor(const QString &conn = db::ADOConn);
void createDw(const QString &conn = db::ADOConn);
void createGgxh(const QString &conn = db::ADOConn);
void createGhsxx(const QString &conn = db::ADOConn);
void createImport(const QString &conn = db::ADOConn);
void createImportchk(const QString &conn = db::ADOConn);
void createImportdata(const QString &conn = db::ADOConn);
void createGhstype(const QString &conn = db::ADOConn);
void createZone(const QString &conn = db::ADOConn);
void createKhxx(const QString &conn = db::ADOConn);
void createKhtype(const QString &conn = db::ADOConn);
void createAdmin(const QString &conn = db::ADOConn);
void createCompany(const QString &conn = db::ADOConn);
void createGoodslist(const QString &conn = db::ADOConn);
void createJhsp(const QString &conn = db::ADOConn);
void createJhd(const QString &conn = db::ADOConn);
void createTempspxf(const QString &conn = db::ADOConn);
void createWxfk(const QString &conn = db::ADOConn);
void createThd(const QString &conn = db::ADOConn);
void createThsp(const QString &conn = db::ADOConn);
void createLog(const QString &conn = db::ADOConn);
void createLsxssp(const QString &conn = db::ADOConn);
void createLsxsd(const QString &conn = db::ADOConn);
void createXsthsp(const QString &conn = db::ADOConn);
void createXsthd(const QString &conn = db::ADOConn);
void createBackup(const QString &conn = db::ADOConn);
void createNj(const QString &conn = db::ADOConn);
void createRole(const QString &conn = db::ADOConn);
void createMryt(const QString &conn = db::ADOConn);
void createXtcs(const QString &conn = db::ADOConn);
void createDept(const QString &conn = db::ADOConn);
void createYsyfk(const QString &conn = db::ADOConn);
void createPlxx(const QString &conn = db::ADOConn);
void createHjxx(const QString &conn = db::ADOConn);
void createScrkd(const QString &conn = db::ADOConn);
void createScrksp(const QString &conn = db::ADOConn);
void createBmlyd(const QString &conn = db::ADOConn);
void createBmlysp(const QString &conn = db::ADOConn);
void createKcpd(const QString &conn = db::ADOConn);
void createKcpdsp(const QString &conn = db::ADOConn);
void createJxchz(const QString &conn = db::ADOConn);
void createKhbj(const QString &conn = db::ADOConn);
void createTxm(const QString &conn = db::ADOConn);
void createTm(const QString &conn = db::ADOConn);
void createYsyfkDj(const QString &conn = db::ADOConn);
void createGoodstm(const QString &conn = db::ADOConn);
void createGoodsdw(const QString &conn = db::ADOConn);
void createGoodsdwtmp(const QString &conn = db::ADOConn);
void createGoodstmp(const QString &conn = db::ADOConn);

// Every table with only its seed rows: a complete new database. Operators, roles, company
// data, parameters and skins are back to their initial state (admin, empty password).
void createAllTables(const QString &conn = db::ADOConn);
// Stock to 0, then the documents, ledgers, work tables, kit components, quotes, extra
// barcodes and auxiliary units recreated empty, departments and shelves with their seed
// rows. Goods, classes, dictionaries, partners and the system tables stay.
void clearBusinessData(const QString &conn = db::ADOConn);
// clearBusinessData, and suppliers, customers, their types and zones back to their seed
// rows. Goods, classes, colours, units, models (jxc_ggxh) and the system tables stay.
void clearAllData(const QString &conn = db::ADOConn);

// The account-set catalogue (data/codeinfo.dll): jxc_xtzt with the built-in set 100001.
void createXtzt(const QString &conn = db::ADOConnZT);

} // namespace schema
