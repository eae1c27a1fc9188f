/*
 * Drives the administration windows and commands on a real temporary account set, one per slot,
 * with every message and file question answered through a MessageRecorder. The recorder is primed
 * before each action with the file path or the yes/no answer the next dialog should get.
 * Afterwards the recorded message texts are compared, and database state is read back with row
 * counts. Buttons are found by their object names, so renaming one in a window breaks these tests.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "admin/AdminDialogs.h"
#include "admin/BackupCommands.h"
#include "app/MainContext.h"
#include "engine/admin/Backup.h"
#include "engine/admin/DataClearing.h"
#include "engine/data/Tdm.h"
#include "support/DataFixtures.h"
#include "support/TestDataModule.h"
#include "ui/MessageRecorder.h"

using namespace qm;
using namespace qm::ui;

// The administration windows driven as an operator would, on a real
// account set: backup and restore from the menu and at exit, data
// clearing, the SQL tool and the screen lock.
class TestAdminWindows : public QObject {
  Q_OBJECT

  static void click(QWidget* w, const char* name) {
    // A failing QVERIFY2 inside this helper returns only from the helper. The test is still marked
    // failed, but the calling slot carries on.
    auto* b = w->findChild<QAbstractButton*>(name);
    QVERIFY2(b, name);
    b->click();
  }

  static std::int64_t goods(data::Tdm& dm) {
    return test::countRows(dm.fdCon(), "SELECT COUNT(*) FROM ZLSPINFO");
  }

 private slots:
  void initTestCase() { test::prepareProcess(); }

  void menuBackupThenRestore() {
    test::TestDataModule t;
    test::addGoods(t.dm().fdCon(), "G1", "商品一");
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    // The answered path has no extension, and the backup adds .fbz to it, as the folder listing
    // below shows.
    const QString chosen = t.appDir() + "/Backup/我的备份";
    rec.answerFile(chosen);
    MenuBackup(t.dm(), t.appDir());
    QCOMPARE(rec.messageTexts(), QStringList{admin::msg::kBackupDone});
    QCOMPARE(QDir(t.appDir() + "/Backup").entryList(QDir::Files), QStringList{"我的备份.fbz"});
    // A depth of zero means every progress display the backup opened was closed again.
    QCOMPARE(rec.progressDepth(), 0);
    // The account set is open again.
    test::addGoods(t.dm().fdCon(), "G2", "商品二");
    QCOMPARE(goods(t.dm()), 2);

    rec.clear();
    rec.answerFile(chosen + ".fbz");
    MenuRestore(t.dm(), t.appDir());
    QCOMPARE(rec.messageTexts().size(), 1);
    QVERIFY2(rec.messageTexts()[0].startsWith(admin::msg::kRestoreDone),
             qPrintable(rec.log().join('\n')));
    QCOMPARE(goods(t.dm()), 1);
    // A successful restore leaves exactly one log row, marked in FIELD04 with the restore text.
    QCOMPARE(test::countRows(t.dm().fdCon(), "SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = ?",
                             {admin::msg::kRestoreLog}),
             1);

    // A backup that is not one: "恢复失败。", nothing changed.
    rec.clear();
    // A file that is not a backup must produce an error-kind message and leave the account set as
    // it was, still one goods row.
    QFile bad(t.appDir() + "/Backup/坏.fbz");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no backup");
    bad.close();
    rec.answerFile(bad.fileName());
    MenuRestore(t.dm(), t.appDir());
    QVERIFY(rec.messageTexts()[0].startsWith(admin::msg::kRestoreFailed));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(goods(t.dm()), 1);
  }

  void exitBackupWritesIntoTheBackupFolder() {
    test::TestDataModule t;
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    MainContext ctx = mainContextOf(t.dm());
    qint64 lastDone = 0, lastTotal = -1;
    // The progress callback's final call must report done equal to total.
    ExitBackup(ctx, [&](qint64 done, qint64 total) {
      lastDone = done;
      lastTotal = total;
    });
    QCOMPARE(rec.messageTexts().size(), 1);
    QVERIFY(rec.messageTexts()[0].startsWith(admin::msg::kExitBackupDone));
    // The done message is followed directly by the path of the file written, so cutting off the
    // prefix gives that path.
    const QString file = rec.messageTexts()[0].mid(admin::msg::kExitBackupDone.size());
    QVERIFY(file.endsWith(".fbz"));
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(lastDone, lastTotal);
    QCOMPARE(QDir(t.appDir() + "/Backup").entryList(QDir::Files).size(), 1);

    // A backup folder that does not exist.
    rec.clear();
    // With AutoDir pointing at a missing folder, only the missing-folder message appears. An empty
    // callback is accepted.
    ctx.settings.AutoDir = t.appDir() + "/没有这个目录";
    ExitBackup(ctx, {});
    QCOMPARE(rec.messageTexts(), QStringList{admin::msg::kExitDirMissing});
  }

  void dataClearingWindow() {
    test::TestDataModule t;
    test::addGoods(t.dm().fdCon(), "G1", "商品一");
    test::addBusBill(t.dm().fdCon(), "XS.1");
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmInitSys w(t.dm());
    w.show();
    // btnMore switches the window from its small height to its large one.
    QCOMPARE(w.height(), TfrmInitSys::kSmallHeight);
    click(&w, "btnMore");
    QCOMPARE(w.height(), TfrmInitSys::kLargeHeight);
    QTableWidget* list = w.tableList();

    // Nothing ticked: a warning after the question, nothing cleared.
    rec.answerQuestion(true);
    click(&w, "btnStart");
    QCOMPARE(rec.messageTexts().last(), QString("至少要选中一个项目。"));

    // The business-data option ticks exactly the rows whose clearableTables entry is business
    // data; the list rows follow that table's order.
    click(&w, "rbBusiness");
    const auto& tables = admin::clearableTables();
    for (int r = 0; r < list->rowCount(); ++r)
      QCOMPARE(list->item(r, 0)->checkState() == Qt::Checked, tables[size_t(r)].businessData);
    // "否" stops.
    rec.answerQuestion(false);
    click(&w, "btnStart");
    QCOMPARE(test::countRows(t.dm().fdCon(), "SELECT COUNT(*) FROM BUSBILL"), 1);
    rec.answerQuestion(true);
    click(&w, "btnStart");
    // Column 2 shows the cleared status only on the rows that were ticked. Goods are not business
    // data, so G1 survives.
    for (int r = 0; r < list->rowCount(); ++r)
      QCOMPARE(list->item(r, 2)->text(), tables[size_t(r)].businessData ? "已清除" : "");
    QCOMPARE(test::countRows(t.dm().fdCon(), "SELECT COUNT(*) FROM BUSBILL"), 0);
    QCOMPARE(goods(t.dm()), 1);
  }

  void sqlTool() {
    test::TestDataModule t;
    test::addGoods(t.dm().fdCon(), "G1", "商品一");
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmSQL w(t.dm());
    w.show();
    // Update mode is the default, and running empty SQL is refused with a message.
    QVERIFY(w.findChild<QRadioButton*>("rbUpdate")->isChecked());
    click(&w, "btnRun");
    QCOMPARE(rec.messageTexts(), QStringList{"SQL命令不能为空。"});

    w.mmSQL()->setPlainText("UPDATE ZLSPINFO SET SPNAME = '改过'");
    click(&w, "btnRun");
    QCOMPARE(rec.messageTexts().last(), QString("更新成功。"));
    w.mmSQL()->setPlainText("UPDATE NOSUCH SET X = 1");
    click(&w, "btnRun");
    QVERIFY(rec.messageTexts().last().startsWith("更新失败："));

    // In query mode the results fill the grid, with the column names as headers. A failing query
    // reports an error instead.
    click(&w, "rbQuery");
    w.mmSQL()->setPlainText("SELECT SPCODE, SPNAME FROM ZLSPINFO");
    click(&w, "btnRun");
    QAbstractItemModel* m = w.grid()->model();
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("SPNAME"));
    QCOMPARE(m->index(0, 1).data().toString(), QString("改过"));
    w.mmSQL()->setPlainText("SELECT NOSUCH FROM ZLSPINFO");
    click(&w, "btnRun");
    QVERIFY(rec.messageTexts().last().startsWith("查询失败："));
  }

  void screenLock() {
    test::TestDataModule t;
    // The operator is logged in by name, and the lock checks passwords against that operator.
    test::addOperator(t.dm().fdCon(), "001", "张三", "Secret1");
    QVERIFY(t.dm().login("张三", "Secret1"));
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    bool quit = false;
    TfrmLockSys lock([&](const QString& p) { return t.dm().verifyCurrentPassword(p); },
                     [&] { quit = true; });
    lock.show();
    // The password check is case-sensitive, so the lowercase form is refused. The lock stays shown
    // and not unlocked, and the wrong text stays selected for retyping.
    lock.edtPassword()->setText("secret1");
    click(&lock, "btnUnlock");
    QCOMPARE(rec.messageTexts().last(), QString("当前用户密码错误，不能解锁，请输入正确的密码！"));
    QVERIFY(!lock.FIfLocal());
    QVERIFY(lock.isVisible());
    QCOMPARE(lock.edtPassword()->selectedText(), QString("secret1"));
    // Closing is refused while locked.
    lock.close();
    QVERIFY(lock.isVisible());
    QCOMPARE(rec.messageTexts().last(), QString("请输入正确的密码解锁。"));
    QTest::keyClick(&lock, Qt::Key_Escape);
    QVERIFY(lock.isVisible());
    // "退出系统" answered "否" stays locked.
    rec.answerQuestion(false);
    click(&lock, "btnQuit");
    QVERIFY(lock.isVisible() && !quit);

    // The correct password unlocks: the dialog is accepted and hidden.
    lock.edtPassword()->setText("Secret1");
    click(&lock, "btnUnlock");
    QVERIFY(lock.FIfLocal());
    QVERIFY(!lock.isVisible());
    QCOMPARE(lock.result(), int(QDialog::Accepted));
  }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
