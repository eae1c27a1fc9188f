// The list model over the named datasets (on-demand fetching, typed cells,
// display formats), the grid layouts and captions on a Qt grid, the rights
// on a page and the automatic-code box.

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "forms/base/AutoCode.h"
#include "forms/base/GridSupport.h"
#include "forms/base/PageRights.h"
#include "forms/base/QueryModel.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Writes count sales bills in one transaction through one prepared statement. Codes are padded to
// six digits, so i = 7 gives "XS.20240315-000007" and i = 100000 gives "XS.20240315-100000", and
// text order matches number order. Every bill has the same date and amounts, and ISSH is true only
// for even i.
void addBills(db::Connection& conn, int count) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    db::Statement ins = tx.prepare(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, YSMONEY, GETEDMONEY, BILLQTY, ISSH) "
        "VALUES (?, 'XS', ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= count; ++i)
      ins.bind(0, QStringLiteral("XS.20240315-%1").arg(i, 6, 10, QLatin1Char('0')))
          .bind(1, QDate(2024, 3, 15))
          .bind(2, Money::fromText(QStringLiteral("1234.5")))
          .bind(3, Money::fromText(QStringLiteral("0.5")))
          .bind(4, Money::fromText(QStringLiteral("3")))
          .bind(5, i % 2 == 0)
          .execute();
  });
}

// Matches exactly the rows addBills writes, which all carry BILLTYPE 'XS'. The value goes in
// through the bound :kind name, not into the clause text.
data::QueryCondition salesBills() {
  data::QueryCondition c(QStringLiteral(" WHERE BILLTYPE=:kind"));
  c.bind(QStringLiteral("kind"), QStringLiteral("XS"));
  return c;
}

}  // namespace

// Each slot builds its own TestDataModule, so no test sees rows or settings that another one
// wrote.
class TestQueryModel : public QObject {
  Q_OBJECT

 private slots:
  void largeListOpensWithOneBatch();
  void allRowsWhenNotOnDemand();
  void typedCellsAndFormats();
  void gridLayoutOnAHeader();
  void gridLayoutRules_data();
  void gridLayoutRules();
  void captionsOnTheModel();
  void pageRights();
  void autoCodeFailureIsShown();
};

void TestQueryModel::largeListOpensWithOneBatch() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // With 100000 rows, any full load would show at once in the row counts checked below.
  addBills(dm.fdCon(), 100000);
  QVERIFY(dm.saveSetting(QStringLiteral("iPage"), QStringLiteral("1")));
  QVERIFY(dm.saveSetting(QStringLiteral("PageCount"), QStringLiteral("50")));  // at least 100

  QueryModel model;
  model.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QVERIFY(model.isOpen());
  // With on-demand fetching on and a page count of 50, rows arrive 100 at a time: one batch on
  // open and one more for each fetchMore.
  QCOMPARE(model.rowCount(), 100);
  QVERIFY(model.canFetchMore());
  model.fetchMore();
  QCOMPARE(model.rowCount(), 200);

  // A grid on it asks for what it shows, far from every row.
  QTableView view;
  view.resize(800, 600);
  view.setModel(&model);
  view.show();
  // Waiting for exposure and processing events lets the view ask the model for rows itself. An
  // 800×600 grid needs only a few dozen, so the count stays under 5000, and none of the 200
  // already fetched are lost.
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QCoreApplication::processEvents();
  QVERIFY(model.rowCount() >= 200);
  QVERIFY(model.rowCount() < 5000);
  // Row 0 holds the first code written, so batches keep the insertion order.
  QCOMPARE(model.data(model.index(0, model.columnOf(QStringLiteral("BILLCODE")))).toString(),
           QStringLiteral("XS.20240315-000001"));

  // Scrolling to the end fetches on.
  const int before = model.rowCount();
  // Scrolling to the bottom makes the view request more rows on its own, with no explicit
  // fetchMore.
  view.scrollToBottom();
  QCoreApplication::processEvents();
  QVERIFY(model.rowCount() > before);

  while (model.canFetchMore()) model.fetchMore();
  // Draining until canFetchMore is false gives exactly the inserted rows. The last one carries the
  // code of i = 100000.
  QCOMPARE(model.rowCount(), 100000);
  QCOMPARE(model.data(model.index(99999, model.columnOf(QStringLiteral("BILLCODE")))).toString(),
           QStringLiteral("XS.20240315-100000"));
  // At 100 rows a batch, that drain took 1000 batches, and an empty fetchError shows that none of
  // them failed.
  QVERIFY(model.fetchError().isEmpty());
}

void TestQueryModel::allRowsWhenNotOnDemand() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 1500);
  // The fixture leaves iPage off, so open reads all 1500 rows at once and leaves nothing to fetch.
  // close then drops both the rows and the columns.
  QVERIFY(!dm.settings().iPage);
  QueryModel model;
  model.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QCOMPARE(model.rowCount(), 1500);
  QVERIFY(!model.canFetchMore());
  model.close();
  QVERIFY(!model.isOpen());
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(model.columnCount(), 0);
}

void TestQueryModel::typedCellsAndFormats() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // Row 0 fills every amount. Row 1 sets only code, type and ISSH, so its amounts are empty.
  db::inTransaction(dm.fdCon(), [](db::Transaction& tx) {
    tx.exec(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, YSMONEY, GETEDMONEY, BILLQTY, ISSH, "
        "BILLNOTE) VALUES ('XS.1', 'XS', '2024-03-15', 1234.5678, 0.0001, 12.5, TRUE, 'n')"));
    tx.exec(QStringLiteral(
        "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, ISSH) VALUES ('XS.2', 'XS', FALSE)"));
  });
  // "#,##0.00" gives money two decimals with thousands separators, so 1234.5678 shows as
  // "1,234.57". "0." gives counts no decimals, so 12.5 shows as "13".
  QVERIFY(dm.saveSetting(QStringLiteral("MoneySet"), QStringLiteral("#,##0.00")));
  QVERIFY(dm.saveSetting(QStringLiteral("CountSet"), QStringLiteral("0.")));
  QueryModel model;
  model.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  QCOMPARE(model.rowCount(), 2);
  // The column is found from a lower-case name, so lookup here does not depend on letter case.
  const int ys = model.columnOf(QStringLiteral("ysmoney"));
  const int noGet = model.columnOf(QStringLiteral("NOGET"));
  const int qty = model.columnOf(QStringLiteral("BILLQTY"));
  const int sh = model.columnOf(QStringLiteral("ISSH"));
  const int date = model.columnOf(QStringLiteral("DDATE"));
  QVERIFY(ys >= 0 && noGet >= 0 && qty >= 0 && sh >= 0 && date >= 0);
  // The exact value stays Money; the text follows the format of the kind.
  QCOMPARE(model.data(model.index(0, ys), kMoneyRole).value<Money>(),
           Money::fromText(QStringLiteral("1234.5678")));
  QCOMPARE(model.data(model.index(0, ys)).toString(), QStringLiteral("1,234.57"));
  // NOGET holds 1234.5677 for row 0. That is YSMONEY 1234.5678 less GETEDMONEY 0.0001, kept exact
  // in the Money role while the text rounds to the money format.
  QCOMPARE(model.data(model.index(0, noGet), kMoneyRole).value<Money>(),
           Money::fromText(QStringLiteral("1234.5677")));
  QCOMPARE(model.data(model.index(0, noGet)).toString(), QStringLiteral("1,234.57"));
  QCOMPARE(model.data(model.index(0, qty)).toString(), QStringLiteral("13"));
  // Booleans show as 是 for true and 否 for false.
  QCOMPARE(model.data(model.index(0, sh)).toString(), QStringLiteral("是"));
  QCOMPARE(model.data(model.index(1, sh)).toString(), QStringLiteral("否"));
  QCOMPARE(model.data(model.index(0, date)).toString(), QStringLiteral("2024-03-15"));
  // Empty values show empty, with no amount behind them.
  QVERIFY(model.data(model.index(1, noGet)).toString().isEmpty());
  // The field-name role returns the underlying name whatever the header shows, as
  // captionsOnTheModel also checks.
  QVERIFY(!model.data(model.index(1, noGet), kMoneyRole).isValid());
  QCOMPARE(model.headerData(noGet, Qt::Horizontal, kFieldNameRole).toString(),
           QStringLiteral("NOGET"));
  // A page may choose another kind for a column.
  model.setColumnFormat(qty, data::ColumnFormat::Money);
  // Once the column is switched to the money kind, the same 12.5 follows the money format: "12.50"
  // instead of "13".
  QCOMPARE(model.data(model.index(0, qty)).toString(), QStringLiteral("12.50"));
}

void TestQueryModel::gridLayoutOnAHeader() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  addBills(dm.fdCon(), 3);
  QueryModel model;
  model.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  const int code = model.columnOf(QStringLiteral("BILLCODE"));
  const int qty = model.columnOf(QStringLiteral("BILLQTY"));
  const int note = model.columnOf(QStringLiteral("BILLNOTE"));
  {
    // The first view, in its own block, saves its layout under the form name "TfrmSXCH" and is
    // destroyed. The second view starts from the default layout, so every value checked afterwards
    // must come from what was saved.
    QTableView view;
    view.setModel(&model);
    QHeaderView* h = view.horizontalHeader();
    // moveSection takes visual positions, so the current visual index of qty is looked up first.
    // resizeSection and setSectionHidden take logical indexes.
    h->moveSection(h->visualIndex(qty), 0);
    h->resizeSection(qty, 77);
    h->resizeSection(code, 210);
    h->setSectionHidden(note, true);
    QVERIFY(SaveDBGridCol(dm.AppDir(), QStringLiteral("TfrmSXCH"), h, model.isOpen()));
  }
  QTableView view;
  view.setModel(&model);
  QHeaderView* h = view.horizontalHeader();
  // Before loading, qty sits at its own logical position, so the checks that follow prove a
  // change.
  QCOMPARE(h->visualIndex(qty), qty);
  GetDBGridCol(dm.AppDir(), QStringLiteral("TfrmSXCH"), h, model.isOpen());
  QCOMPARE(h->visualIndex(qty), 0);
  QCOMPARE(h->sectionSize(qty), 77);
  QCOMPARE(h->sectionSize(code), 210);
  QVERIFY(h->isSectionHidden(note));
}

void TestQueryModel::gridLayoutRules_data() {
  QTest::addColumn<int>("saved");  // -1: no file
  QTest::addColumn<bool>("open");
  QTest::addColumn<int>("expected");
  // A saved width of 900 is not taken back; the column falls to 100, as it does with no saved
  // layout or with closed data. 640 with open data is restored.
  QTest::newRow("900 pixels") << 900 << true << 100;
  QTest::newRow("restored") << 640 << true << 640;
  QTest::newRow("missing file") << -1 << true << 100;
  QTest::newRow("closed data") << 640 << false << 100;
}

void TestQueryModel::gridLayoutRules() {
  QFETCH(int, saved);
  QFETCH(bool, open);
  QFETCH(int, expected);
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  QueryModel model;
  // WHERE 1=0 opens fdSpInfo with its columns but no rows, which is enough for a header layout.
  model.open(dm, QStringLiteral("fdSpInfo"), data::QueryCondition(QStringLiteral(" WHERE 1=0")));
  const int name = model.columnOf(QStringLiteral("SPNAME"));
  QTableView view;
  view.setModel(&model);
  QHeaderView* h = view.horizontalHeader();
  if (saved >= 0) {
    h->resizeSection(name, saved);
    QVERIFY(SaveDBGridCol(dm.AppDir(), QStringLiteral("TfrmZlSp"), h, true));
  }
  // Every section is first set to 55, so a width of 100 afterwards can only come from
  // GetDBGridCol.
  for (int i = 0; i < model.columnCount(); ++i) h->resizeSection(i, 55);
  GetDBGridCol(dm.AppDir(), QStringLiteral("TfrmZlSp"), h, open);
  QCOMPARE(h->sectionSize(name), expected);
  // When nothing is restored, GetDBGridCol resets every column to 100, not only the saved one.
  if (saved < 0 || !open)
    for (int i = 0; i < model.columnCount(); ++i) QCOMPARE(h->sectionSize(i), 100);
}

void TestQueryModel::captionsOnTheModel() {
  test::TestDataModule fixture;
  db::inTransaction(fixture.dm().fdCon(), [](db::Transaction& tx) {
    // The caption row is written and the fixture reopened before any model opens. The text has
    // spaces on both sides, which the header must not show.
    tx.exec(
        QStringLiteral("INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) "
                       "VALUES ('BUSBILL', 'BILLMONEY', ' 货款 ', 'SXCH')"));
  });
  fixture.reopen();
  auto& dm = fixture.dm();
  QueryModel model;
  model.open(dm, QStringLiteral("fdSXCH1"), salesBills());
  const int money = model.columnOf(QStringLiteral("BILLMONEY"));
  // The filter selects captions of table BUSBILL with flag SXCH. The result 1 counts the single
  // row that matched for this model.
  QCOMPARE(GetFieldInfo(dm, data::FieldCaptionFilter::parse("FTABLENAME='BUSBILL' and FLAG='SXCH'"),
                        &model),
           1);
  QCOMPARE(model.headerData(money, Qt::Horizontal).toString(), QStringLiteral("货款"));
  QCOMPARE(model.headerData(money, Qt::Horizontal, kFieldNameRole).toString(),
           QStringLiteral("BILLMONEY"));
  // Another page kind of the same table keeps the column name.
  QueryModel other;
  other.open(dm, QStringLiteral("fdCKJH"), salesBills());
  // With flag CKJH no caption row matches, so 0 comes back and the header keeps the field name.
  QCOMPARE(GetFieldInfo(dm, {QStringLiteral("BUSBILL"), QStringLiteral("CKJH"), {}}, &other), 0);
  QCOMPARE(other.headerData(money, Qt::Horizontal).toString(), QStringLiteral("BILLMONEY"));
}

void TestQueryModel::pageRights() {
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  // w5's rights list btnAdd and btnSh under mmSXCH and btnMod under mmSXTH. Only the mmSXCH
  // entries touch this page, so two controls go off and btnMod stays on.
  test::addOperator(dm.fdCon(), "w5", "王五", "pw");
  test::grantRights(dm.fdCon(), "w5", {"mmSXCH/btnAdd", "mmSXCH/btnSh", "mmSXTH/btnMod"});
  // Builds a fresh page on each call: three buttons and one action, all parented to the widget and
  // freed with it through the unique_ptr.
  const auto page = [] {
    auto* w = new QWidget;
    for (const char* name : {"btnAdd", "btnMod", "btnDel"})
      (new QPushButton(QLatin1String(name), w))->setObjectName(QLatin1String(name));
    auto* sh = new QAction(QStringLiteral("审核"), w);
    sh->setObjectName(QStringLiteral("BTNSH"));
    w->addAction(sh);
    return std::unique_ptr<QWidget>(w);
  };
  QVERIFY(dm.login(QStringLiteral("王五"), QStringLiteral("pw")));
  auto sales = page();
  // The action is named "BTNSH" while the right says "btnSh", yet it is counted and disabled, so
  // name matching ignores case.
  QCOMPARE(ModuleIfTrue(dm.rights(), QStringLiteral("mmSXCH"), sales.get()), 2);
  QVERIFY(!sales->findChild<QPushButton*>(QStringLiteral("btnAdd"))->isEnabled());
  QVERIFY(sales->findChild<QPushButton*>(QStringLiteral("btnMod"))->isEnabled());
  QVERIFY(!sales->findChild<QAction*>(QStringLiteral("BTNSH"))->isEnabled());

  // The administrator's page stays as it is.
  test::grantRights(dm.fdCon(), "admin", {"mmSXCH/btnAdd"});
  // Even with an mmSXCH/btnAdd entry, admin's page is left untouched and ModuleIfTrue returns 0.
  QVERIFY(dm.login(QStringLiteral("admin"), QString()));
  auto adminPage = page();
  QCOMPARE(ModuleIfTrue(dm.rights(), QStringLiteral("mmSXCH"), adminPage.get()), 0);
  for (QPushButton* b : adminPage->findChildren<QPushButton*>()) QVERIFY(b->isEnabled());
}

void TestQueryModel::autoCodeFailureIsShown() {
  // The recorder collects the messages shown, as the checks at the end read them back.
  MessageRecorder rec;
  MessageRecorderGuard guard(rec);
  test::TestDataModule fixture;
  auto& dm = fixture.dm();
  test::addGoods(dm.fdCon(), "S00007", "a");
  // With goods S00007 present, the next code for prefix S is S00008, and no message is shown.
  QCOMPARE(ui::GetAutoCode(dm, "ZlSpInfo", "SpCode", "S"), QStringLiteral("S00008"));
  QVERIFY(rec.messages().empty());
  // Closing the connection makes the lookup fail. GetAutoCode then returns an empty string and
  // shows exactly one message, with its own title.
  dm.fdCon().close();
  QCOMPARE(ui::GetAutoCode(dm, "ZlSpInfo", "SpCode", "S"), QString());
  QCOMPARE(rec.messageTexts(),
           QStringList{"获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"});
  QCOMPARE(rec.messages()[0].title, QStringLiteral("友情提示"));
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
