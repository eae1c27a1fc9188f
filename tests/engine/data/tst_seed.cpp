// The seed rows of a new account set and the menu they are derived from.

#include <QtTest>
#include <map>
#include <set>

#include "engine/common/PasswordHash.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/TemplateSeed.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

using namespace qm;

namespace {

// The main menu as the system shows it: top menu, then the items directly
// under it (component name and caption) in order, "-" for a separator.
const char* const kMenu = R"(
系统管理|mmSysSet 系统参数设置|mmOperMan 操作员管理|mmModWenTi 修改密码提示问题|mmModPas 修改我的登陆密码|-|mmBackup 备份当前账套|mmRest 恢复旧的账套|-|mmSQL SQL脚本维护工具|mmClean 清除系统数据|mmClose 关闭所有页面|-|N9 重启软件|mmLock 锁定系统|mmOut 退出系统
基础资料|mmSpInfo 商品资料管理|mmCustom 客户资料管理|mmEmp 员工资料管理|mmCkInfo 仓库设置管理|mmZlBank 结算帐户管理|-|mmColor 商品颜色管理|mmPinPai 商品品牌管理|mmSpKG 规格型号管理|mmDW 计量单位管理|mmMoneyType 结算方式管理|mmShType 送货方式管理|mmCarNO 送货车号管理|-|mmOutType 出库类型管理|mmInType 入库类型管理
采购管理|mmCKJH 采购进货管理|mmCKTH 采购退货管理
销售管理|mmSXCH 销售送货管理|mmSXTH 销售退货管理
仓库管理|mmCKPD 仓库盘点管理|mmCKDB 仓库调货管理|-|mmSPRK 其它入库管理|mmSPCK 其它出库管理|-|mmViewStock 查看库存报表|mmJXCSUM 进出存汇总表|mmJXCDetail 库存出入明细表|-|mmInOutDetailByUnit 往来单位出入明细
财务管理|mmInitGetMoney 期初应收款管理|mmInitPayMoney 期初应付款管理|-|mmYsMoney 客户预收款管理|mmYfMoney 供应商预付款管理|-|mmSXSK 销售收款单管理|mmJHFK 采购付款单管理|-|mmSZMoney 日常费用收支管理|-|mmYs 客户应收款统计|mmYf 供应商应付款统计|-|mmBankDetail 帐户余额明细表
明细报表|mmSXCHDetail 销售送货明细表|mmSXTHDetail 销售退货明细表|-|mmCKJHDetail 采购进货明细表|mmCKTHDetail 采购退货明细表|-|mmSPRKDetail 其它入库明细表|mmSPCKDetail 其它出库明细表|-|mmKCPDDetail 仓库盘点明细表|mmCKDBDetail 仓库调货明细表
统计报表|mmCKCount 采购进货退货统计|mmXSCount 销售送货退货统计|-|mmOtherCount 其它出入库统计|-|mmSpLR 送货商品利润明细|mmBillLR 整张送货单利润统计|-|mmDaySaleReport 每日商品销售送货统计|mmMonthSaleReport 每月商品销售送货统计|mmYearSaleReport 年终商品销售送货统计|-|mmkhsum 按客户统计销售送货|mmEmpSum 按经手人统计销售送货
系统帮助|mmHelp 操作说明|mmAbout 关于...
)";

// One expected main-menu entry. The top caption is repeated in every entry so that entries can be
// compared one by one against the catalogue without tracking which top menu is current.
struct ExpectedItem {
  QString top, name, caption;  // name empty for a separator
};

// Turns kMenu into a flat list in menu order. Each non-blank line is split on '|'. Part 0 is the
// top caption, and every later part becomes one entry under it. The raw string starts and ends
// with a newline, which is why blank lines are skipped.
std::vector<ExpectedItem> expectedMenu() {
  std::vector<ExpectedItem> items;
  for (const QString& line : QString::fromUtf8(kMenu).split(u'\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QStringList parts = line.split(u'|');
    // An item such as "mmSysSet 系统参数设置" splits at its first space: section 0 gives the name
    // "mmSysSet", and section 1 onward gives the caption. A "-" entry keeps only the top caption.
    for (int i = 1; i < parts.size(); ++i) {
      if (parts[i] == QStringLiteral("-"))
        items.push_back({parts[0], {}, {}});
      else
        items.push_back({parts[0], parts[i].section(u' ', 0, 0), parts[i].section(u' ', 1)});
    }
  }
  return items;
}

// The same entries without separators. These are the menu functions that need a rights row in
// ZlFunModule.
std::vector<ExpectedItem> expectedFunctions() {
  std::vector<ExpectedItem> out;
  for (const ExpectedItem& e : expectedMenu())
    if (!e.name.isEmpty()) out.push_back(e);
  return out;
}

// One ZlFunModule row. ifForm is 1 for a menu item and 0 for a page control. upKey holds the
// MAINKEY of the row it hangs under, and 0 for a top-level row.
struct FunRow {
  std::int64_t mainKey, upKey, ifForm, canPop;
  QString enName, chName;
};

// Reads every ZlFunModule row in UpKey order, the same order in which the operator page builds its
// rights tree. Rows that share an UpKey come in no order the query fixes.
std::vector<FunRow> readFunModule(db::Connection& conn) {
  std::vector<FunRow> rows;
  db::Transaction tx(conn);
  db::Statement st = tx.prepare(QStringLiteral(
      "SELECT MAINKEY, UPKEY, IFFORM, CANPOP, MODULEENNAME, MODULECHNAME FROM ZlFunModule "
      "ORDER BY UpKey"));
  st.execute();
  while (st.next())
    rows.push_back(
        {st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.text(4), st.text(5)});
  return rows;
}

// Builds the expected "name caption|name caption" string for one menu item's controls. It finds
// the menu row by its exact English name (the last match wins), then collects the ifForm 0 rows
// under it. An unknown name leaves key at -1, which matches no child, so the result is an empty
// string, the same as for a menu item without controls.
QString controlsOf(const std::vector<FunRow>& rows, const QString& menuName) {
  std::int64_t key = -1;
  for (const FunRow& r : rows)
    if (r.ifForm == 1 && r.enName == menuName) key = r.mainKey;
  std::vector<const FunRow*> children;
  for (const FunRow& r : rows)
    if (r.ifForm == 0 && r.upKey == key) children.push_back(&r);
  // Sorting by MAINKEY is needed because readFunModule orders only by UpKey. Without it, the order
  // of siblings would depend on the database.
  std::sort(children.begin(), children.end(),
            [](const FunRow* a, const FunRow* b) { return a->mainKey < b->mainKey; });
  QStringList out;
  for (const FunRow* r : children) out << r->enName + u' ' + r->chName;
  return out.join(u'|');
}

// Runs a one-value query in its own transaction. std::get throws if the value is not held as a
// 64-bit integer.
std::int64_t count(db::Connection& conn, const QString& sql) {
  db::Transaction tx(conn);
  return std::get<std::int64_t>(tx.scalar(sql));
}

}  // namespace

class TestSeed : public QObject {
  Q_OBJECT
 private slots:
  // cleanupTestCase runs after every data row of pageControls, so the shared account set lives
  // exactly as long as those rows need it.
  void initTestCase() { qm::test::prepareProcess(); }
  void menuCatalogueFollowsTheMenu();
  void subMenusHaveTheirItems();
  void administrator();
  void company();
  void everyMenuFunctionHasARightsRow();
  void rightsTreeLoadsParentsFirst();
  void pageControls_data();
  void pageControls();
  void dictionaries_data();
  void dictionaries();
  void businessTablesEmpty();
  void cleanupTestCase() { shared_.reset(); }

 private:
  // Created on first use in pageControls and reused by all its data rows, since they only read.
  // Building an account set per row would be slower and would test the same seed.
  std::unique_ptr<qm::test::TestAccountSet> shared_;  // for read-only table rows
  // Filled once together with shared_, and read by every pageControls row.
  std::vector<FunRow> sharedRows_;
};

// Only catalogue items without a parent belong to the menu bar. The sub-menu entries are checked
// in subMenusHaveTheirItems. m.top indexes the table of top captions.
void TestSeed::menuCatalogueFollowsTheMenu() {
  const std::vector<ExpectedItem> expected = expectedMenu();
  std::vector<ExpectedItem> actual;
  for (const data::MenuItem& m : data::mainMenu())
    if (m.parentName.isEmpty())
      actual.push_back({data::topMenuCaptions().at(m.top), m.name, m.caption});
  QCOMPARE(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(actual[i].top, expected[i].top);
    QCOMPARE(actual[i].name, expected[i].name);
    QCOMPARE(actual[i].caption, expected[i].caption);
  }
  // Dictionaries open the lists of ZLTYPE.
  QCOMPARE(data::findMenuItem(QStringLiteral("mmdw"))->dictionaryList, 6);
  // "mmdw" is written in lower case while the menu has "mmDW", so findMenuItem must match names
  // without regard to case.
  QCOMPARE(data::findMenuItem(QStringLiteral("mmInType"))->dictionaryList, 10);
  QCOMPARE(data::findMenuItem(QStringLiteral("mmOutType"))->dictionaryList, 11);
  QCOMPARE(data::findMenuItem(QStringLiteral("mmSXCH"))->className, QStringLiteral("TfrmSXCH"));
  QCOMPARE(data::findMenuItem(QStringLiteral("mmCustom"))->tabCaption,
           QStringLiteral("客户供应商资料管理"));
  QVERIFY(data::findMenuItem(QStringLiteral("mmNothing")) == nullptr);
}

// Groups sub-menu items by their parent's name as "caption className", keeping catalogue order.
// Exactly three parents may have children.
void TestSeed::subMenusHaveTheirItems() {
  std::map<QString, QStringList> children;
  for (const data::MenuItem& m : data::mainMenu())
    if (!m.parentName.isEmpty()) children[m.parentName] << m.caption + u' ' + m.className;
  QCOMPARE(children.size(), size_t(3));
  QCOMPARE(children[QStringLiteral("mmDaySaleReport")],
           (QStringList{QStringLiteral("按整单统计 TfrmDaySaleBill"),
                        QStringLiteral("按商品统计 TfrmDaySale")}));
  QCOMPARE(children[QStringLiteral("mmMonthSaleReport")],
           (QStringList{QStringLiteral("按整单统计 TfrmMonthSaleBill"),
                        QStringLiteral("按商品统计 TfrmMonthSale")}));
  QCOMPARE(children[QStringLiteral("mmYearSaleReport")],
           (QStringList{QStringLiteral("按整单统计 TfrmYearSaleBill"),
                        QStringLiteral("按商品统计 TfrmYearSale")}));
  // Every parent of a sub-menu must be marked as opening a sub-menu rather than a page.
  for (const auto& [parent, items] : children)
    QCOMPARE(data::findMenuItem(parent)->action, data::MenuAction::SubMenu);
}

// A fresh account set holds exactly one operator, admin, who is active (state 1).
void TestSeed::administrator() {
  qm::test::TestAccountSet set;
  db::Transaction tx(set.conn());
  db::Statement st = tx.prepare(
      QStringLiteral("SELECT USERCODE, USERNAME, USESTATE, USERPASSWORD FROM ZlUserInfo"));
  st.execute();
  QVERIFY(st.next());
  QCOMPARE(st.text(0), QStringLiteral("admin"));
  QCOMPARE(st.text(1), QStringLiteral("admin"));
  QCOMPARE(st.integer(2), std::int64_t(1));
  QVERIFY(!st.isNull(3));  // empty, not missing: stored as the hash of ""
  const QString stored = st.text(3);
  QVERIFY(isPasswordHash(stored));
  // An empty password must verify against the stored hash and any other must fail, so the column
  // cannot simply hold an empty string.
  QVERIFY(verifyPassword(QString(), stored));
  QVERIFY(!verifyPassword(QStringLiteral("586"), stored));
  QVERIFY(!st.next());  // the only operator
  // The administrator has no rights rows: he is never restricted.
  QCOMPARE(std::get<std::int64_t>(tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule"))),
           std::int64_t(0));
}

// Exactly one company row, whose address and second field are empty strings rather than NULL.
void TestSeed::company() {
  qm::test::TestAccountSet set;
  db::Transaction tx(set.conn());
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT COMPANYNAME, COMPANYADDR, COMPANYYB FROM ZlCompany"));
  st.execute();
  QVERIFY(st.next());
  QCOMPARE(st.text(0), QStringLiteral("我的公司"));
  QVERIFY(!st.isNull(1) && st.text(1).isEmpty());
  QVERIFY(!st.isNull(2) && st.text(2).isEmpty());
  QVERIFY(!st.next());
}

// Checks the rights rows: unique MAINKEYs, CANPOP 1 everywhere, menu rows at the top level (UpKey
// 0), and every other row a control (IFFORM 0).
void TestSeed::everyMenuFunctionHasARightsRow() {
  qm::test::TestAccountSet set;
  const std::vector<FunRow> rows = readFunModule(set.conn());
  std::set<std::int64_t> keys;
  std::map<QString, const FunRow*> menuRows;  // upper-case name → row
  for (const FunRow& r : rows) {
    QVERIFY2(keys.insert(r.mainKey).second, qPrintable(QString::number(r.mainKey)));
    QCOMPARE(r.canPop, std::int64_t(1));
    if (r.ifForm == 1) {
      QCOMPARE(r.upKey, std::int64_t(0));
      // Rights look menu rows up by name without regard to case.
      QVERIFY2(menuRows.emplace(r.enName.toUpper(), &r).second, qPrintable(r.enName));
    } else {
      QCOMPARE(r.ifForm, std::int64_t(0));
    }
  }
  const std::vector<ExpectedItem> functions = expectedFunctions();
  // Equal counts plus a lookup for each function prove that the menu rows and the non-separator
  // menu items match one to one. The name must also match in its exact case, and the caption must
  // match.
  QCOMPARE(menuRows.size(), functions.size());
  for (const ExpectedItem& e : functions) {
    const auto it = menuRows.find(e.name.toUpper());
    QVERIFY2(it != menuRows.end(), qPrintable(e.name));
    QCOMPARE(it->second->enName, e.name);
    QCOMPARE(it->second->chName, e.caption);
  }
  // Numbered by top menu: 系统管理 1xx, …, 系统帮助 9xx, in menu order.
  QCOMPARE(menuRows.at(QStringLiteral("MMSYSSET"))->mainKey, std::int64_t(100));
  // Separators take no number. 系统管理 runs from mmSysSet at 100 to mmOut, its twelfth function, at
  // 111. 销售管理 is the fourth top menu, so mmSXCH gets 400, and mmAbout follows mmHelp as 901.
  QCOMPARE(menuRows.at(QStringLiteral("MMOUT"))->mainKey, std::int64_t(111));
  QCOMPARE(menuRows.at(QStringLiteral("MMSPINFO"))->mainKey, std::int64_t(200));
  QCOMPARE(menuRows.at(QStringLiteral("MMSXCH"))->mainKey, std::int64_t(400));
  QCOMPARE(menuRows.at(QStringLiteral("MMABOUT"))->mainKey, std::int64_t(901));
}

// The rights tree of the operator page is built from the rows ordered by
// UpKey: a child is placed under the node already made for its UpKey, and a
// row without one gets no node. Every row must get its node.
void TestSeed::rightsTreeLoadsParentsFirst() {
  // Replays the tree load. Each row with a parent must find that parent among the rows already
  // seen, and the parent must be a menu row.
  qm::test::TestAccountSet set;
  const std::vector<FunRow> rows = readFunModule(set.conn());
  std::map<std::int64_t, std::int64_t> ifFormOf;
  for (const FunRow& r : rows) ifFormOf[r.mainKey] = r.ifForm;
  std::set<std::int64_t> nodes;
  for (const FunRow& r : rows) {
    if (r.upKey != 0) {
      QVERIFY2(nodes.count(r.upKey), qPrintable(r.enName + u' ' + QString::number(r.mainKey)));
      QCOMPARE(ifFormOf.at(r.upKey), std::int64_t(1));  // controls hang under menu items
    }
    nodes.insert(r.mainKey);
  }
  // The count also fails if two rows shared a MAINKEY, because the set would hold fewer keys than
  // rows.
  QCOMPARE(nodes.size(), rows.size());
}

// Expected controls per menu item in MAINKEY order, in three shared sets: master data, bills and
// reports. Pages listed with an empty string must have no control rows at all.
void TestSeed::pageControls_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("controls");
  const QString master =
      QStringLiteral("btnAdd 新增|btnMod 修改|btnDel 删除|btnExcel 导出|btnPrint 打印");
  const QString bills = QStringLiteral(
      "btnAdd 新建|btnMod 修改|btnDel 删除|btnView 查看|btnExcel 导出|btnPrint 打印|btnSh 审核|"
      "btnNoSh 去审");
  const QString report = QStringLiteral("btnExcel 导出|btnPrint 打印");
  for (const char* m : {"mmSpInfo", "mmCustom", "mmEmp", "mmCkInfo", "mmZlBank"})
    QTest::newRow(m) << QString::fromLatin1(m) << master;
  for (const char* m : {"mmCKJH", "mmCKTH", "mmSXCH", "mmSXTH", "mmCKPD", "mmCKDB", "mmSPRK",
                        "mmSPCK", "mmInitGetMoney", "mmInitPayMoney", "mmYsMoney", "mmYfMoney",
                        "mmSXSK", "mmJHFK", "mmSZMoney"})
    QTest::newRow(m) << QString::fromLatin1(m) << bills;
  for (const char* m : {"mmViewStock",
                        "mmJXCSUM",
                        "mmJXCDetail",
                        "mmInOutDetailByUnit",
                        "mmYs",
                        "mmYf",
                        "mmBankDetail",
                        "mmSXCHDetail",
                        "mmSXTHDetail",
                        "mmCKJHDetail",
                        "mmCKTHDetail",
                        "mmSPRKDetail",
                        "mmSPCKDetail",
                        "mmKCPDDetail",
                        "mmCKDBDetail",
                        "mmCKCount",
                        "mmXSCount",
                        "mmOtherCount",
                        "mmSpLR",
                        "mmBillLR",
                        "mmDaySaleReport",
                        "mmMonthSaleReport",
                        "mmYearSaleReport",
                        "mmkhsum",
                        "mmEmpSum"})
    QTest::newRow(m) << QString::fromLatin1(m) << report;
  for (const char* m : {"mmSysSet", "mmOperMan", "mmBackup", "mmColor", "mmInType", "mmHelp"})
    QTest::newRow(m) << QString::fromLatin1(m) << QString();
}

// The shared account set is made on the first data row. Later rows reuse it, along with the rows
// already read.
void TestSeed::pageControls() {
  QFETCH(QString, menu);
  QFETCH(QString, controls);
  if (!shared_) {
    shared_ = std::make_unique<qm::test::TestAccountSet>();
    sharedRows_ = readFunModule(shared_->conn());
  }
  QCOMPARE(controlsOf(sharedRows_, menu), controls);
}

// Each row gives a ZLTYPE list number and names the seed must contain. The list may hold more
// names.
void TestSeed::dictionaries_data() {
  QTest::addColumn<int>("list");
  QTest::addColumn<QStringList>("mustHave");
  QTest::newRow("colours") << 1 << QStringList{QStringLiteral("黑色")};
  QTest::newRow("units") << 6
                         << QStringList{QStringLiteral("个"), QStringLiteral("件"),
                                        QStringLiteral("箱"), QStringLiteral("千克")};
  QTest::newRow("settlement") << 7
                              << QStringList{QStringLiteral("现金"), QStringLiteral("转账"),
                                             QStringLiteral("微信"), QStringLiteral("支付宝")};
  QTest::newRow("delivery") << 8 << QStringList{QStringLiteral("自提"), QStringLiteral("快递")};
  QTest::newRow("stock-in") << 10
                            << QStringList{QStringLiteral("其它入库"), QStringLiteral("盘盈入库")};
  QTest::newRow("stock-out") << 11
                             << QStringList{QStringLiteral("其它出库"), QStringLiteral("报损出库")};
  QTest::newRow("expense") << 12 << QStringList{QStringLiteral("房租"), QStringLiteral("工资")};
}

// Reads one list's names in ID order. It requires each expected name to be present and no name to
// appear twice, which the set size would reveal.
void TestSeed::dictionaries() {
  QFETCH(int, list);
  QFETCH(QStringList, mustHave);
  qm::test::TestAccountSet set;
  db::Transaction tx(set.conn());
  db::Statement st =
      tx.prepare(QStringLiteral("SELECT TYPENAME FROM ZLTYPE WHERE TYPE = ? ORDER BY ID"));
  st.bind(0, std::int64_t(list)).execute();
  QStringList names;
  while (st.next()) names << st.text(0);
  for (const QString& n : mustHave) QVERIFY2(names.contains(n), qPrintable(n));
  QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());  // no doubles
}

// The template holds no business data: only the seed tables (with the
// report templates) have rows, and the state of the report sums (complete:
// there are no bills).
void TestSeed::businessTablesEmpty() {
  // Upper-case names are compared against catalogue names, since the engine stores unquoted table
  // names in upper case.
  qm::test::TestAccountSet set;
  const QStringList seeded = {QStringLiteral("ZLUSERINFO"), QStringLiteral("ZLCOMPANY"),
                              QStringLiteral("ZLFUNMODULE"), QStringLiteral("ZLTYPE"),
                              QStringLiteral("REPORTS"), QStringLiteral("QMSUMSTATE")};
  QStringList tables;
  {
    // The block ends the listing transaction before count opens its own transactions on the same
    // connection.
    db::Transaction tx(set.conn());
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    st.execute();
    while (st.next()) tables << st.text(0);
  }
  // With the goods chooser's search table and the five of the report sums.
  QCOMPARE(tables.size(), 36);
  for (const QString& t : tables) {
    // Table names come from the database itself, not from input.
    const std::int64_t n = count(set.conn(), QStringLiteral("SELECT COUNT(*) FROM ") + t);
    // Seeded tables must hold rows and every other table must be empty. For example, a bill left
    // in a template table would fail here.
    if (seeded.contains(t))
      QVERIFY2(n > 0, qPrintable(t));
    else
      QVERIFY2(n == 0, qPrintable(t));
  }
}

// Supplies main(), which runs initTestCase, then the private slots in declaration order, and then
// cleanupTestCase.
QTEST_MAIN(TestSeed)
#include "tst_seed.moc"
