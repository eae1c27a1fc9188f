/*
 * Empties the tables an operator ticked from a fixed list, each with its own DELETE run through
 * runAlone, so one failure only marks its row Failed and keeps its database text. When master data
 * is kept, it then sets balances to zero, but only if the matching bill tables were emptied in
 * this same call. If any table was emptied, it resets QMSUMSTATE's version and rebuilds the report
 * sums, and a database error there is swallowed. The log line is written at the end in every case.
 */
#include "engine/admin/DataClearing.h"

#include <algorithm>

#include "engine/data/OperationLog.h"
#include "engine/data/ReportSums.h"
#include "engine/db/Database.h"

namespace qm::admin {

// The order of this list is the index used by `ticked`, `ClearResult::status` and
// `ClearResult::errors`, so moving a row moves its meaning in all three.
const std::vector<ClearableTable>& clearableTables() {
  // A function-local static, built once on the first call; every caller gets the same vector.
  static const std::vector<ClearableTable> tables = {
      {QStringLiteral("ZLTYPE"), QStringLiteral("清空基础类型表"), false},
      {QStringLiteral("ZLCKINFO"), QStringLiteral("清空仓库设置信息表"), false},
      {QStringLiteral("ZlEmployeeClass"), QStringLiteral("清空职员类别表"), false},
      {QStringLiteral("ZlEmployee"), QStringLiteral("清空职员信息表"), false},
      {QStringLiteral("ZlCustomClass"), QStringLiteral("清空往来单位类别表"), false},
      {QStringLiteral("ZlCustom"), QStringLiteral("清空往来单位信息表"), false},
      {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品类别表"), false},
      {QStringLiteral("ZlSpInfo"), QStringLiteral("清空商品资料表"), false},
      {QStringLiteral("ZLBank"), QStringLiteral("清空结算帐户"), false},
      {QStringLiteral("BUSBILL"), QStringLiteral("清空业务单据主表"), true},
      {QStringLiteral("BUSBILL_2"), QStringLiteral("清空业务单据明细"), true},
      {QStringLiteral("RKBILL"), QStringLiteral("清空其它出入库主表"), true},
      {QStringLiteral("RKBILL_2"), QStringLiteral("清空其它出入库明细"), true},
      {QStringLiteral("PDBILL"), QStringLiteral("清空仓库盘点主表"), true},
      {QStringLiteral("PDBILL_2"), QStringLiteral("清空仓库盘点明细"), true},
      {QStringLiteral("DBBILL"), QStringLiteral("清空仓库调货主表"), true},
      {QStringLiteral("DBBILL_2"), QStringLiteral("清空仓库调货明细"), true},
      {QStringLiteral("INITMONEY"), QStringLiteral("清空期初应收应付表"), true},
      {QStringLiteral("YSYFMONEY"), QStringLiteral("清空预收预付款表"), true},
      {QStringLiteral("SKFKBILL"), QStringLiteral("清空收款付款主表"), true},
      {QStringLiteral("SKFKBILL_2"), QStringLiteral("清空收款付款明细表"), true},
      {QStringLiteral("SZBILL"), QStringLiteral("清空日常收支表"), true},
      {QStringLiteral("STOCKINFO"), QStringLiteral("清空库存表"), true},
  };
  return tables;
}

// NotTicked leaves the switch and gets the empty text below.
QString clearStatusText(ClearStatus status) {
  switch (status) {
    case ClearStatus::Cleared:
      return QStringLiteral("已清除");
    case ClearStatus::Failed:
      return QStringLiteral("已失败");
    case ClearStatus::NotTicked:
      break;
  }
  return {};
}

namespace {

// Runs one statement in its own transaction. A db::DbError becomes `false`, and its text goes into
// `*error` when `error` is non-null; other exception types are not caught here.
bool runAlone(db::Connection& conn, const QString& sql, QString* error) {
  try {
    db::Transaction tx(conn);
    tx.exec(sql);
    tx.commit();
    return true;
  } catch (const db::DbError& e) {
    if (error) *error = e.text();
    return false;
  }
}

}  // namespace

ClearResult ClearTables(data::AccountSetRef conn, const std::vector<bool>& ticked, bool keepMasterData,
                        const QString& operatorName) {
  const auto& tables = clearableTables();
  ClearResult result;
  // Every row starts as NotTicked, and `errors` gets the same length so index i matches; rows that
  // did not fail keep an empty error string.
  result.status.assign(tables.size(), ClearStatus::NotTicked);
  result.errors.resize(tables.size());
  // Finds a table by case-insensitive name and reports whether this call emptied it; a name not in
  // the list gives false.
  auto cleared = [&](const QString& table) {
    for (size_t i = 0; i < tables.size(); ++i)
      if (tables[i].table.compare(table, Qt::CaseInsensitive) == 0)
        return result.status[i] == ClearStatus::Cleared;
    return false;
  };
  for (size_t i = 0; i < tables.size(); ++i) {
    // A `ticked` shorter than the list leaves the remaining rows NotTicked. For example, 10 flags
    // cover rows 0 to 9 only.
    if (i >= ticked.size() || !ticked[i]) continue;
    // The table name comes from the fixed list above.
    result.status[i] = runAlone(conn, QStringLiteral("DELETE FROM ") + tables[i].table,
                                &result.errors[i])
                           ? ClearStatus::Cleared
                           : ClearStatus::Failed;
  }
  // The two reset flags stay false when their condition fails or the UPDATE fails; errors from
  // these UPDATEs are not recorded.
  if (keepMasterData) {
    if (cleared(QStringLiteral("YSYFMONEY")))
      result.prepaymentsReset = runAlone(
          conn, QStringLiteral("UPDATE ZLCUSTOM SET YSMONEY = 0, YFMONEY = 0"), nullptr);
    if (cleared(QStringLiteral("YSYFMONEY")) && cleared(QStringLiteral("SKFKBILL")) &&
        cleared(QStringLiteral("SZBILL")))
      result.accountsReset =
          runAlone(conn, QStringLiteral("UPDATE ZLBANK SET BANKMONEY = 0"), nullptr);
  }
  // The report sums follow the bills that are left (tables emptied one by
  // one cannot be followed row by row).
  if (std::find(result.status.begin(), result.status.end(), ClearStatus::Cleared) !=
      result.status.end()) {
    // This call's result is ignored, and it runs before the rebuild.
    runAlone(conn, QStringLiteral("UPDATE QMSUMSTATE SET VERSION = NULL"), nullptr);
    try {
      data::rebuildReportSums(conn.connection());
    } catch (const db::DbError&) {
      // Incomplete sums are made again when the account set is opened.
    }
  }
  // Written even when nothing was ticked or every row failed.
  data::WriteLog(conn, operatorName, kClearLog);
  return result;
}

}  // namespace qm::admin
