// The bill lists' left search panel on a test page over the sales bills:
// the opening period, the year and month entries, the audit and settled
// options, the field search, the guard around every reload and the detail
// grid following the current bill.

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "ui/MessageRecorder.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/Tdm.h"
#include "forms/base/ListPages.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

using namespace qm;
using namespace qm::ui;

Q_DECLARE_METATYPE(qm::ui::TBillState)

namespace {

struct Search {
  QString begin, end, field, value;
  bool like;
  TBillState bs;
};

class SalesList : public TfrmBaseDataLeftManager {
 public:
  // The base class receives the page environment and an identifier string; the title is the one
  // the window shows.
  explicit SalesList(const PageEnv& env) : TfrmBaseDataLeftManager(env, QStringLiteral("frmSXCH")) {
    setWindowTitle(QStringLiteral("销售送货单管理"));
    // Enables the settled/unsettled radio buttons (rbOver, rbNotOver) that billStates clicks.
    addSettledOptions();
    DBGridMain->setColumns({{"BILLCODE", "单据编号"},
                            {"DDATE", "业务日期"},
                            {"CUSNAME", "客户名称"},
                            {"YSMONEY", "应收金额", true}});
    DBGridDetail->setColumns({{"SPCODE", "商品编码"}, {"SPQTY", "数量", true}});
  }
  // One entry per SearchRecord call, in call order, holding the arguments exactly as received.
  std::vector<Search> searches;
  // Bill codes for which LoadDetail ran, so a test can see when the detail grid reloaded.
  QStringList detailsFor;
  // When set, the next SearchRecord throws after recording its arguments.
  bool fail = false;

  // Codes of the loaded rows in grid order, which is the order the tests compare against.
  QStringList codes() const {
    QStringList list;
    for (int r = 0; r < DBGridMain->loadedRows(); ++r) list << DBGridMain->text(r, "BILLCODE");
    return list;
  }

 protected:
  // The order of addSearchField sets the combo indices: index 0 is CUSNAME, which fieldSearch
  // selects with setCurrentIndex(0).
  void FillComboBoxField() override {
    addSearchField({"CUSNAME", "客户名称"});
    addSearchField({"BILLCODE", "单据编号"});
  }
  void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
                    const QString& AFieldValue, bool ALike, TBillState ABs) override {
    // The call is recorded before the possible throw, so a failing reload still shows up in
    // searches.
    searches.push_back({ABeginDate, AEndDate, AFieldName, AFieldValue, ALike, ABs});
    if (fail) throw db::DbError(QStringLiteral("连接已断开"));
    // The head ends with "AND " so the conditions that billSearchCondition builds from FSearchObj
    // and the settled filter can follow it; the bill type is bound rather than written into the
    // text.
    data::QueryCondition head(QStringLiteral(" WHERE BILLTYPE=:kind AND "));
    head.bind(QStringLiteral("kind"), QStringLiteral("XS"));
    DBGridMain->open(dm(), QStringLiteral("fdSXCH1"),
                     billSearchCondition(head, FSearchObj, settledFilter()));
  }
  void LoadDetail() override {
    // Reads the current row of the main grid, so the detail always belongs to whichever bill is
    // current.
    const QString code = DBGridMain->currentText("BILLCODE");
    detailsFor << code;
    data::QueryText q;
    q.sql = QStringLiteral("SELECT * FROM BUSBILL_2 WHERE BILLCODE=:sCode");
    q.params = {{QStringLiteral("sCode"), code}};
    DBGridDetail->open(dm(), q);
  }
};

// Writes one sales bill (amount 10) and one detail line (goods code "G-" plus the bill code,
// quantity 2) in a single transaction; the audited and settled flags are what the state filters
// test.
void addBill(db::Connection& conn, const QString& code, const QDate& date, const QString& customer,
             bool audited, bool settled) {
  db::inTransaction(conn, [&](db::Transaction& tx) {
    tx.prepare(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CUSNAME, YSMONEY, "
                              "ISSH, ISOVER) VALUES (?, 'XS', ?, ?, 10, ?, ?)"))
        .bind(0, code)
        .bind(1, date)
        .bind(2, customer)
        .bind(3, audited)
        .bind(4, settled)
        .execute();
    tx.prepare(
          QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES (?, 1, ?, 2)"))
        .bind(0, code)
        .bind(1, QStringLiteral("G-") + code)
        .execute();
  });
}

// Members are constructed in declaration order before the body runs: the recorder, then its guard,
// then the data module, so every bill exists before the main window is built. The guard is
// destroyed before the recorder it refers to.
struct Run {
  Run() {
    auto& conn = tdm.dm().fdCon();
    const QDate today = QDate::currentDate();
    // The first three bills fall on days 1 to 3 of the current month, which every month has, so
    // all three always share the month the page opens on.
    const QDate thisMonth(today.year(), today.month(), 1);
    addBill(conn, "XS.1", thisMonth, "甲公司", true, true);
    // The apostrophe in this customer name is what fieldSearch uses to check that quotes survive
    // the query.
    addBill(conn, "XS.2", thisMonth.addDays(1), "乙公司 O'Neil", false, false);
    addBill(conn, "XS.3", thisMonth.addDays(2), "甲公司分部", true, false);
    // Only this bill lies two years ahead, so nextYearTwice can expect it alone.
    addBill(conn, "XS.4", QDate(today.year() + 2, 3, 3), "丙公司", true, false);
    // XS.5 (June 1) and XS.6 (May 31) lie on either side of one boundary, so secondHalfOf2021 can
    // check both ends of its ranges.
    addBill(conn, "XS.5", QDate(2021, 6, 1), "丁公司", false, false);
    addBill(conn, "XS.6", QDate(2021, 5, 31), "丁公司", false, false);
    // The login comes before the main window is built from the data module's context.
    tdm.dm().login(QStringLiteral("admin"), QString());
    main = std::make_unique<TfrmMain>(mainContextOf(tdm.dm()), PageRegistry());
  }
  // No real message or progress window in these tests.
  MessageRecorder rec;
  MessageRecorderGuard guard{rec};
  PageEnv env() {
    // Builds the page environment from the main window, its context and the menu item looked up by
    // name.
    return PageEnv{*main, main->context(), data::findMenuItem(QStringLiteral("mmSXCH"))};
  }
  test::TestDataModule tdm;
  std::unique_ptr<TfrmMain> main;
};

// The first search runs when the page is shown; opensWithTheCurrentMonth checks that none has run
// before this call and exactly one has run after it.
void showPage(QWidget& page) {
  page.resize(1000, 650);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
}

// Same text format as the FSearchObj date fields, so the two compare as strings.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

class TestSearchPanel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setupApplication(*qApp); }
  void opensWithTheCurrentMonth();
  void nextYearTwice();
  void secondHalfOf2021();
  void billStates_data();
  void billStates();
  void fieldSearch();
  void failingReloadIsGuarded();
  void detailFollowsTheCurrentBill();
};

// The opening range is the whole current month: if today were 2024-02-10, the range would run from
// 2024-02-01 to 2024-02-29. The three bills of this month give a footer sum of 3 × 10 = 30.
void TestSearchPanel::opensWithTheCurrentMonth() {
  Run run;
  SalesList page(run.env());
  QVERIFY(page.searches.empty());
  showPage(page);
  QCOMPARE(page.searches.size(), size_t(1));
  const QDate today = QDate::currentDate();
  const Search& s = page.searches[0];
  QCOMPARE(s.begin, day(QDate(today.year(), today.month(), 1)));
  QCOMPARE(s.end, day(QDate(today.year(), today.month(), today.daysInMonth())));
  QVERIFY(s.field.isEmpty() && s.value.isEmpty() && !s.like);
  QCOMPARE(s.bs, TBillState::bsAll);
  QCOMPARE(page.codes(), (QStringList{"XS.1", "XS.2", "XS.3"}));
  QCOMPARE(page.pnlSearch->lstYear->currentItem()->text(), QStringLiteral("今年"));
  QCOMPARE(page.pnlSearch->lstMonth->currentItem()->text(),
           QString::number(today.month()) + "月份");
  QCOMPARE(page.pnlSearch->dt1->date(), QDate(today.year(), today.month(), 1));
  QVERIFY(page.pnlSearch->rbAll->isChecked());
  QCOMPARE(page.pnlSearch->tabs->tabText(0), QStringLiteral("查询信息"));
  QCOMPARE(page.pnlSearch->search->cbxLike->text(), QStringLiteral("确精查询"));
  QCOMPARE(page.DBGridMain->footerSum("YSMONEY"), Money::fromText("30"));
}

void TestSearchPanel::nextYearTwice() {
  Run run;
  SalesList page(run.env());
  showPage(page);
  const int year = QDate::currentDate().year();
  // Clicks the visible centre of an entry in the year list, as a user would, so the list's own
  // signal drives the reload.
  const auto click = [&](const QString& entry) {
    QListWidget* l = page.pnlSearch->lstYear;
    QListWidgetItem* item = l->findItems(entry, Qt::MatchExactly).first();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
  };
  click(QStringLiteral("下一年"));
  click(QStringLiteral("下一年"));
  // One search on show plus one for each click gives three; two steps from this year land on year
  // + 2, where only XS.4 lies.
  QCOMPARE(page.searches.size(), size_t(3));
  QCOMPARE(page.FSearchObj.FBeginDate, day(QDate(year + 2, 1, 1)));
  QCOMPARE(page.FSearchObj.FEndDate, day(QDate(year + 2, 12, 31)));
  QCOMPARE(page.pnlSearch->dt2->date(), QDate(year + 2, 12, 31));
  QCOMPARE(page.codes(), QStringList{"XS.4"});
  // Returning to this year starts the range on January 1, not on the current month.
  click(QStringLiteral("今年"));
  QCOMPARE(page.FSearchObj.FBeginDate, day(QDate(year, 1, 1)));
}

void TestSearchPanel::secondHalfOf2021() {
  Run run;
  SalesList page(run.env());
  showPage(page);
  // The year for the month entries comes from dt1, so setting it to a 2021 date makes the next
  // choices apply to 2021.
  page.pnlSearch->dt1->setDate(QDate(2021, 3, 5));
  page.chooseMonth(QStringLiteral("下半年"));
  // The range begins exactly on June 1: XS.5 (2021-06-01) is in it and XS.6 (2021-05-31) is not.
  QCOMPARE(page.FSearchObj.FBeginDate, QStringLiteral("2021-06-01"));
  QCOMPARE(page.FSearchObj.FEndDate, QStringLiteral("2021-12-31"));
  QCOMPARE(page.codes(), QStringList{"XS.5"});
  // "5月份" in the same year ends the range on May 31, which now holds only XS.6.
  page.chooseMonth(QStringLiteral("5月份"));
  QCOMPARE(page.FSearchObj.FEndDate, QStringLiteral("2021-05-31"));
  QCOMPARE(page.codes(), QStringList{"XS.6"});
}

void TestSearchPanel::billStates_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<TBillState>("state");
  QTest::addColumn<QStringList>("codes");
  // The settled rows also expect bsComfir, while the settled/unsettled choice reaches the query
  // through settledFilter. The expected codes follow from the flags: XS.1 and XS.3 are audited and
  // XS.2 is not. Only XS.1 is settled. XS.3 is the one audited bill left unsettled, and XS.2 is
  // excluded as unaudited.
  QTest::newRow("已审核单据") << "rbComfir" << TBillState::bsComfir << QStringList{"XS.1", "XS.3"};
  QTest::newRow("未审核单据") << "rbCancel" << TBillState::bsCancel << QStringList{"XS.2"};
  QTest::newRow("已结算单据") << "rbOver" << TBillState::bsComfir << QStringList{"XS.1"};
  QTest::newRow("未结算单据") << "rbNotOver" << TBillState::bsComfir << QStringList{"XS.3"};
}

void TestSearchPanel::billStates() {
  QFETCH(QString, radio);
  QFETCH(TBillState, state);
  QFETCH(QStringList, codes);
  Run run;
  SalesList page(run.env());
  showPage(page);
  auto* b = page.pnlSearch->findChild<QRadioButton*>(radio);
  QVERIFY(b);
  b->click();
  // The search on show plus the one from the click.
  QCOMPARE(page.searches.size(), size_t(2));
  QCOMPARE(page.searches.back().bs, state);
  QCOMPARE(page.codes(), codes);
  // Going back to "all" restores the month's three bills, so the state filter leaves nothing
  // behind.
  page.pnlSearch->rbAll->click();
  QCOMPARE(page.codes(), (QStringList{"XS.1", "XS.2", "XS.3"}));
}

void TestSearchPanel::fieldSearch() {
  Run run;
  SalesList page(run.env());
  showPage(page);
  SearchBar* bar = page.pnlSearch->search;
  // Without a chosen field the text alone changes nothing.
  bar->edtKey->setText(QStringLiteral("甲公司"));
  bar->btnSearch->click();
  QCOMPARE(page.searches.back().field, QString());
  QCOMPARE(page.searches.back().value, QStringLiteral("甲公司"));
  // With the exact box unchecked, the search is a containment one, so like is true.
  QVERIFY(page.searches.back().like);
  QCOMPARE(page.codes(), (QStringList{"XS.1", "XS.2", "XS.3"}));
  // Containment (the box unchecked).
  bar->cbbField->setCurrentIndex(0);
  bar->btnSearch->click();
  QCOMPARE(page.searches.back().field, QStringLiteral("CUSNAME"));
  // Containment on the customer name matches both "甲公司" and "甲公司分部".
  QCOMPARE(page.codes(), (QStringList{"XS.1", "XS.3"}));
  // Exact.
  bar->cbxLike->setChecked(true);
  // Return in the key field starts a search just like the button does.
  QTest::keyClick(bar->edtKey, Qt::Key_Return);
  QVERIFY(!page.searches.back().like);
  // The exact match drops "甲公司分部" and leaves XS.1 alone.
  QCOMPARE(page.codes(), QStringList{"XS.1"});
  // A quote is a letter like any other.
  bar->edtKey->setText(QStringLiteral("乙公司 O'Neil"));
  bar->btnSearch->click();
  // The exact search with an apostrophe finds the bill, so the value does not break the query
  // text.
  QCOMPARE(page.codes(), QStringList{"XS.2"});
  // The field stays when none is chosen afterwards.
  bar->cbbField->setCurrentIndex(-1);
  bar->btnSearch->click();
  QCOMPARE(page.searches.back().field, QStringLiteral("CUSNAME"));
}

void TestSearchPanel::failingReloadIsGuarded() {
  Run run;
  MessageRecorder& rec = run.rec;
  SalesList page(run.env());
  showPage(page);
  // Records the state before the failure, so the checks below show the progress window was closed
  // again.
  QVERIFY(!rec.progressTexts().isEmpty());  // the first reload showed the progress window
  page.fail = true;
  // reload returns false on an exception. The DbError text becomes the single error message, the
  // progress depth drops back to 0, and no override cursor is left set.
  QVERIFY(!page.reload());
  QCOMPARE(rec.messageTexts(), QStringList{"连接已断开"});
  QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
  QCOMPARE(rec.progressDepth(), 0);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  page.fail = false;
  // The refresh button runs a normal reload once the failure flag is cleared.
  page.btnRefresh->click();
  QCOMPARE(page.codes(), (QStringList{"XS.1", "XS.2", "XS.3"}));
}

void TestSearchPanel::detailFollowsTheCurrentBill() {
  Run run;
  SalesList page(run.env());
  showPage(page);
  // Lets the pending current-row change reach the page, so the first bill's detail is loaded.
  QCoreApplication::processEvents();
  QCOMPARE(page.detailsFor.last(), QStringLiteral("XS.1"));
  QCOMPARE(page.DBGridDetail->text(0, "SPCODE"), QStringLiteral("G-XS.1"));
  const int loads = page.detailsFor.size();
  // Source row 2 is XS.3, the third row in grid order. The detail loads from the event loop, so
  // QTRY_COMPARE waits for the count to grow.
  page.DBGridMain->setCurrentSourceRow(2);
  QTRY_COMPARE(page.detailsFor.size(), loads + 1);
  QCOMPARE(page.detailsFor.last(), QStringLiteral("XS.3"));
  QCOMPARE(page.DBGridDetail->text(0, "SPCODE"), QStringLiteral("G-XS.3"));
  // The bill has one detail line of quantity 2, so the footer sum is 2.
  QCOMPARE(page.DBGridDetail->footerSum("SPQTY"), Money::fromText("2"));
  QCOMPARE(page.DBGridDetail->objectName(), QStringLiteral("DBGridDetail"));
}

QTEST_MAIN(TestSearchPanel)
#include "tst_searchpanel.moc"
