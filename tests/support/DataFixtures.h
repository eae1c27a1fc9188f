#pragma once
// Rows for tests of the data module and the login: operators with hashed
// passwords and rights, goods, stock, employees, warehouses; and a program
// folder with an open data module.

#include <QString>
#include <QStringList>

#include "engine/common/Money.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

namespace qm::test {

// An operator; password and answer are stored as their hashes.
void addOperator(db::Connection& conn, const QString& code, const QString& name,
                 const QString& password, int useState = 1, const QString& question = {},
                 const QString& answer = {});
// The operator's rights rows: one per row of the rights catalogue
// (ZlFunModule), CanPop 1 except for those named in `denied`: a menu item by
// its name ("mmSXCH"), a page control by its menu item and its name
// ("mmSXCH/btnAdd").
void grantRights(db::Connection& conn, const QString& userCode, const QStringList& denied = {});
void addGoods(db::Connection& conn, const QString& code, const QString& name, bool inUse = true,
              const QString& low = {}, const QString& high = {});
// A stock row; an empty quantity text leaves SPQTY empty.
void addStock(db::Connection& conn, const QString& warehouse, const QString& goodsCode,
              const QString& qty);
void addEmployee(db::Connection& conn, const QString& code, const QString& name);
void addWarehouse(db::Connection& conn, const QString& name);
// A sales-kind header row (BUSBILL) with only the code and kind.
void addBusBill(db::Connection& conn, const QString& code, const QString& kind = "XS");
// Goods with purchase and sales price (texts as "8.00"; empty leaves the
// column empty).
void addPricedGoods(db::Connection& conn, const QString& code, const QString& name,
                    const QString& inPrice, const QString& outPrice, bool inUse = true);
// A stock row with quantity and average cost.
void addStockAt(db::Connection& conn, const QString& warehouse, const QString& goodsCode,
                const QString& qty, const QString& price);
// A trading unit (customer or supplier), in use.
void addCustomer(db::Connection& conn, const QString& code, const QString& name);
std::int64_t countRows(db::Connection& conn, const QString& sql,
                       const std::vector<db::Value>& params = {});

}  // namespace qm::test
