#pragma once
// A shop for the tests of the bill forms: a real account set with two
// warehouses, a handler, a customer, five priced goods (the first with a
// barcode and stock), the administrator logged in, and helpers that type
// into the line grid as an operator does.

#include <QApplication>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "ui/MessageRecorder.h"
#include "bills/BillLineGrid.h"
#include "bills/SXCHBill.h"
#include "engine/bills/StockPosting.h"
#include "bills/WarehouseBox.h"
#include "engine/data/Tdm.h"
#include "forms/base/LookupField.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

namespace qm::test {

inline void execSql(db::Connection& conn, const QString& sql,
                    const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

inline const QString kShop = QStringLiteral("总仓");
inline const QString kBarcode = QStringLiteral("6901234567890");

struct StoredLine {
  int sh = 0;
  QString spCode;
  Money qty, price, jk, jkPrice, money, inPrice, inMoney;
};

struct SalesFixture {
  TestDataModule tdm;
  ui::MessageRecorder messages;
  ui::MessageRecorderGuard guard{messages};

  db::Connection& conn() { return tdm.dm().fdCon(); }
  data::Tdm& dm() { return tdm.dm(); }

  SalesFixture() {
    addWarehouse(conn(), kShop);
    addWarehouse(conn(), QStringLiteral("门店"));
    addEmployee(conn(), QStringLiteral("E001"), QStringLiteral("张三"));
    addCustomer(conn(), QStringLiteral("K001"), QStringLiteral("长城商贸"));
    addPricedGoods(conn(), QStringLiteral("S001"), QStringLiteral("可乐"), QStringLiteral("6.00"),
                   QStringLiteral("10.00"));
    addPricedGoods(conn(), QStringLiteral("S002"), QStringLiteral("雪碧"), QStringLiteral("5.00"),
                   QStringLiteral("8.00"));
    addPricedGoods(conn(), QStringLiteral("S003"), QStringLiteral("果汁"), QStringLiteral("7.00"),
                   QStringLiteral("12.50"));
    addPricedGoods(conn(), QStringLiteral("S004"), QStringLiteral("矿泉水"), QStringLiteral("1.00"),
                   QStringLiteral("2.00"));
    addPricedGoods(conn(), QStringLiteral("S005"), QStringLiteral("咖啡"), QStringLiteral("20.00"),
                   QStringLiteral("35.00"));
    execSql(conn(),
            QStringLiteral("UPDATE ZLSPINFO SET SPSN=?, SPDW='瓶', SPKG='500ml' "
                           "WHERE SPCODE='S001'"),
            {kBarcode});
    addStockAt(conn(), kShop, QStringLiteral("S001"), QStringLiteral("50"), QStringLiteral("6.00"));
    loginAs(QStringLiteral("admin"), QString());
    dm().saveSetting(QStringLiteral("DefaultCK"), kShop);
    dm().saveSetting(QStringLiteral("DefaultEmp"), QStringLiteral("张三"));
  }

  void loginAs(const QString& name, const QString& password) {
    QVERIFY(dm().login(name, password));
  }

  // A new bill on screen (without a modal loop), the customer chosen.
  std::unique_ptr<ui::TfrmSXCHBill> newBill(bool withCustomer = true) {
    auto form = std::make_unique<ui::TfrmSXCHBill>(dm());
    form->setShowModal(false);
    form->AddRecord();
    QApplication::setActiveWindow(form.get());
    if (withCustomer) form->edtCustom->setValue(QStringLiteral("K001"), QStringLiteral("长城商贸"));
    return form;
  }

  std::unique_ptr<ui::TfrmSXCHBill> editBill(const QString& code) {
    auto form = std::make_unique<ui::TfrmSXCHBill>(dm());
    form->setShowModal(false);
    form->EditRecord(code);
    QApplication::setActiveWindow(form.get());
    return form;
  }

  // The goods item chosen for `line` as the goods chooser hands it over.
  static void chooseInto(ui::TfrmSXCHBill& form, int line, const QString& code) {
    form.strGrid->goTo(line, 1);
    ui::ChosenGoods g;
    g.code = code;
    form.FillSpToGrid({g}, QStringLiteral("XS"), form.cbbStock->warehouse());
    form.recalculate();
  }

  // Key presses for each character (Chinese ones carry their text).
  static void keys(QWidget* w, const QString& text) {
    for (QChar c : text) {
      if (c.unicode() < 0x80)
        QTest::keyClick(w, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  // Types `text` into a cell as an operator: the first key opens the cell's
  // editor, the rest goes into it, Enter ends it (and moves on).
  static void typeInCell(ui::TfrmBaseBillForm& form, int line, int column, const QString& text,
                         bool enter = true) {
    ui::BillLineGrid* g = form.strGrid;
    g->setFocus();
    g->goTo(line, column);
    keys(g, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY2(editor && editor != g, "the cell editor did not open");
    keys(editor, text.mid(1));
    if (enter) QTest::keyClick(editor, Qt::Key_Return);
  }

  // Types into a box, one key at a time.
  static void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    keys(box, text);
  }

  std::vector<StoredLine> storedLines(const QString& billCode) {
    std::vector<StoredLine> lines;
    db::Transaction tx(conn());
    auto st = tx.prepare(QStringLiteral(
        "SELECT SH, SPCODE, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY "
        "FROM BUSBILL_2 WHERE BILLCODE=? ORDER BY SH"));
    st.bind(0, billCode).execute();
    while (st.next())
      lines.push_back({static_cast<int>(st.integer(0)), st.text(1).trimmed(), st.money(2),
                       st.money(3), st.money(4), st.money(5), st.money(6), st.money(7),
                       st.money(8)});
    return lines;
  }

  // One column of the bill's header row, as text (Money and bool as text).
  QString header(const QString& billCode, const QString& column) {
    static const QStringList allowed = {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "WLMONEY",
                                        "ISSH",      "SHMAN",   "CUSCODE", "CUSNAME", "CKNAME",
                                        "BILLMAN",   "OPERMAN", "ISOVER"};
    if (!allowed.contains(column)) return QStringLiteral("?");
    db::Transaction tx(conn());
    const db::Value v = tx.scalar(
        QStringLiteral("SELECT ") + column + QStringLiteral(" FROM BUSBILL WHERE BILLCODE=?"),
        {billCode});
    if (const bool* b = std::get_if<bool>(&v))
      return *b ? QStringLiteral("1") : QStringLiteral("0");
    return db::valueToText(v).trimmed();
  }

  Money stock(const QString& spCode, const QString& ck = kShop) {
    db::Transaction tx(conn());
    return bills::readStock(tx, ck, spCode).qty;
  }

  std::int64_t bills() { return countRows(conn(), QStringLiteral("SELECT COUNT(*) FROM BUSBILL")); }
};

inline Money money(const char* text) { return Money::fromText(QString::fromLatin1(text)); }

}  // namespace qm::test
