// The money position pages: receivables per customer (TfrmYsGetCount),
// payables per supplier (TfrmYfGetCount) and the movements of the
// settlement accounts with their opening balances (TfrmBankDetail), all
// computed from the audited documents of the money model.
//
// Receivables (payables: JH, TH and opening side 2) are the union of three
// parts grouped by unit: the audited sales bills of the range, the opening
// rows not yet settled in full (dated in the range), and the audited
// returns of the range subtracted. So a fully settled opening row drops out
// while a settled sales bill stays, and a unit whose returns outweigh its
// sales shows negative figures.
//
// The account movements are the opening balance of every account (no date
// condition) and the audited movements of the range: income (+) and
// expense (−), receipts (+) and payments (−) not settled from a prepayment
// balance, advances received (+) and paid (−). With the whole history in
// the range, an account's sum is its balance, INITMONEY + BANKMONEY.

#include <stdexcept>

#include "engine/reports/ReportDefinition.h"

namespace qm::reports {

namespace {

using data::ColumnFormat;

// One side of the receivables: the business kinds and the opening side.
struct Side {
  const char* page;
  const char* caption;
  const char* formName;
  const char* module;
  const char* sales;
  const char* returns;
  int opening;
  const char* unitFilter;  // the check box of the unit filter
  const char* errorPrefix;
  const char* codeTitle;
  const char* nameTitle;
  const char* dueTitle, *doneTitle, *openTitle;
  const char* rule;  // the page's note on the sign
};

const Side kSides[] = {
    {"TfrmYsGetCount", "客户应收款统计", "frmYsGetCount", "mmYs", "XS", "XT", 1, "客户名称",
     "统计应收款时发生错误：", "客户编码", "客户名称", "应收总金额", "已收总金额", "未收总金额",
     "应收款=销售单减去销退单"},
    {"TfrmYfGetCount", "供应商应付款统计", "frmYfGetCount", "mmYf", "JH", "TH", 2, "供应商",
     "统计应付款时发生错误：", "供应商编码", "供应商名称", "应付总金额", "已付总金额", "未付总金额",
     "应付款=采购单减去退货单"},
};

data::QueryText balanceQuery(const ReportDefinition& def, const Side& side,
                             const ReportParams& p) {
  // Every value is bound; the kinds come from the fixed table above.
  const QString sql = QStringLiteral(
      "SELECT T.CUSCODE, T.CUSNAME, SUM(T.BILLMONEY) AS BILLMONEY, SUM(T.YHMONEY) AS YHMONEY, "
      "SUM(T.YSMONEY) AS YSMONEY, SUM(T.GETEDMONEY) AS GETEDMONEY, "
      "SUM(T.NOGETMONEY) AS NOGETMONEY FROM ("
      "SELECT CUSCODE, CUSNAME, SUM(COALESCE(BILLMONEY,0)) AS BILLMONEY, "
      "SUM(COALESCE(YHMONEY,0)) AS YHMONEY, SUM(COALESCE(YSMONEY,0)) AS YSMONEY, "
      "SUM(COALESCE(GETEDMONEY,0)) AS GETEDMONEY, "
      "SUM(COALESCE(YSMONEY,0)-COALESCE(GETEDMONEY,0)) AS NOGETMONEY "
      "FROM BUSBILL WHERE ISSH=TRUE AND BILLTYPE=:sales AND DDATE BETWEEN :d1 AND :d2 "
      "GROUP BY CUSCODE, CUSNAME "
      "UNION ALL "
      "SELECT CUSCODE, CUSNAME, SUM(COALESCE(BILLMONEY,0)), CAST(0 AS NUMERIC(18,4)), "
      "SUM(COALESCE(BILLMONEY,0)), SUM(COALESCE(GETEDMONEY,0)), "
      "SUM(COALESCE(BILLMONEY,0)-COALESCE(GETEDMONEY,0)) "
      "FROM INITMONEY WHERE COALESCE(BILLMONEY,0)<>COALESCE(GETEDMONEY,0) AND BILLTYPE=:opening "
      "AND DDATE BETWEEN :d1 AND :d2 GROUP BY CUSCODE, CUSNAME "
      "UNION ALL "
      "SELECT CUSCODE, CUSNAME, 0-SUM(COALESCE(BILLMONEY,0)), 0-SUM(COALESCE(YHMONEY,0)), "
      "0-SUM(COALESCE(YSMONEY,0)), 0-SUM(COALESCE(GETEDMONEY,0)), "
      "0-SUM(COALESCE(YSMONEY,0)-COALESCE(GETEDMONEY,0)) "
      "FROM BUSBILL WHERE ISSH=TRUE AND BILLTYPE=:returns AND DDATE BETWEEN :d1 AND :d2 "
      "GROUP BY CUSCODE, CUSNAME) T");
  data::QueryCondition c(QStringLiteral(" WHERE 1=1 "));
  appendFilters(def, p, c);
  c.add(QStringLiteral(" GROUP BY T.CUSCODE, T.CUSNAME ORDER BY T.CUSCODE"));
  data::QueryText q;
  q.sql = sql + c.text();
  q.params = c.params();
  q.params.push_back({QStringLiteral("sales"), QString::fromLatin1(side.sales)});
  q.params.push_back({QStringLiteral("returns"), QString::fromLatin1(side.returns)});
  q.params.push_back({QStringLiteral("opening"), static_cast<std::int64_t>(side.opening)});
  q.params.push_back({QStringLiteral("d1"), p.from});
  q.params.push_back({QStringLiteral("d2"), p.to});
  return q;
}

ReportDefinition balancePage(const Side& s) {
  const auto M = ColumnFormat::Money;
  ReportDefinition d;
  d.page = QLatin1String(s.page);
  d.caption = QString::fromUtf8(s.caption);
  d.formName = QLatin1String(s.formName);
  d.module = QLatin1String(s.module);
  d.kind = ReportKind::Balance;
  d.errorPrefix = QString::fromUtf8(s.errorPrefix);
  d.columns = {reportColumn("CUSCODE", s.codeTitle),
               reportColumn("CUSNAME", s.nameTitle),
               reportColumn("BILLMONEY", "单据总金额", M, true),
               reportColumn("YHMONEY", "优惠总金额", M, true),
               reportColumn("YSMONEY", s.dueTitle, M, true),
               reportColumn("GETEDMONEY", s.doneTitle, M, true),
               reportColumn("NOGETMONEY", s.openTitle, M, true)};
  ReportFilter unit;
  unit.key = QStringLiteral("unit");
  unit.caption = QString::fromUtf8(s.unitFilter);
  unit.input = FilterInput::Unit;
  unit.column = QStringLiteral("T.CUSNAME");
  d.filters = {unit};
  d.notes = {QStringLiteral("提醒：未审核单据不在统计范围内"), QString::fromUtf8(s.rule)};
  const QString page = d.page;
  d.build = [page](const ReportParams& p) {
    const ReportDefinition& def = reportDefinition(page);
    for (const Side& side : kSides)
      if (page == QLatin1String(side.page)) return balanceQuery(def, side, p);
    throw std::invalid_argument("balance page");
  };
  return d;
}

// One part of the account movements: its type text (or the SZTYPE column),
// source, condition and sign. Dates are bound; texts are fixed here.
struct MovementPart {
  const char* type;    // a literal type, or nullptr for SZTYPE
  const char* source;  // table
  const char* where;   // audited movements of the part
  bool negative;
};

const MovementPart kParts[] = {
    {nullptr, "SZBILL", "SZTYPE = :income", false},
    {nullptr, "SZBILL", "SZTYPE = :expense", true},
    {"销售收入", "SKFKBILL", "BILLTYPE = 1 AND COALESCE(YSYF, FALSE) = FALSE", false},
    {"预收款项", "YSYFMONEY", "BILLTYPE = 1", false},
    {"预付款项", "YSYFMONEY", "BILLTYPE = 2", true},
    {"采购支出", "SKFKBILL", "BILLTYPE = 2 AND COALESCE(YSYF, FALSE) = FALSE", true},
};

data::QueryText accountQuery(const ReportDefinition& def, const ReportParams& p) {
  QStringList parts;
  parts << QStringLiteral(
      "SELECT BANKCODE AS \"单据编号\", CAST(INPUTDATE AS VARCHAR(30)) AS \"业务日期\", "
      "CAST('期初金额' AS VARCHAR(500)) AS \"收支类型\", BANKNAME AS \"帐户名称\", "
      "BANKCODE AS \"帐户编码\", BANKNOTE AS \"摘要说明\", "
      "CAST(COALESCE(INITMONEY, 0) AS NUMERIC(18,4)) AS \"收支金额\" FROM ZLBANK");
  for (const MovementPart& m : kParts) {
    const QString type = m.type ? QStringLiteral("'%1'").arg(QString::fromUtf8(m.type))
                                : QStringLiteral("SZTYPE");
    parts << QStringLiteral("SELECT BILLCODE, CAST(DDATE AS VARCHAR(30)), %1, BANKNAME, BANKCODE, "
                            "BILLNOTE, %2 FROM %3 WHERE %4 AND ISSH = TRUE AND DDATE BETWEEN "
                            ":d1 AND :d2")
                 .arg(type,
                      m.negative ? QStringLiteral("0-COALESCE(BILLMONEY, 0)")
                                 : QStringLiteral("COALESCE(BILLMONEY, 0)"),
                      QString::fromLatin1(m.source), QString::fromUtf8(m.where));
  }
  data::QueryCondition c(QStringLiteral(" WHERE 1=1"));
  appendFilters(def, p, c);
  data::QueryText q;
  q.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
          QStringLiteral(") K") + c.text() +
          QStringLiteral(" ORDER BY K.\"帐户编码\", K.\"业务日期\", K.\"单据编号\"");
  q.params = c.params();
  q.params.push_back({QStringLiteral("d1"), p.from});
  q.params.push_back({QStringLiteral("d2"), p.to});
  q.params.push_back({QStringLiteral("income"), QStringLiteral("日常收入")});
  q.params.push_back({QStringLiteral("expense"), QStringLiteral("日常支出")});
  return q;
}

}  // namespace

std::vector<ReportDefinition> balanceReports() {
  std::vector<ReportDefinition> out;
  for (const Side& s : kSides) out.push_back(balancePage(s));

  ReportDefinition bank;
  bank.page = QStringLiteral("TfrmBankDetail");
  bank.caption = QStringLiteral("帐户余额明细表");
  bank.formName = QStringLiteral("frmBankDetail");
  bank.module = QStringLiteral("mmBankDetail");
  bank.kind = ReportKind::Account;
  bank.errorPrefix = QStringLiteral("生成银行帐户收支明细时发生错误,请重试：");
  bank.columns = {reportColumn("单据编号", "单据编号"),
                  reportColumn("业务日期", "业务日期"),
                  reportColumn("收支类型", "收支类型"),
                  reportColumn("帐户名称", "帐户名称"),
                  reportColumn("帐户编码", "帐户编码"),
                  reportColumn("摘要说明", "摘要说明"),
                  reportColumn("收支金额", "收支金额", ColumnFormat::Money, true)};
  ReportFilter account;
  account.key = QStringLiteral("account");
  account.caption = QStringLiteral("帐户");
  account.input = FilterInput::Account;
  account.column = QStringLiteral("K.\"帐户编码\"");
  bank.filters = {account};
  bank.build = [](const ReportParams& p) {
    return accountQuery(reportDefinition(QStringLiteral("TfrmBankDetail")), p);
  };
  out.push_back(std::move(bank));
  return out;
}

}  // namespace qm::reports
