/*
 * Reads the datasets a print hands its template and the variables around them. A bill kind runs
 * its named list query restricted to one bill code for the master row and reads its lines from the
 * kind's line table. A report kind runs its list query with a condition from kPeriodQueries and
 * uses the same rows as master and detail. Every read has a read-only transaction of its own, and
 * column names are upper-cased so field references match them.
 */
#include "engine/printing/PrintData.h"

#include "engine/bills/BillKinds.h"
#include "engine/data/Lookups.h"
#include "engine/data/RowSource.h"

namespace qm::printing {

namespace {

// Column i of every fetched row matches columns[i]; names are upper-cased so ReportDataset lookups
// and template field names agree.
ReportDataset fromSource(data::RowSource& src) {
  ReportDataset ds;
  for (const data::RowSourceColumn& c : src.columns()) ds.columns << c.name.toUpper();
  ds.rows = src.fetchAll();
  return ds;
}

// The header table that holds ISPRINT for a kind: SKFKBILL for receipts and payments, the bill
// kind's header table for inventory bills found by their prefix, and nullptr for report, label and
// unprinted kinds or a prefix no bill kind knows.
const char* headerTableOf(TBillType type) {
  const PrintKindInfo& k = printKindInfo(type);
  if (k.source == PrintSource::MoneyBill) return "SKFKBILL";
  if (k.source != PrintSource::Bill) return nullptr;
  const auto kind = bills::billKindFromCode(QString::fromLatin1(k.billPrefix));
  return kind ? bills::billKindInfo(*kind).headerTable : nullptr;
}

// Period conditions of the report kinds whose rows are a plain list query.
struct PeriodQuery {
  TBillType type;
  const char* condition;  // :d1, :d2 bound to the period
};
// Only the kinds listed here can be loaded by loadReportDatasets. Each condition is appended to
// the kind's list query; the sales kinds bind :d1 and :d2, while btViewStock has no period.
const PeriodQuery kPeriodQueries[] = {
    {TBillType::btDaySale,
     " WHERE a.BillType='XS' AND a.billcode=b.billcode and b.spcode=c.spcode and "
     " a.dDate BETWEEN :d1 AND :d2"},
    {TBillType::btMonthSale,
     " WHERE a.BillType='XS' AND a.billcode=b.billcode and b.spcode=c.spcode and "
     " a.dDate BETWEEN :d1 AND :d2"},
    {TBillType::btYearSale,
     " WHERE a.BillType='XS' AND a.billcode=b.billcode and b.spcode=c.spcode and "
     " a.dDate BETWEEN :d1 AND :d2"},
    {TBillType::btKhSum, " WHERE BillType='XS' AND dDate BETWEEN :d1 AND :d2"},
    {TBillType::btEmpSum, " WHERE BillType='XS' AND dDate BETWEEN :d1 AND :d2"},
    {TBillType::btSpLRSum,
     " WHERE a.BillType='XS' AND a.ISSH=TRUE AND a.billcode=b.billcode and b.spcode=c.spcode "
     "and a.dDate BETWEEN :d1 AND :d2"},
    {TBillType::btBillLRSum,
     " WHERE a.BillType='XS' AND a.ISSH=TRUE AND a.billcode=b.billcode "
     "and a.dDate BETWEEN :d1 AND :d2"},
    {TBillType::btViewStock, " WHERE a.SpCode=b.SpCode"},
};

const PeriodQuery* periodQuery(TBillType type) {
  for (const PeriodQuery& q : kPeriodQueries)
    if (q.type == type) return &q;
  return nullptr;
}

}  // namespace

ReportDataset readDataset(db::Connection& conn, const data::QueryText& query) {
  data::RowSource src(conn, query);
  return fromSource(src);
}

// Parameters bind by position, params[0] to the first "?". The commit comes only after the last
// row is read, so an exception from prepare, execute or next skips it.
ReportDataset readDataset(db::Connection& conn, const QString& sql,
                          const std::vector<db::Value>& params) {
  db::TxOptions opts = conn.defaultTxOptions();
  opts.readOnly = true;
  db::Transaction tx(conn, opts);
  db::Statement st = tx.prepare(sql);
  for (size_t i = 0; i < params.size(); ++i) st.bind(int(i), params[i]);
  st.execute();
  ReportDataset ds;
  for (int c = 0; c < st.columnCount(); ++c) ds.columns << st.columnName(c).toUpper();
  while (st.next()) {
    std::vector<db::Value> row;
    row.reserve(size_t(st.columnCount()));
    for (int c = 0; c < st.columnCount(); ++c) row.push_back(st.value(c));
    ds.rows.push_back(std::move(row));
  }
  tx.commit();
  return ds;
}

PrintDatasets loadBillDatasets(data::AccountSetRef conn, const QString& billCode) {
  const auto type = printKindOfBillCode(billCode);
  // A code whose prefix matches no printable bill kind, such as "AB.001", fails here before any
  // query runs.
  if (!type) throw PrintError(QStringLiteral("单据编号“%1”不属于可打印的单据。").arg(billCode));
  return loadBillDatasets(conn, *type, billCode);
}

PrintDatasets loadBillDatasets(data::AccountSetRef conn, TBillType type, const QString& billCode) {
  const PrintKindInfo& k = printKindInfo(type);
  if (k.source != PrintSource::Bill && k.source != PrintSource::MoneyBill)
    throw PrintError(QStringLiteral("%1 不是单据的打印类型。").arg(printKindName(type)));
  // Trimmed once so the header and line queries use the same code: " XS.001 " is looked up as
  // "XS.001".
  const QString code = billCode.trimmed();
  PrintDatasets sets;
  sets.type = type;
  data::QueryCondition cond(QStringLiteral(" WHERE BILLCODE=:sCode"));
  cond.bind(QStringLiteral("sCode"), code);
  sets.master = readDataset(conn, data::buildQuery(QString::fromLatin1(k.listQuery), cond));
  // An empty header result means no saved bill has this code; the line query is not run then.
  if (sets.master.rows.empty()) throw PrintError(kMsgBillMissing);
  // Line tables come from the fixed table above, never from the caller.
  sets.detail = readDataset(
      conn,
      QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=? ORDER BY SH ASC").arg(QLatin1String(k.lineTable)),
      {code});
  return sets;
}

bool canLoadReportDatasets(TBillType type) { return periodQuery(type) != nullptr; }

PrintDatasets loadReportDatasets(data::AccountSetRef conn, TBillType type, const QDate& from,
                                 const QDate& to) {
  const PrintKindInfo& k = printKindInfo(type);
  const PeriodQuery* pq = periodQuery(type);
  if (!pq)
    throw PrintError(
        QStringLiteral("%1 的数据只能由它的报表页面提供，请在报表页面中打印。").arg(printKindName(type)));
  data::QueryCondition cond(QString::fromUtf8(pq->condition));
  // The period is bound only when the condition uses it, so for btViewStock `from` and `to` are
  // ignored.
  if (cond.text().contains(QLatin1String(":d1"))) {
    cond.bind(QStringLiteral("d1"), from);
    cond.bind(QStringLiteral("d2"), to);
  }
  PrintDatasets sets;
  sets.type = type;
  sets.master = readDataset(conn, data::buildQuery(QString::fromLatin1(k.listQuery), cond));
  // Report templates read the same rows as master and detail.
  sets.detail = sets.master;
  return sets;
}

ReportDataset datasetFromRows(const QStringList& columns,
                              std::vector<std::vector<db::Value>> rows) {
  ReportDataset ds;
  for (const QString& c : columns) ds.columns << c.toUpper();
  ds.rows = std::move(rows);
  return ds;
}

ReportData makeReportData(data::AccountSetRef conn, const Settings& settings, PrintDatasets sets,
                          const QDate& begin, const QDate& end) {
  ReportData d;
  d.master = std::move(sets.master);
  d.detail = std::move(sets.detail);
  d.beginDate = begin;
  d.endDate = end;
  // An empty setting keeps the ReportFormats default, so an account set without a money format
  // still prints with "0.00".
  d.formats.money = settings.MoneySet.isEmpty() ? d.formats.money : settings.MoneySet;
  d.formats.price = settings.PriceSet.isEmpty() ? d.formats.price : settings.PriceSet;
  d.formats.count = settings.CountSet.isEmpty() ? d.formats.count : settings.CountSet;
  {
    db::TxOptions opts = conn.connection().defaultTxOptions();
    opts.readOnly = true;
    db::Transaction tx(conn, opts);
    d.company = data::loadCompanyHeader(tx);
    tx.commit();
  }
  // The lookup keeps a pointer to the connection and opens a fresh read-only transaction per call,
  // so the connection must outlive the returned ReportData. Any exception turns into an empty
  // name, so an unknown warehouse prints blank instead of stopping the report.
  db::Connection* c = &conn.connection();
  d.depotName = [c](std::int64_t id) {
    try {
      db::TxOptions opts = c->defaultTxOptions();
      opts.readOnly = true;
      db::Transaction tx(*c, opts);
      return data::GetDepotName(tx, id);
    } catch (const std::exception&) {
      return QString();
    }
  };
  return d;
}

bool markBillPrinted(data::AccountSetRef conn, TBillType type, const QString& billCode) noexcept {
  try {
    if (!printKindInfo(type).marksPrinted) return false;
    const char* table = headerTableOf(type);
    if (!table) return false;
    db::Transaction tx(conn);
    // True only when at least one header row was updated; a code matching no bill gives false.
    const int n = tx.exec(
        QStringLiteral("UPDATE %1 SET ISPRINT=TRUE WHERE BILLCODE=?").arg(QLatin1String(table)),
        {billCode.trimmed()});
    tx.commit();
    return n > 0;
  } catch (...) {
    return false;
  }
}

}  // namespace qm::printing
