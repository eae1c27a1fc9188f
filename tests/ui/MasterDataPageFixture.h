#pragma once
// Helpers for the tests of the trading-unit, employee and warehouse windows:
// a fresh account set with the administrator logged in, every message to a
// recorder, a main window for the pages to live in, rows written straight
// into the tables, and counts read back.

#include <QtTest>
#include <memory>

#include "app/MainWindow.h"
#include "ui/MessageRecorder.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"

namespace qm::test {

inline void exec(db::Connection& conn, const QString& sql,
                 const std::vector<db::Value>& params = {}) {
  db::inTransaction(conn, [&](db::Transaction& tx) { tx.exec(sql, params); });
}

inline std::int64_t count(db::Connection& conn, const QString& sql,
                          const std::vector<db::Value>& params = {}) {
  return countRows(conn, sql, params);
}

inline void addUnit(db::Connection& conn, const QString& code, const QString& name,
                    bool inUse = true, const QString& imCode = {}, std::int64_t classId = 0) {
  exec(conn,
       "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, IMCODE, CLASSID, CUSPHONE, CUSADDR, "
       "CUSTAXNO, YSMONEY, YFMONEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
       {code, name, inUse, imCode, classId, QString("021-" + code), QString(name + "路1号"),
        QString("TAX-" + code)});
}

inline void addStaff(db::Connection& conn, const QString& code, const QString& name,
                     bool employed = true, const QString& imCode = {}, std::int64_t classId = 0) {
  exec(conn,
       "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE, IMCODE, CLASSID, EMPSEX) "
       "VALUES (?, ?, ?, ?, ?, ?)",
       {code, name, employed, imCode, classId, QString("男性")});
}

// A fresh account set with the administrator logged in and a main window
// for pages; messages go to `messages`.
struct MasterDataFixture {
  TestDataModule tdm;
  ui::MessageRecorder messages;
  ui::MessageRecorderGuard guard{messages};
  std::unique_ptr<ui::TfrmMain> main;

  MasterDataFixture() { QVERIFY(tdm.dm().login("admin", QString())); }
  data::Tdm& dm() { return tdm.dm(); }
  db::Connection& conn() { return tdm.dm().fdCon(); }

  // Makes the page with a main window around it and shows it.
  template <typename Page>
  std::unique_ptr<Page> openPage() {
    main = std::make_unique<ui::TfrmMain>(ui::mainContextOf(dm()), ui::PageRegistry());
    auto page = std::make_unique<Page>(ui::PageEnv{*main, main->context(), nullptr});
    page->resize(1200, 700);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get())) qWarning("page not exposed");
    return page;
  }
};

}  // namespace qm::test
