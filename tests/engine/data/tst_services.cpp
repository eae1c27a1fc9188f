// The small services of the data module: stock checks, defaults of a new
// bill, look-ups, the stock warning list, the log, NOGET, captions, grid
// layouts and footers.

#include <QtTest>

#include "engine/common/SysSet.h"
#include "engine/data/BillDefaults.h"
#include "engine/data/CalcFields.h"
#include "engine/data/FieldCaptions.h"
#include "engine/data/GridFooters.h"
#include "engine/data/GridLayouts.h"
#include "engine/data/Lookups.h"
#include "engine/data/OperationLog.h"
#include "engine/data/StockChecks.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestAccountSet.h"

using namespace qm;

namespace {
// Hands the callable straight to db::inTransaction and returns whatever it returns, so a test body
// can run a lambda against a Transaction and use its result in one expression.
template <class F>
auto inTx(db::Connection& conn, F&& f) {
  return db::inTransaction(conn, std::forward<F>(f));
}
}  // namespace

// A QtTest class in which each private slot is one test. A slot ending in _data supplies the rows
// that QTest runs through the slot of the same name without the suffix.
class TestServices : public QObject {
  Q_OBJECT

 private slots:
  void checkStock_data();
  void checkStock();
  void defaultHandler_data();
  void defaultHandler();
  void defaultWarehouse();
  void haveValue_data();
  void haveValue();
  void haveValueRefusesNamesOutsideTheSchema();
  void classNames();
  void stockWarning();
  void writeLog();
  void noGet_data();
  void noGet();
  void fieldCaptions();
  void fieldCaptionFilterText_data();
  void fieldCaptionFilterText();
  void gridLayoutRestored();
  void gridLayoutWidthRules_data();
  void gridLayoutWidthRules();
  void gridLayoutNames();
  void footerColumns();
};

// The rows test the boundary of CheckStock, which is true when the stock in the warehouse is below
// the quantity asked. An equal stock is not short, and a stock above by 0.0001 is not short
// either. When the warehouse has no stock row, the answer is not short. An empty quantity is read
// as 0, so 0 against 0.0001 is short. A stock of -1 against 0 is short.
void TestServices::checkStock_data() {
  QTest::addColumn<QString>("stock");  // "none": no stock row; "": empty quantity
  QTest::addColumn<QString>("qty");
  QTest::addColumn<bool>("isShort");
  QTest::newRow("5 of 5") << "5"
                          << "5" << false;
  QTest::newRow("4.9999 of 5") << "4.9999"
                               << "5" << true;
  QTest::newRow("5.0001 of 5") << "5.0001"
                               << "5" << false;
  QTest::newRow("no stock row") << "none"
                                << "5" << false;
  QTest::newRow("empty quantity counts as 0") << ""
                                              << "0.0001" << true;
  QTest::newRow("negative stock") << "-1"
                                  << "0" << true;
}

void TestServices::checkStock() {
  QFETCH(QString, stock);
  QFETCH(QString, qty);
  QFETCH(bool, isShort);
  // Each data row builds its own account set, so no row sees the stock written for another.
  test::TestAccountSet set;
  test::addGoods(set.conn(), QStringLiteral("S00001"), QStringLiteral("螺丝"));
  // Another warehouse's stock never counts.
  test::addStock(set.conn(), QStringLiteral("二号仓"), QStringLiteral("S00001"),
                 QStringLiteral("0"));
  // The "none" row adds no stock in 总仓 at all. This leaves only the zero row of 二号仓, which must
  // not be counted.
  if (stock != QLatin1String("none"))
    test::addStock(set.conn(), QStringLiteral("总仓"), QStringLiteral("S00001"), stock);
  // The lambda's bool comes back through inTx. For "4.9999 of 5", 4.9999 < 5 gives true.
  const bool got = inTx(set.conn(), [&](db::Transaction& tx) {
    return data::CheckStock(tx, QStringLiteral("S00001"), QStringLiteral("总仓"),
                            Money::fromText(qty));
  });
  QCOMPARE(got, isShort);
}

// With ManType on, the operator name passed in is the answer, whatever DefaultEmp holds. With it
// off, DefaultEmp is trimmed and returned only when an employee of that name exists. Only 张三 is
// added, so 李四 and an empty setting both give an empty string.
void TestServices::defaultHandler_data() {
  QTest::addColumn<bool>("manType");
  QTest::addColumn<QString>("defaultEmp");
  QTest::addColumn<QString>("expected");
  QTest::newRow("ManType 1: the operator, not an employee") << true << "张三"
                                                            << "操作员甲";
  QTest::newRow("ManType 0: the default employee") << false << " 张三 "
                                                   << "张三";
  QTest::newRow("ManType 0: the employee has gone") << false << "李四"
                                                    << "";
  QTest::newRow("ManType 0: no default") << false << ""
                                         << "";
}

// Every row adds the same single employee, 张三, so the result depends only on ManType and
// DefaultEmp.
void TestServices::defaultHandler() {
  QFETCH(bool, manType);
  QFETCH(QString, defaultEmp);
  QFETCH(QString, expected);
  test::TestAccountSet set;
  test::addEmployee(set.conn(), QStringLiteral("E00001"), QStringLiteral("张三"));
  Settings s = defaultSettings(QStringLiteral("/nowhere/"));
  s.ManType = manType;
  s.DefaultEmp = defaultEmp;
  const QString got = inTx(set.conn(), [&](db::Transaction& tx) {
    return data::GetDefaultEmp(tx, s, QStringLiteral("操作员甲"));
  });
  QCOMPARE(got, expected);
}

// GetDefaultCK returns the trimmed DefaultCK only when such a warehouse exists. Here only 总仓
// exists, so 旧仓 and an empty setting both give an empty string.
void TestServices::defaultWarehouse() {
  test::TestAccountSet set;
  test::addWarehouse(set.conn(), QStringLiteral("总仓"));
  Settings s = defaultSettings(QStringLiteral("/nowhere/"));
  // The lambda holds s by reference and overwrites DefaultCK before each look-up, so the three
  // checks share one Settings value.
  const auto ck = [&](const QString& setting) {
    s.DefaultCK = setting;
    return inTx(set.conn(), [&](db::Transaction& tx) { return data::GetDefaultCK(tx, s); });
  };
  QCOMPARE(ck(QStringLiteral(" 总仓 ")), QStringLiteral("总仓"));
  QCOMPARE(ck(QStringLiteral("旧仓")), QString());
  QCOMPARE(ck(QString()), QString());
}

// The table and column names are matched without regard to case, since ZlSpInfo/SpCode and
// ZLSPINFO/SPCODE both find S00001. The value is trimmed at its ends only: letter case and inner
// blanks must match. A single quote in the value is looked up like any other character.
void TestServices::haveValue_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("found");
  QTest::newRow("code") << "ZlSpInfo"
                        << "SpCode"
                        << "S00001" << true;
  QTest::newRow("blanks around are trimmed") << "ZLSPINFO"
                                             << "SPCODE"
                                             << " S00001 " << true;
  QTest::newRow("letter case counts") << "ZLSPINFO"
                                      << "SPCODE"
                                      << "s00001" << false;
  QTest::newRow("blanks inside count") << "ZLSPINFO"
                                       << "SPNAME"
                                       << "螺 丝" << false;
  QTest::newRow("name") << "ZLSPINFO"
                        << "SPNAME"
                        << "螺丝" << true;
  QTest::newRow("quote in the value") << "ZLSPINFO"
                                      << "SPNAME"
                                      << "O'Neil" << true;
  QTest::newRow("missing") << "ZLSPINFO"
                           << "SPCODE"
                           << "S00002" << false;
  QTest::newRow("other table") << "ZLCKINFO"
                               << "CKNAME"
                               << "总仓" << true;
}

// The fixtures are two goods (S00001 and O'Neil's S00009) and the warehouse 总仓. S00002 is never
// added.
void TestServices::haveValue() {
  QFETCH(QString, table);
  QFETCH(QString, column);
  QFETCH(QString, value);
  QFETCH(bool, found);
  test::TestAccountSet set;
  test::addGoods(set.conn(), QStringLiteral("S00001"), QStringLiteral("螺丝"));
  test::addGoods(set.conn(), QStringLiteral("S00009"), QStringLiteral("O'Neil"));
  test::addWarehouse(set.conn(), QStringLiteral("总仓"));
  const bool got = inTx(
      set.conn(), [&](db::Transaction& tx) { return data::HaveValue(tx, table, column, value); });
  QCOMPARE(got, found);
}

// HaveValue throws std::invalid_argument for three cases: a system table name, column text that is
// more than a bare column name, and the table Reports with REPORTOBJ. Each call is expected to
// throw.
void TestServices::haveValueRefusesNamesOutsideTheSchema() {
  test::TestAccountSet set;
  db::Transaction tx(set.conn());
  QVERIFY_THROWS_EXCEPTION(
      std::invalid_argument,
      data::HaveValue(tx, QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"),
                      QStringLiteral("x")));
  QVERIFY_THROWS_EXCEPTION(
      std::invalid_argument,
      data::HaveValue(tx, QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE=SPCODE OR 1"),
                      QStringLiteral("x")));
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                           data::HaveValue(tx, QStringLiteral("Reports"),
                                           QStringLiteral("REPORTOBJ"), QStringLiteral("x")));
}

// Two class rows are stored with blanks around their names. GetDepotName reads ZLEMPLOYEECLASS by
// ID and trims the name, giving an empty string for an unknown ID. GetZlClassCodeAndName gives
// "ID)name", so ID 7 becomes "7)五金". A class table with no row for the ID gives an empty string. A
// table that is not a class table throws.
void TestServices::classNames() {
  test::TestAccountSet set;
  inTx(set.conn(), [](db::Transaction& tx) {
    tx.exec(
        QStringLiteral("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, ?)"),
        {QStringLiteral(" 销售部 ")});
    tx.exec(QStringLiteral("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (7, 0, ?)"),
            {QStringLiteral("五金 ")});
  });
  inTx(set.conn(), [](db::Transaction& tx) {
    QCOMPARE(data::GetDepotName(tx, 3), QStringLiteral("销售部"));
    QCOMPARE(data::GetDepotName(tx, 4), QString());
    QCOMPARE(data::GetZlClassCodeAndName(tx, QStringLiteral("ZlSpClass"), 7),
             QStringLiteral("7)五金"));
    QCOMPARE(data::GetZlClassCodeAndName(tx, QStringLiteral("ZlEmployeeClass"), 3),
             QStringLiteral("3)销售部"));
    QCOMPARE(data::GetZlClassCodeAndName(tx, QStringLiteral("ZlCustomClass"), 7), QString());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             data::GetZlClassCodeAndName(tx, QStringLiteral("ZLSPINFO"), 7));
  });
}

// The fourth and fifth fixture values act as the low and high limit, and a limit of 0 is never
// checked. S4 has no limits and is not listed at -5. S5 is left out because the goods is not in
// use, even though 1 < 10. S3 sits exactly on its low limit of 10 and is not listed. S6 has an
// empty quantity, read as 0, which is below its low limit of 1.
void TestServices::stockWarning() {
  test::TestAccountSet set;
  auto& c = set.conn();
  test::addGoods(c, "S1", "低于下限", true, "10", "0");
  test::addGoods(c, "S2", "高于上限", true, "0", "100");
  test::addGoods(c, "S3", "在范围内", true, "10", "100");
  test::addGoods(c, "S4", "没有限额", true, "0", "0");
  test::addGoods(c, "S5", "停用", false, "10", "0");
  test::addGoods(c, "S6", "空数量", true, "1", "");
  test::addStock(c, "总仓", "S1", "9.9999");
  test::addStock(c, "总仓", "S2", "100.0001");
  test::addStock(c, "总仓", "S3", "10");
  test::addStock(c, "总仓", "S4", "-5");
  test::addStock(c, "总仓", "S5", "1");
  test::addStock(c, "总仓", "S6", "");
  // The order of the rows is not relied on, so the codes are sorted before they are compared.
  const auto rows = inTx(c, [](db::Transaction& tx) { return data::IfShowStockWarning(tx); });
  QStringList codes;
  for (const auto& r : rows) codes << r.spCode;
  codes.sort();
  QCOMPARE(codes, (QStringList{"S1", "S2", "S6"}));
  // Each warning row carries the quantity, the low limit, the warehouse and the goods name,
  // checked here for S1.
  for (const auto& r : rows)
    if (r.spCode == QLatin1String("S1")) {
      QCOMPARE(r.spQty, Money::fromText(QStringLiteral("9.9999")));
      QCOMPARE(r.spLow, Money::fromInt(10));
      QCOMPARE(r.ckName, QStringLiteral("总仓"));
      QCOMPARE(r.spName, QStringLiteral("低于下限"));
    }
}

// WriteLog takes the connection rather than a transaction and reports success as a bool. The row
// it writes holds a non-null FIELD01, the operator in FIELD02, the time as "yyyy-MM-dd hh:mm:ss"
// text in FIELD03, and the trimmed message in FIELD04.
void TestServices::writeLog() {
  test::TestAccountSet set;
  const QDateTime at(QDate(2024, 3, 15), QTime(9, 8, 7));
  QVERIFY(data::WriteLog(set.conn(), QStringLiteral("操作员甲"),
                         QStringLiteral("  执行账套恢复操作 "), at));
  inTx(set.conn(), [](db::Transaction& tx) {
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT FIELD01, FIELD02, FIELD03, FIELD04 FROM TABLE_EX2"));
    st.execute();
    QVERIFY(st.next());
    QVERIFY(!st.isNull(0));
    QCOMPARE(st.text(1), QStringLiteral("操作员甲"));
    QCOMPARE(st.text(2), QStringLiteral("2024-03-15 09:08:07"));
    QCOMPARE(st.text(3), QStringLiteral("执行账套恢复操作"));
    // Exactly one row must exist after one call.
    QVERIFY(!st.next());
  });
  // A text too long for the column fails inside; the caller never sees it.
  QVERIFY(!data::WriteLog(set.conn(), QStringLiteral("甲"), QString(600, QLatin1Char('x'))));
  // Once the connection is closed, WriteLog gives false instead of letting an error out.
  set.conn().close();
  QVERIFY(!data::WriteLog(set.conn(), QStringLiteral("甲"), QStringLiteral("x")));
}

// CalcNoGet is the receivable minus the settled amount. An empty settled amount counts as 0, and
// an empty receivable gives no value at all. For example, 100.1 − 30.0001 = 70.0999, and a return
// gives −20 − (−5) = −15. The 0.3 − 0.1 row must equal 0.2 exactly; a double subtraction would not
// give that.
void TestServices::noGet_data() {
  QTest::addColumn<QString>("ys");  // "null" for an empty value
  QTest::addColumn<QString>("geted");
  QTest::addColumn<QString>("expected");  // "none": no value
  QTest::newRow("part settled") << "100.1"
                                << "30.0001"
                                << "70.0999";
  QTest::newRow("settled") << "5"
                           << "5"
                           << "0";
  QTest::newRow("nothing settled yet") << "12.3456"
                                       << "null"
                                       << "12.3456";
  QTest::newRow("no receivable") << "null"
                                 << "3"
                                 << "none";
  QTest::newRow("return: negative") << "-20"
                                    << "-5"
                                    << "-15";
  QTest::newRow("exact at the fourth place") << "0.3"
                                             << "0.1"
                                             << "0.2";
}

void TestServices::noGet() {
  QFETCH(QString, ys);
  QFETCH(QString, geted);
  QFETCH(QString, expected);
  // Maps "null" to an empty db::Value and any other text to a Value holding Money.
  const auto v = [](const QString& t) {
    return t == QLatin1String("null") ? db::Value() : db::Value(Money::fromText(t));
  };
  const std::optional<Money> got = data::CalcNoGet(v(ys), v(geted));
  if (expected == QLatin1String("none")) {
    QVERIFY(!got);
  } else {
    QVERIFY(got);
    QCOMPARE(*got, Money::fromText(expected));
  }
}

// Four caption rows are stored, and load keeps all four, including the one for a column that no
// grid has. Within a row, the field name is matched without regard to case (billmoney serves
// BILLMONEY) and the caption is trimmed. The same field can get a different caption under another
// FLAG.
void TestServices::fieldCaptions() {
  test::TestAccountSet set;
  inTx(set.conn(), [](db::Transaction& tx) {
    const QString sql = QStringLiteral(
        "INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) VALUES (?, ?, ?, ?)");
    tx.exec(sql, {QStringLiteral("BUSBILL"), QStringLiteral("billmoney"), QStringLiteral(" 货款 "),
                  QStringLiteral("SXCH")});
    tx.exec(sql, {QStringLiteral("BUSBILL"), QStringLiteral("BILLMONEY"), QStringLiteral("进货款"),
                  QStringLiteral("CKJH")});
    tx.exec(sql, {QStringLiteral("ZLSPINFO"), QStringLiteral("SPFIELD1"), QStringLiteral("产地"),
                  QString()});
    tx.exec(sql, {QStringLiteral("BUSBILL"), QStringLiteral("NOSUCHCOLUMN"), QStringLiteral("无"),
                  QStringLiteral("SXCH")});
  });
  const data::FieldCaptions captions =
      inTx(set.conn(), [](db::Transaction& tx) { return data::FieldCaptions::load(tx); });
  QCOMPARE(captions.rows().size(), size_t(4));

  // These strings stand in for grid column titles. The setters below write into them, and the
  // initial texts are what stays when no caption matches.
  QString money = QStringLiteral("单据金额"), qty = QStringLiteral("单据数量");
  const std::vector<data::CaptionTarget> grid = {
      {QStringLiteral("BILLMONEY"), [&](const QString& t) { money = t; }},
      {QStringLiteral("BILLQTY"), [&](const QString& t) { qty = t; }}};
  // The third member names a single field. It is left empty here because the grid targets supply
  // the fields, and it is used in the grid-less calls further down.
  data::FieldCaptionFilter sxch{QStringLiteral("busbill"), QStringLiteral("sxch"), {}};
  // Table and flag are matched without regard to case. The return value counts the titles set:
  // BILLQTY has no row, so only BILLMONEY changes and the count is 1.
  QCOMPARE(captions.GetFieldInfo(sxch, grid), 1);
  QCOMPARE(money, QStringLiteral("货款"));
  QCOMPARE(qty, QStringLiteral("单据数量"));
  data::FieldCaptionFilter ckjh{QStringLiteral("BUSBILL"), QStringLiteral("CKJH"), {}};
  captions.GetFieldInfo(ckjh, grid);
  QCOMPARE(money, QStringLiteral("进货款"));
  // Without a grid: the caption of the first matching row.
  QCOMPARE(captions.GetFieldInfo({QStringLiteral("ZLSPINFO"), {}, QStringLiteral("spfield1")}),
           QStringLiteral("产地"));
  QCOMPARE(captions.GetFieldInfo({QStringLiteral("ZLSPINFO"), {}, QStringLiteral("SPFIELD2")}),
           QString());
  // A setter that fails leaves the titles set so far and is swallowed.
  int calls = 0;
  const std::vector<data::CaptionTarget> failing = {
      {QStringLiteral("BILLMONEY"), [&](const QString&) {
         ++calls;
         throw std::runtime_error("grid gone");
       }}};
  QCOMPARE(captions.GetFieldInfo(sxch, failing), 0);
  QCOMPARE(calls, 1);
}

// parse accepts FTABLENAME='…', optionally followed by AND FLAG='…'. Keywords may be in any case,
// blanks around the parts are allowed, and '' inside quotes becomes one quote. Any other column or
// an unquoted value sets the flag to false and leaves both members empty.
void TestServices::fieldCaptionFilterText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("flag");
  QTest::newRow("table and flag") << "FTABLENAME='BUSBILL' and FLAG='SXCH'" << true << "BUSBILL"
                                  << "SXCH";
  QTest::newRow("table only") << "FTABLENAME='ZLSPINFO'" << true << "ZLSPINFO"
                              << "";
  QTest::newRow("any case, blanks")
      << " ftablename = 'RKBILL'  AND  flag='SPRK' " << true << "RKBILL"
      << "SPRK";
  QTest::newRow("doubled quote") << "FTABLENAME='A''B'" << true << "A'B"
                                 << "";
  QTest::newRow("unknown column") << "SHOWNAME='x'" << false << ""
                                  << "";
  QTest::newRow("not a term") << "FTABLENAME=BUSBILL" << false << ""
                              << "";
}

void TestServices::fieldCaptionFilterText() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(QString, table);
  QFETCH(QString, flag);
  bool parsed = false;
  // Success is reported through the bool pointer, not through the returned filter.
  const data::FieldCaptionFilter f = data::FieldCaptionFilter::parse(text, &parsed);
  QCOMPARE(parsed, ok);
  QCOMPARE(f.tableName, table);
  QCOMPARE(f.flag, flag);
}

// Restoring follows the saved order for the columns the current grid has. It takes the width and
// visibility from the file and matches names without regard to case, but keeps the current
// spelling (billnote). GONE is not in the current grid and is dropped, so four columns come back.
void TestServices::gridLayoutRestored() {
  test::TestAppDir app;
  const data::GridLayout saved = {{QStringLiteral("BILLQTY"), 80, true},
                                  {QStringLiteral("BILLCODE"), 150, true},
                                  {QStringLiteral("BILLNOTE"), 0, false},
                                  {QStringLiteral("GONE"), 60, true}};
  QVERIFY(data::SaveDBGridCol(app.path(), QStringLiteral("TfrmSXCH"), saved));
  const data::GridLayout current = {{QStringLiteral("BILLCODE"), 100, true},
                                    {QStringLiteral("NEWCOL"), 70, true},
                                    {QStringLiteral("billnote"), 100, true},
                                    {QStringLiteral("BILLQTY"), 100, true}};
  const data::GridLayout got = data::GetDBGridCol(app.path(), QStringLiteral("TfrmSXCH"), current);
  QCOMPARE(got.size(), size_t(4));
  QCOMPARE(got[0].field, QStringLiteral("BILLQTY"));
  QCOMPARE(got[0].width, 80);
  QCOMPARE(got[1].field, QStringLiteral("BILLCODE"));
  QCOMPARE(got[1].width, 150);
  QCOMPARE(got[2].field, QStringLiteral("billnote"));
  QVERIFY(!got[2].visible);
  // A column the file does not know keeps its width, after the known ones.
  QCOMPARE(got[3].field, QStringLiteral("NEWCOL"));
  QCOMPARE(got[3].width, 70);
  // Saving again replaces the section.
  QVERIFY(data::SaveDBGridCol(app.path(), QStringLiteral("TfrmSXCH"),
                              {{QStringLiteral("BILLCODE"), 90, true}}));
  const data::GridLayout again =
      data::GetDBGridCol(app.path(), QStringLiteral("TfrmSXCH"), current);
  QCOMPARE(again[0].field, QStringLiteral("BILLCODE"));
  QCOMPARE(again[0].width, 90);
  QCOMPARE(again[1].field, QStringLiteral("NEWCOL"));
  // The file is ini text under GridDB with the section DBGridParams.
  QFile f(app.path() + QStringLiteral("GridDB/TfrmSXCH.db"));
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QVERIFY(bytes.contains("[DBGridParams]"));
  QCOMPARE(bytes.count("[DBGridParams]"), 1);
}

// A saved width above 800 comes back as 100, while 800 itself is kept. With no file, or with the
// data closed, every column gets 100.
void TestServices::gridLayoutWidthRules_data() {
  QTest::addColumn<int>("savedWidth");  // -1: no file
  QTest::addColumn<bool>("dataOpen");
  QTest::addColumn<int>("expected");
  QTest::newRow("900 pixels") << 900 << true << 100;
  QTest::newRow("801 pixels") << 801 << true << 100;
  QTest::newRow("800 pixels") << 800 << true << 800;
  QTest::newRow("missing file") << -1 << true << 100;
  QTest::newRow("closed data") << 300 << false << 100;
}

void TestServices::gridLayoutWidthRules() {
  QFETCH(int, savedWidth);
  QFETCH(bool, dataOpen);
  QFETCH(int, expected);
  test::TestAppDir app;
  // A file is written only when savedWidth is not -1. SPNAME comes first in it so that its width
  // is the one under test.
  if (savedWidth >= 0)
    QVERIFY(data::SaveDBGridCol(
        app.path(), QStringLiteral("TfrmZlSp"),
        {{QStringLiteral("SPNAME"), savedWidth, true}, {QStringLiteral("SPCODE"), 120, true}}));
  const data::GridLayout current = {{QStringLiteral("SPCODE"), 333, true},
                                    {QStringLiteral("SPNAME"), 444, true}};
  const data::GridLayout got =
      data::GetDBGridCol(app.path(), QStringLiteral("TfrmZlSp"), current, dataOpen);
  const auto spName = std::find_if(got.begin(), got.end(), [](const data::GridColumn& c) {
    return c.field == QLatin1String("SPNAME");
  });
  QVERIFY(spName != got.end());
  QCOMPARE(spName->width, expected);
  // In these two cases even SPCODE, whose current width is 333, must become 100.
  if (savedWidth < 0 || !dataOpen)
    for (const auto& c : got) QCOMPARE(c.width, 100);
}

// SaveDBGridCol writes nothing and gives false when its last argument is false, or when the form
// name would lead outside GridDB. gridLayoutPath gives an empty path for a name with a slash or
// for "..". Otherwise it appends GridDB/<name>.db directly to the app path.
void TestServices::gridLayoutNames() {
  test::TestAppDir app;
  // Nothing is written when the data is closed or the name is not a file name.
  QVERIFY(!data::SaveDBGridCol(app.path(), QStringLiteral("TfrmZlSp"), {}, false));
  QVERIFY(!QFile::exists(app.path() + QStringLiteral("GridDB/TfrmZlSp.db")));
  QVERIFY(!data::SaveDBGridCol(app.path(), QStringLiteral("../SysSet"), {}));
  QVERIFY(data::gridLayoutPath(app.path(), QStringLiteral("a/b")).isEmpty());
  QVERIFY(data::gridLayoutPath(app.path(), QStringLiteral("..")).isEmpty());
  QCOMPARE(data::gridLayoutPath(app.path(), QStringLiteral("TfrmSXCH")),
           app.path() + QStringLiteral("GridDB/TfrmSXCH.db"));
}

// DBGridEhSum gives one optional footer kind per title. The list is split at commas, each part is
// trimmed, empty parts are dropped, and names are matched without regard to case, so "amount"
// marks Amount. Names that match no title are ignored. Only the kind of 单据金额 is checked to be Sum.
void TestServices::footerColumns() {
  const QStringList titles = {QStringLiteral("单据编号"), QStringLiteral("单据金额"),
                              QStringLiteral("Amount"), QStringLiteral("单据数量")};
  const auto kinds = data::DBGridEhSum(titles, QStringLiteral("单据金额, amount ,,不存在"));
  QCOMPARE(kinds.size(), size_t(4));
  QVERIFY(!kinds[0]);
  QVERIFY(kinds[1] && *kinds[1] == data::FooterKind::Sum);
  QVERIFY(kinds[2]);
  QVERIFY(!kinds[3]);
  // Leading, trailing and doubled commas leave no empty entries.
  QCOMPARE(data::parseFooterTitles(QStringLiteral(" a,,b ,")), (QStringList{"a", "b"}));
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
