// The eight bill lists as the engine defines them: every column a grid
// shows and every field the search offers exists in the account set's
// tables, the sums are on amounts and quantities, and each page names its
// own query, lines, right and texts.

#include <QtTest>
#include <set>

#include "engine/bills/BillLists.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::bills;

// Registers BillKind with Qt's meta-type system, so the data columns below can carry it through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(qm::bills::BillKind)

namespace {

// Prepares the query without executing it and reads the result column names from the prepared
// statement. The names are upper-cased, so a main or detail field is found only if the definition
// already writes it in upper case, while search fields are upper-cased before the lookup.
std::set<QString> columnsOf(db::Connection& conn, const QString& sql) {
  return db::inTransaction(conn, [&](db::Transaction& tx) {
    auto st = tx.prepare(sql);
    std::set<QString> out;
    for (int i = 0; i < st.columnCount(); ++i) out.insert(st.columnName(i).toUpper());
    return out;
  });
}

}  // namespace

class TestBillLists : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::prepareProcess(); }

  // One row per kind, in the order allBillKinds gives them, each row named by the kind's code.
  void everyColumnExists_data() {
    QTest::addColumn<BillKind>("kind");
    for (BillKind k : allBillKinds()) QTest::newRow(qPrintable(billKindCode(k))) << k;
  }
  void everyColumnExists() {
    QFETCH(BillKind, kind);
    // Each row gets its own fresh account set, so the tables whose columns are read are the ones
    // the account set creates.
    test::TestAccountSet set;
    const BillListDef& d = billListDef(kind);
    // The page names its query by name; a null result means the name is unknown, and the message
    // reports that name.
    const data::NamedQuery* q = data::findNamedQuery(d.query);
    QVERIFY2(q, qPrintable(d.query));
    std::set<QString> header = columnsOf(set.conn(), data::buildQuery(d.query).sql);
    // NOGET is not read from the built SQL. It counts as a header column only when the named query
    // sets noGetColumn, so a NOGET grid column passes only then.
    if (q->noGetColumn) header.insert("NOGET");
    const std::set<QString> lines = columnsOf(set.conn(), "SELECT * FROM " + d.lineTable);
    std::set<QString> seen;
    // Every main column must exist in the header query and appear only once, since insert reports
    // false on a repeat. It must have a title, and a summed column must have a number format other
    // than None.
    for (const BillListColumn& c : d.mainColumns) {
      QVERIFY2(header.count(c.field), qPrintable(d.pageClass + ": " + c.field));
      QVERIFY2(seen.insert(c.field).second, qPrintable(d.pageClass + " twice: " + c.field));
      QVERIFY(!c.title.isEmpty());
      if (c.sum)
        QVERIFY2(data::columnFormat(c.field) != data::ColumnFormat::None, qPrintable(c.field));
    }
    for (const BillListColumn& c : d.detailColumns)
      QVERIFY2(lines.count(c.field), qPrintable(d.pageClass + " lines: " + c.field));
    for (const BillSearchField& f : d.searchFields)
      QVERIFY2(header.count(f.field.toUpper()), qPrintable(d.pageClass + " search: " + f.field));
    // The page's own things.
    QCOMPARE(billListDefOfPage(d.pageClass), &d);
    QCOMPARE(d.lineTable, QString::fromLatin1(billKindInfo(kind).lineTable));
    QVERIFY(d.module.startsWith("mm"));
    QVERIFY(!d.viewBlankText.isEmpty() && !d.noRowText.isEmpty());
    // A page filters by kind exactly when the bill kind has a BILLTYPE column.
    QCOMPARE(d.filtersByKind, billKindInfo(kind).hasBillType);
  }

  // A few titles that differ between the pages, as the operator reads them.
  void titlesOfThePages_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");  // empty: the page does not show it
    QTest::addColumn<bool>("sum");
    QTest::newRow("sales customer") << BillKind::XS << "CUSNAME"
                                    << "客户名称" << false;
    QTest::newRow("sales not received") << BillKind::XS << "NOGET"
                                        << "未收金额" << true;
    QTest::newRow("return received back") << BillKind::XT << "GETEDMONEY"
                                          << "已退金额" << true;
    QTest::newRow("return has no discount") << BillKind::XT << "YHMONEY"
                                            << "" << false;
    QTest::newRow("return freight") << BillKind::XT << "WLMONEY"
                                    << "物流费用" << true;
    QTest::newRow("purchase supplier") << BillKind::JH << "CUSNAME"
                                       << "供应商" << false;
    QTest::newRow("purchase payable") << BillKind::JH << "YSMONEY"
                                      << "应付金额" << true;
    QTest::newRow("purchase has no kind column") << BillKind::JH << "BILLTYPE"
                                                 << "" << false;
    QTest::newRow("purchase return warehouse") << BillKind::TH << "CKNAME"
                                               << "退货仓库" << false;
    QTest::newRow("stock-in type") << BillKind::RK << "INOUTTYPE"
                                   << "入库类型" << false;
    QTest::newRow("stock-out warehouse") << BillKind::CK << "CKNAME"
                                         << "出货仓库" << false;
    QTest::newRow("transfer from") << BillKind::DB << "OUTCK"
                                   << "调出仓库" << false;
    QTest::newRow("stocktake warehouse") << BillKind::PD << "CKNAME"
                                         << "盘点仓库" << false;
    QTest::newRow("stocktake has no amount") << BillKind::PD << "BILLMONEY"
                                             << "" << false;
  }
  void titlesOfThePages() {
    QFETCH(BillKind, kind);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(bool, sum);
    const BillListDef& d = billListDef(kind);
    const BillListColumn* found = nullptr;
    // The loop keeps the last match; everyColumnExists already guarantees that a field appears at
    // most once.
    for (const BillListColumn& c : d.mainColumns)
      if (c.field == field) found = &c;
    // An empty title in the data means the page must not show the field at all.
    if (title.isEmpty()) {
      QVERIFY(!found);
      return;
    }
    QVERIFY(found);
    QCOMPARE(found->title, title);
    QCOMPARE(found->sum, sum);
  }

  void detailGrids() {
    // Joins the detail fields with spaces, and marks each hidden column with a trailing "-".
    auto fields = [](BillKind k) {
      QStringList out;
      for (const BillListColumn& c : billListDef(k).detailColumns)
        out << c.field + (c.hidden ? "-" : "");
      return out.join(' ');
    };
    // The sales grid hides SH and carries the discount and discounted price. The stock-out grid
    // has neither, and the stocktake grid has the book and counted quantities in place of a price.
    QCOMPARE(fields(BillKind::XS),
             "SH- SPCODE SPNAME SPKG SPDW SPPINPAI SPCOLOR SPSN SPQTY SPPRICE JK JKPRICE SPMONEY "
             "SPNOTE");
    QCOMPARE(fields(BillKind::CK),
             "SH SPCODE SPNAME SPKG SPDW SPPINPAI SPCOLOR SPSN SPQTY SPPRICE SPMONEY SPNOTE");
    QCOMPARE(fields(BillKind::PD),
             "SH SPCODE SPNAME SPKG SPDW SPPINPAI SPCOLOR SPSN SPSYSQTY SPPDQTY SPQTY SPNOTE");
    QCOMPARE(billListDef(BillKind::TH).detailColumns.back().title, QString("备注"));
    QCOMPARE(billListDef(BillKind::JH).detailColumns.back().title, QString("备注说明"));
    // Only the sales and purchase pages have the settled options; every
    // kind has its bill form.
    for (BillKind k : allBillKinds()) {
      // Only the sales and purchase pages may offer the settled options.
      QCOMPARE(billListDef(k).settledOptions, k == BillKind::XS || k == BillKind::JH);
      QVERIFY(billListDef(k).hasBillForm);
    }
  }
};

QTEST_GUILESS_MAIN(TestBillLists)
#include "tst_billlists.moc"
