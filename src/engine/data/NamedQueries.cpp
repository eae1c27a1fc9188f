/*
 * Keeps the catalogue of named datasets, built once into a static vector. Each pairs a name with
 * its kind, base SELECT, default tail (ORDER BY or GROUP BY), NOGET flag and the page class that
 * uses it. buildQuery finds a List dataset and composes its text from SqlBeforeWhere of the base,
 * then the QueryCondition's fragments, then the tail. It returns the condition's named parameters
 * and the NOGET flag in a QueryText, whose bindTo later binds them to a prepared statement.
 * columnFormat separately sorts column names into money, price and count formats.
 */
#include "engine/data/NamedQueries.h"

#include <QSet>
#include <stdexcept>

#include "engine/common/Routines.h"

namespace qm::data {

namespace {

// Short aliases keep each catalogue row on a line. C and M entries are given an empty base query,
// which buildQuery refuses.
constexpr auto L = DatasetKind::List;
constexpr auto C = DatasetKind::Composed;
constexpr auto M = DatasetKind::Memory;

// Default tail of most bill lists; the leading space separates it from the condition text it
// follows.
const QString kByBillCode = QStringLiteral(" ORDER BY BILLCODE ASC");

// Builds one entry: name and page class are read as Latin-1, the base SQL as UTF-8. noGet is
// passed true only for the four BUSBILL bill lists.
NamedQuery q(const char* name, DatasetKind kind, const char* base, QString tail, const char* page,
             bool noGet = false) {
  NamedQuery n;
  n.name = QString::fromLatin1(name);
  n.kind = kind;
  n.baseSql = QString::fromUtf8(base);
  n.tail = std::move(tail);
  n.noGetColumn = noGet;
  n.page = QString::fromLatin1(page);
  return n;
}

std::vector<NamedQuery> makeQueries() {
  // Empty tail for datasets with neither ordering nor grouping.
  const QString none;
  // GROUP BY of the daily goods report. It lists exactly the non-aggregated columns of kSaleGoods,
  // so SPQTY and SPMONEY sum per date and goods line.
  const QString byPeriodGoods = QStringLiteral(
      " GROUP BY a.dDate, b.spcode, b.spname, b.spkg, b.spdw, b.sppinpai, "
      "b.spcolor, b.spsn ");
  // Shared by the four BUSBILL detail reports. The base names the three tables without a WHERE, so
  // any predicate linking them has to come from the appended condition.
  const char* kDetailSelect = "select a.*, b.*, c.ClassID from busbill a, busbill_2 b, ZLSPINFO C ";
  const char* kSaleGoods =
      "SELECT A.DDATE, B.SPCODE, B.SPNAME, B.SPKG, B.SPDW, B.SPPINPAI, B.SPCOLOR, B.SPSN, "
      "SUM(B.SPQTY) AS SPQTY, SUM(B.SPMONEY) AS SPMONEY  FROM BUSBILL A, BUSBILL_2 B, ZLSPINFO C ";
  // Month version: DDATE becomes the first 7 characters of the date, and the matching tail groups
  // by the same LEFT(a.dDate,7) expression. The year version below uses 4 characters in both
  // places.
  const char* kSaleGoodsMonth =
      "SELECT LEFT(A.DDATE,7) AS DDATE, B.SPCODE, B.SPNAME, B.SPKG, B.SPDW, B.SPPINPAI, "
      "B.SPCOLOR, B.SPSN, SUM(B.SPQTY) AS SPQTY, SUM(B.SPMONEY) AS SPMONEY  "
      "FROM BUSBILL A, BUSBILL_2 B, ZLSPINFO C ";
  const char* kSaleGoodsYear =
      "SELECT LEFT(A.DDATE,4) AS DDATE, B.SPCODE, B.SPNAME, B.SPKG, B.SPDW, B.SPPINPAI, "
      "B.SPCOLOR, B.SPSN, SUM(B.SPQTY) AS SPQTY, SUM(B.SPMONEY) AS SPMONEY  "
      "FROM BUSBILL A, BUSBILL_2 B, ZLSPINFO C ";

  // Entries are grouped by area, and one page can own several (TfrmBarCode, MenuPop).
  // fdUserRight's :sCode has to be bound by its caller. fdLog's 1=2 filter yields no rows.
  return {
      // master data (4.1 - 4.5)
      q("fdSpInfo", L, "SELECT * FROM ZLSPINFO", QStringLiteral(" ORDER BY SPCODE ASC"),
        "TfrmZlSp"),
      q("fdSelectSP", L, "SELECT * FROM ZLSPINFO", none, "TfrmSelectSp"),
      q("fdZlCustom", L, "SELECT * FROM ZLCUSTOM", QStringLiteral(" ORDER BY CUSCODE ASC"),
        "TfrmZlCustom"),
      q("fdSelectCustom", L, "SELECT * FROM ZLCUSTOM", none, "TfrmSelectCustom"),
      q("fdZlEmployee", L, "SELECT * FROM ZLEMPLOYEE", QStringLiteral(" ORDER BY EMPCODE ASC"),
        "TfrmZlEmployee"),
      q("fdSelectEmp", L, "SELECT * FROM ZLEMPLOYEE", none, "TfrmSelectEmp"),
      q("fdZlCkInfo", L, "SELECT * FROM ZLCKINFO", none, "TfrmZlCkInfo"),
      q("fdZlBank", L,
        "select BankCode,BankName,bankState, initmoney, bankNote,inputdate, lastdate, "
        "operman,(COALESCE(initMoney,0)+COALESCE(BankMoney,0)) as \"BANKMONEY\" from zlbank",
        none, "TfrmZlBank"),
      q("fdZlType", L, "SELECT * FROM ZLTYPE", none, "TfrmGroup"),

      // bill lists (5.3), with the computed NOGET of the four BUSBILL kinds
      q("fdSXCH1", L, "SELECT * FROM BUSBILL", kByBillCode, "TfrmSXCH", true),
      q("fdSXTH", L, "SELECT * FROM BUSBILL", kByBillCode, "TfrmSXTH", true),
      q("fdCKJH", L, "SELECT * FROM BUSBILL", kByBillCode, "TfrmCKJH", true),
      q("fdCKTH", L, "SELECT * FROM BUSBILL", kByBillCode, "TfrmCKTH", true),
      q("fdSPRK", L, "SELECT * FROM RKBILL", kByBillCode, "TfrmSPRK"),
      q("fdSPCK", L, "SELECT * FROM RKBILL", kByBillCode, "TfrmSPCK"),
      q("fdCKDB", L, "SELECT * FROM DBBILL", kByBillCode, "TfrmCKDB"),
      q("fdKCPD", L, "select * from pdbill", kByBillCode, "TfrmKCPD"),
      q("fdQueryPrice", L,
        "SELECT a.BILLCODE, a.DDATE, a.BILLMAN, b.SPPRICE FROM BUSBILL a, BUSBILL_2 b", none,
        "TfrmQueryPrice"),

      // money bills (6.1 - 6.5)
      q("fdSXSK", L, "SELECT * FROM SKFKBILL WHERE BILLTYPE=1", kByBillCode, "TfrmSXSK"),
      q("fdJHFK", L, "SELECT * FROM SKFKBILL WHERE BILLTYPE=2", kByBillCode, "TfrmJHFK"),
      q("fdSelectBill", C, "", none, "TfrmSelectBill"),
      q("fdYsMoney", L, "SELECT * FROM YsYfMoney WHERE BILLTYPE=1", none, "TfrmYsMoney"),
      q("fdYfMoney", L, "SELECT * FROM YsYfMoney WHERE BILLTYPE=2", none, "TfrmYfMoney"),
      q("fdSZMoney", L, "SELECT * FROM SZBILL", kByBillCode, "TfrmSZMoney"),
      q("fdInitGetMoney", L, "SELECT * FROM INITMONEY WHERE BILLTYPE=1", none, "TfrmInitGetMoney"),
      q("fdInitPayMoney", L, "SELECT * FROM INITMONEY WHERE BILLTYPE=2", none, "TfrmInitPayMoney"),
      q("fdCountNoGet", C, "", none, "TfrmCountNoGet"),
      q("fdCountNotPay", C, "", none, "TfrmCountNotPay"),
      q("fdBankDetail", C, "", none, "TfrmBankDetail"),

      // stock (7.1)
      q("fdViewStock", L,
        "SELECT a.SPNOTE, a.SpState, a.imcode, b.CKName, b.SpColor,b.SpPinPai,a.SpLow,a.SpHI, "
        "b.SpSN ,b.SpCode, b.SpName,b.SpKg, b.SpDw, b.SpQty, b.SpPrice,"
        "CAST(COALESCE(b.SpPrice,0) * COALESCE(b.SpQty,0) as DECIMAL(18,4)) AS SpMoney "
        "FROM StockInfo b , ZlSpInfo a WHERE a.SpCode=b.SpCode",
        none, "TfrmViewStock"),
      q("fdShowWarning", L,
        "SELECT b.SpCode, b.SpName, b.SpKg,b.SpDW, b.SpColor, b.SpPinPai, b.SpSn, a.SpLow, "
        "a.SpHi, b.ckname, b.SpQty FROM ZlSpInfo a, StockInfo b",
        none, "TfrmShowWarning"),

      // movements (7.2) and statistics (7.4): built whole by their reports
      q("fdInOutSum", C, "", none, "TfrmInOutSum"),
      q("fdInOutDetail", C, "", none, "TfrmInOutDetail"),
      q("fdInOutDetailByUnit", C, "", none, "TfrmInOutDetailByUnit"),
      q("fdCKCount", C, "", none, "TfrmCKCount"),
      q("fdXSCount", C, "", none, "TfrmXSCount"),
      q("fdOtherCount", C, "", none, "TfrmOtherCount"),

      // bill detail reports (7.3): header joined with lines and the goods class
      q("fdSXCHDetail", L, kDetailSelect, none, "TfrmSXCHDetail"),
      q("fdSXTHDetail", L, kDetailSelect, none, "TfrmSXTHDetail"),
      q("fdCKJHDetail", L, kDetailSelect, none, "TfrmCKJHDetail"),
      q("fdCKTHDetail", L, kDetailSelect, none, "TfrmCKTHDetail"),
      q("fdSPRKDetail", L, "select a.*, b.*, c.ClassID from rkbill a, rkbill_2 b, ZLSPINFO C ",
        none, "TfrmSPRKDetail"),
      q("fdSPCKDetail", L, "select a.*, b.*, c.ClassID from rkbill a, rkbill_2 b, ZLSPINFO C ",
        none, "TfrmSPCKDetail"),
      q("fdKCPDDetail", L, "select a.*, b.*, c.ClassID from pdbill a, pdbill_2 b, ZLSPINFO C ",
        none, "TfrmKCPDDetail"),
      q("fdCKDBDetail", L, "select a.*, b.*, c.ClassID from dbbill a, dbbill_2 b, ZLSPINFO C ",
        none, "TfrmCKDBDetail"),

      // profit (7.5)
      q("fdSPLR", L,
        "select a.ddate, b.billcode, a.CusCode, a.CusName, a.BillMan, b.spcode, b.spname, "
        "b.spkg, b.spdw, b.sppinpai, b.spcolor, b.spsn, b.spqty, b.spprice, b.jk, b.jkprice, "
        "b.spmoney, b.spinprice as myprice, b.spinmoney, "
        "coalesce(b.spmoney,0)-coalesce(b.spinmoney,0) as mymoney "
        "from busbill a, busbill_2 b, zlspinfo c  ",
        none, "TfrmSPLR"),
      q("fdBillLR", L,
        "select a.billcode, a.ddate, a.cuscode, a.cusname, a.billman, a.billmoney, a.yhmoney, "
        "a.ysmoney,SUM(coalesce(b.spinmoney,0)) as spinmoney, "
        "coalesce(a.ysmoney,0)-sum(coalesce(b.spinmoney,0)) as mymoney "
        "from busbill a, busbill_2 b ",
        QStringLiteral(" GROUP BY a.billcode, a.ddate, a.cuscode, a.cusname, a.billman,  "
                       "a.billmoney, a.yhmoney,  a.ysmoney "),
        "TfrmBillLR"),

      // sales by period, customer and handler (7.6)
      q("fdDaySale", L, kSaleGoods, byPeriodGoods, "TfrmDaySale"),
      q("fdMonthSale", L, kSaleGoodsMonth,
        QStringLiteral(" GROUP BY LEFT(a.dDate,7), b.spcode, b.spname, b.spkg, b.spdw, "
                       "b.sppinpai, b.spcolor, b.spsn "),
        "TfrmMonthSale"),
      q("fdYearSale", L, kSaleGoodsYear,
        QStringLiteral(" GROUP BY LEFT(a.dDate,4), b.spcode, b.spname, b.spkg, b.spdw, "
                       "b.sppinpai, b.spcolor, b.spsn "),
        "TfrmYearSale"),
      q("fdDaySaleBill", L,
        "SELECT a.DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.BILLQTY) AS BILLQTY, "
        "SUM(a.YHMONEY) AS YHMONEY, SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY "
        "FROM BUSBILL a ",
        QStringLiteral(" GROUP BY a.dDate"), "TfrmDaySaleBill"),
      q("fdMonthSaleBill", L,
        "SELECT LEFT(A.DDATE,7) AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.BILLQTY) AS "
        "BILLQTY, SUM(a.YHMONEY) AS YHMONEY, SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS "
        "GETEDMONEY FROM BUSBILL a ",
        QStringLiteral(" GROUP BY LEFT(a.dDate,7) "), "TfrmMonthSaleBill"),
      q("fdYearSaleBill", L,
        "SELECT LEFT(A.DDATE,4) AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.BILLQTY) AS "
        "BILLQTY, SUM(a.YHMONEY) AS YHMONEY, SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS "
        "GETEDMONEY FROM BUSBILL a ",
        QStringLiteral(" GROUP BY LEFT(a.dDate,4)"), "TfrmYearSaleBill"),
      q("fdKHSum", L,
        "SELECT CUSCODE, CUSNAME, SUM(BILLMONEY) AS BILLMONEY, SUM(BILLQTY) AS BILLQTY, "
        "SUM(YHMONEY) AS YHMONEY, SUM(YSMONEY) AS YSMONEY, SUM(GETEDMONEY) AS  GETEDMONEY "
        "FROM BUSBILL  ",
        QStringLiteral(" GROUP BY CUSCODE, CUSNAME"), "TfrmKhSum"),
      q("fdEmpSum", L,
        "SELECT BILLMAN, SUM(BILLMONEY) AS BILLMONEY, SUM(BILLQTY) AS BILLQTY, SUM(YHMONEY) AS "
        "YHMONEY, SUM(YSMONEY) AS YSMONEY, SUM(GETEDMONEY) AS  GETEDMONEY FROM BUSBILL ",
        QStringLiteral(" GROUP BY BILLMAN"), "TfrmEmpSum"),

      // printing, labels, operators, rights, captions, log
      q("fdReports", L, "select * from Reports", QStringLiteral(" ORDER BY ORDERNO ASC "),
        "TfrmBillReport"),
      q("fmBarCode", M, "", none, "TfrmBarCode"),
      q("fmPrintBarCode", M, "", none, "TfrmBarCode"),
      q("fdUser", L, "SELECT * FROM ZLUSERINFO", none, "TfrmUser"),
      q("fdUserRight", L,
        "Select MAINKEY, UPKEY, ModuleEnName,CanPop, IFFORM from ZlUserModule Where "
        "UserCode=:sCode",
        none, "MenuPop"),
      q("FDMemRight", M, "", none, "MenuPop"),
      q("fdMemRight_2", M, "", none, "ModuleIfTrue"),
      q("fdMemField", M, "", none, "GetFieldInfo"),
      q("fdLog", L, "SELECT * FROM TABLE_EX2 where 1=2", none, "WriteLog"),
  };
}

}  // namespace

const std::vector<NamedQuery>& namedQueries() {
  // Built on first call and never changed, so pointers returned by findNamedQuery stay valid.
  static const std::vector<NamedQuery> all = makeQueries();
  return all;
}

const NamedQuery* findNamedQuery(const QString& name) {
  // Linear, case-insensitive, first match wins, so "FDSXCH1" finds fdSXCH1. An unknown name gives
  // nullptr, which both buildQuery overloads turn into std::invalid_argument.
  for (const NamedQuery& n : namedQueries())
    if (n.name.compare(name, Qt::CaseInsensitive) == 0) return &n;
  return nullptr;
}

// Looks the trimmed upper-case name up in three sets, so " spqty " gives Count and an unlisted
// name such as BILLCODE gives None. No name is in two sets, so the check order does not change the
// result.
ColumnFormat columnFormat(const QString& column) {
  // Amounts, including the computed NOGET and the aliased BANKMONEY (fdZlBank) and MYMONEY
  // (fdSPLR, fdBillLR) columns.
  static const QSet<QString> money = {
      QStringLiteral("BILLMONEY"), QStringLiteral("GETEDMONEY"), QStringLiteral("YHMONEY"),
      QStringLiteral("YSMONEY"),   QStringLiteral("YFMONEY"),    QStringLiteral("WLMONEY"),
      QStringLiteral("NOGET"),     QStringLiteral("SPMONEY"),    QStringLiteral("SPINMONEY"),
      QStringLiteral("BANKMONEY"), QStringLiteral("INITMONEY"),  QStringLiteral("NOMONEY"),
      QStringLiteral("MYMONEY"),   QStringLiteral("RKMONEY"),    QStringLiteral("CKMONEY")};
  // Unit prices; MYPRICE is the alias fdSPLR gives b.spinprice.
  static const QSet<QString> price = {QStringLiteral("SPPRICE"), QStringLiteral("JKPRICE"),
                                      QStringLiteral("SPINPRICE"), QStringLiteral("SPOUTPRICE"),
                                      QStringLiteral("MYPRICE")};
  // Quantities, including SPLOW and SPHI of ZLSPINFO.
  static const QSet<QString> count = {
      QStringLiteral("BILLQTY"),  QStringLiteral("SPQTY"),   QStringLiteral("JK"),
      QStringLiteral("SPSYSQTY"), QStringLiteral("SPPDQTY"), QStringLiteral("SPLOW"),
      QStringLiteral("SPHI"),     QStringLiteral("NOWQTY"),  QStringLiteral("RKQTY"),
      QStringLiteral("CKQTY"),    QStringLiteral("THISQTY"), QStringLiteral("TSPQTY")};
  const QString c = column.trimmed().toUpper();
  if (money.contains(c)) return ColumnFormat::Money;
  if (price.contains(c)) return ColumnFormat::Price;
  if (count.contains(c)) return ColumnFormat::Count;
  return ColumnFormat::None;
}

// Appends the fragment verbatim with no separator, so each fragment must carry its own leading
// space and keywords. It returns *this for chaining, as in c.add(" AND X = :x").bind("x", v).
QueryCondition& QueryCondition::add(const QString& fragment) {
  text_ += fragment;
  return *this;
}

// Parameters are kept in call order; binding the same name twice stores both pairs.
QueryCondition& QueryCondition::bind(const QString& name, const db::Value& value) {
  params_.emplace_back(name, value);
  return *this;
}

void QueryText::bindTo(db::Statement& st) const {
  // Binds each stored pair by name, in order. ListTotals calls this on its wrapping statement,
  // whose text still carries the query's parameter names.
  for (const auto& [name, value] : params) st.bind(name, value);
}

// Takes the dataset's default tail and delegates. An unknown name throws here; a Composed or
// Memory one throws in the overload.
QueryText buildQuery(const QString& name, const QueryCondition& condition) {
  const NamedQuery* n = findNamedQuery(name);
  if (!n) throw std::invalid_argument("unknown dataset: " + name.toStdString());
  return buildQuery(name, condition, n->tail);
}

// An explicit tail replaces the default, e.g. " ORDER BY DDATE DESC" for a bill list in place of
// kByBillCode.
QueryText buildQuery(const QString& name, const QueryCondition& condition, const QString& tail) {
  const NamedQuery* n = findNamedQuery(name);
  if (!n) throw std::invalid_argument("unknown dataset: " + name.toStdString());
  // Composed and Memory entries have an empty base, so there is nothing to compose.
  if (n->kind != DatasetKind::List)
    throw std::invalid_argument("dataset without a base query: " + name.toStdString());
  QueryText t;
  // For fdSpInfo with an empty condition, this is SqlBeforeWhere("SELECT * FROM ZLSPINFO")
  // followed directly by " ORDER BY SPCODE ASC".
  t.sql = SqlBeforeWhere(n->baseSql) + condition.text() + tail;
  t.params = condition.params();
  // Carried along so ListTotals can sum the computed NOGET of the four BUSBILL lists.
  t.noGetColumn = n->noGetColumn;
  return t;
}

}  // namespace qm::data
