#pragma once
// "系统初始化": emptying chosen tables of the account set. The tables are a
// fixed list; nothing typed reaches the statements. Each table is emptied
// on its own (one transaction per table): a table that cannot be emptied is
// marked failed and the others go on.

#include <QString>
#include <vector>

namespace qm::db {
class Connection;
}

namespace qm::admin {

struct ClearableTable {
  QString table;        // as the database names it
  QString description;  // "清空商品资料表", …
  bool businessData;    // emptied by "清空业务数据，保留基础资料"
};

// The tables in their fixed order. Operators, rights, company data,
// captions, report templates and the log are never among them.
const std::vector<ClearableTable>& clearableTables();

enum class ClearStatus { NotTicked, Cleared, Failed };

// "已清除", "已失败", "" for a row not ticked.
QString clearStatusText(ClearStatus status);

struct ClearResult {
  std::vector<ClearStatus> status;  // one per clearableTables() row
  std::vector<QString> errors;      // the database's text for a failed row
  bool prepaymentsReset = false;    // trading units' prepayment balances set to 0
  bool accountsReset = false;       // settlement accounts' balances set to 0
};

// Empties the ticked rows (`ticked` holds one flag per clearableTables()
// row) in list order. `keepMasterData` is the option "清空业务数据，保留基础
// 资料": then, when YSYFMONEY was emptied, every trading unit's prepayment
// balances become 0, and when YSYFMONEY, SKFKBILL and SZBILL were all
// emptied, every settlement account's balance becomes 0 (the money those
// bills moved is gone with them). Writes the log line as `operatorName`.
ClearResult ClearTables(db::Connection& conn, const std::vector<bool>& ticked, bool keepMasterData,
                        const QString& operatorName);

inline const QString kClearLog = QStringLiteral("执行了数据初始化清除操作");

}  // namespace qm::admin
