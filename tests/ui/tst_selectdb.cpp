/*
 * Tests the account-set chooser and the new-account dialog against the catalogue of a temporary
 * program folder. init installs a MessageRecorder for each test, and every message, question and
 * password prompt goes through it. Answers queued before a click are used in order. cleanup fails
 * the test if any message was unexpected, any queued answer was left unused or a progress window
 * is still open. Helpers read names and stored passwords straight from the catalogue, apart from
 * the window. TfrmSelectDB::open runs with replaced ModeServices so that connection failures and
 * unknown modes can be tested without a server.
 */
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "app/AddDB.h"
#include "app/Application.h"
#include "ui/MessageRecorder.h"
#include "app/SelectDB.h"
#include "engine/common/PasswordHash.h"
#include "engine/common/SysSet.h"
#include "engine/data/AccountSets.h"
#include "engine/data/Connect.h"
#include "engine/data/DatabaseFiles.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::ui;

// Lets these enums be QFETCH data columns.
Q_DECLARE_METATYPE(qm::ConnectionMode)
Q_DECLARE_METATYPE(qm::ui::MessageKind)

namespace {

// A chooser over the local catalogue of a temporary program folder.
struct Chooser {
  // The catalogue is always connected in Local mode, and only then is the session's mode
  // overwritten. This lets tests show mode-dependent buttons over the local file. Settings with an
  // empty default password are replaced by the defaults as a whole.
  explicit Chooser(const test::TestAppDir& dir, Settings s = {},
                   ConnectionMode mode = ConnectionMode::Local) {
    if (s.DefaultDBPassword.isEmpty()) s = defaultSettings(dir.path());
    data::CatalogueSession session = data::connectCatalogue(dir.path(), s, ConnectionMode::Local);
    session.mode = mode;
    window = std::make_unique<TfrmSelectDB>(dir.path(), s, std::move(session));
  }
  TfrmSelectDB* operator->() { return window.get(); }
  std::unique_ptr<TfrmSelectDB> window;
};

// QVERIFY2 inside this helper returns from the helper only. The failure is still recorded, but the
// calling test goes on to its next check.
void create(const test::TestAppDir& dir, const QString& name, const QString& note = {}) {
  const data::AccountSetResult r = data::createAccountSet(dir.path(), name, note, "586");
  QVERIFY2(r.ok, qPrintable(r.message));
}

// Reads the catalogue through listAccountSets, so it shows what was stored rather than what the
// window's model holds.
QStringList catalogueNames(const test::TestAppDir& dir) {
  QStringList names;
  auto conn = dir.openCatalogue();
  for (const data::AccountSetRow& r : data::listAccountSets(*conn)) names << r.name;
  return names;
}

// Returns the stored DBPWD value of the named account set, or an empty string when no row matches.
QString storedPassword(const test::TestAppDir& dir, const QString& name) {
  auto conn = dir.openCatalogue();
  return db::inTransaction(*conn, [&](db::Transaction& tx) {
    auto st = tx.prepare("SELECT DBPWD FROM MUTILDBTABLE WHERE DBNAME = ?");
    st.bind(0, name).execute();
    return st.next() ? st.text(0) : QString();
  });
}

// Any action other than the first three maps to the password button.
QPushButton* buttonFor(TfrmSelectDB& w, const QString& action) {
  if (action == "enter") return w.btnLogin();
  if (action == "new") return w.btnNew();
  if (action == "delete") return w.btnDelete();
  return w.btnPassword();
}

}  // namespace

class TestSelectDB : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    setupApplication(*qApp);
    test::prepareProcess();
  }

  // Runs before every test and every data row, so each row starts with an empty recorder and a
  // fresh guard.
  void init() {
    rec.clear();
    guard = std::make_unique<MessageRecorderGuard>(rec);
  }

  // The guard is reset after the checks, so messages raised by objects destroyed within the test
  // are still recorded.
  void cleanup() {
    QVERIFY2(rec.unexpected().isEmpty(), qPrintable(rec.unexpected().join("; ")));
    QCOMPARE(rec.pendingAnswers(), 0);
    QCOMPARE(rec.progressDepth(), 0);
    guard.reset();
  }

  void listShowsTheCatalogue() {
    test::TestAppDir dir;
    create(dir, "甲公司", "第一家");
    create(dir, "乙公司", "第二家");
    Chooser w(dir);
    QCOMPARE(w->windowTitle(), QString("账套文件管理"));
    QCOMPARE(w->names(), (QStringList{"甲公司", "乙公司"}));
    QTableView* grid = w->grid();
    const QHeaderView* header = grid->horizontalHeader();
    QVERIFY(grid->isColumnHidden(TfrmSelectDB::ColId));
    QVERIFY(grid->isColumnHidden(TfrmSelectDB::ColPassword));
    QCOMPARE(w->model()->headerData(TfrmSelectDB::ColName, Qt::Horizontal).toString(),
             QString("账套名称"));
    QCOMPARE(w->model()->headerData(TfrmSelectDB::ColDate, Qt::Horizontal).toString(),
             QString("建立时间"));
    QCOMPARE(w->model()->headerData(TfrmSelectDB::ColNote, Qt::Horizontal).toString(),
             QString("账套说明"));
    // The three visible columns have fixed widths of 100, 110 and 230.
    QCOMPARE(header->sectionSize(TfrmSelectDB::ColName), 100);
    QCOMPARE(header->sectionSize(TfrmSelectDB::ColDate), 110);
    QCOMPARE(header->sectionSize(TfrmSelectDB::ColNote), 230);
    QCOMPARE(w->model()->item(0, TfrmSelectDB::ColDate)->text(),
             QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(w->model()->item(1, TfrmSelectDB::ColNote)->text(), QString("第二家"));
    // The password is never in the window.
    QCOMPARE(w->model()->item(0, TfrmSelectDB::ColPassword)->text(), QString());
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(w->btnLogin()->isDefault());
    QVERIFY(rec.messages().empty());
  }

  void emptyCatalogue_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("enter") << "enter" << MessageKind::Error << "当前没有账套信息，不能进入系统。"
                           << "错误提示";
    QTest::newRow("delete") << "delete" << MessageKind::Warning << "当前没有账套信息。"
                            << "系统警告";
    QTest::newRow("password") << "password" << MessageKind::Warning << "当前没有账套信息。"
                              << "系统警告";
  }

  // With no account sets, each button shows exactly one message and no prompt. The window stays
  // open and nothing is chosen for login.
  void emptyCatalogue() {
    QFETCH(QString, action);
    QFETCH(MessageKind, kind);
    QFETCH(QString, text);
    QFETCH(QString, title);
    test::TestAppDir dir;
    Chooser w(dir);
    w->show();
    QTest::mouseClick(buttonFor(*w.window, action), Qt::LeftButton);
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(rec.messages()[0].kind, kind);
    QCOMPARE(rec.messages()[0].text, text);
    QCOMPARE(rec.messages()[0].title, title);
    QVERIFY(rec.prompts().empty());
    QVERIFY(!w->CanLogin());
    QVERIFY(w->isVisible());
  }

  void newAccountSetThroughTheDialog() {
    test::TestAppDir dir;
    Chooser w(dir);
    w->show();
    bool opened = false;
    // The slot runs when the chooser reports the dialog. The singleShot defers the OK click to the
    // next event-loop pass, which the dialog's own modal loop provides.
    connect(w.window.get(), &TfrmSelectDB::addDialogOpened, this, [&](QDialog* d) {
      opened = true;
      auto* add = qobject_cast<TfrmAddDB*>(d);
      QVERIFY(add);
      QCOMPARE(add->windowTitle(), QString("新建账套"));
      QCOMPARE(add->btnOK()->text(), QString("确定(&Y)"));
      QCOMPARE(add->btnCancel()->text(), QString("取消(&C)"));
      // Blanks around the name and the note are trimmed before they are stored, as the checks
      // below on names() and the note column show.
      add->edtName()->setText(" 甲公司 ");
      add->mmNote()->setPlainText("  试用的账套 ");
      QTimer::singleShot(0, add, [add] { QTest::mouseClick(add->btnOK(), Qt::LeftButton); });
    });
    QTest::mouseClick(w->btnNew(), Qt::LeftButton);
    QVERIFY(opened);
    QCOMPARE(rec.messageTexts(), QStringList{"建立账套成功。"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Info);
    QCOMPARE(w->names(), QStringList{"甲公司"});
    QCOMPARE(w->model()->item(0, TfrmSelectDB::ColNote)->text(), QString("试用的账套"));
    QVERIFY(QFileInfo::exists(dir.accountSetPath("甲公司")));
  }

  // A refused name keeps the dialog open with the name selected; the
  // catalogue keeps its one row.
  void refusedNames_data() {
    // Refusals are checked after trimming and without regard to case. "   " counts as empty, and "
    // 甲公司 " counts as a duplicate.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString exists = "该账套文件已存在，请重新输入。";
    const QString builtIn = "该名称为系统内置账套，不能使用这个名称，请重新输入。";
    QTest::newRow("empty") << "   "
                           << "请输入账套名称，请使用数字或字母。";
    QTest::newRow("duplicate") << "甲公司" << exists;
    QTest::newRow("duplicate with blanks") << "  甲公司 " << exists;
    QTest::newRow("template lower case") << "qmsale.fdb" << builtIn;
    QTest::newRow("template upper case") << "QMSALE.FDB" << builtIn;
    QTest::newRow("template mixed case") << "QmSale.Fdb" << builtIn;
    // The template's and the catalogue's own names, whatever their case.
    QTest::newRow("template without extension") << "qmSale" << builtIn;
    QTest::newRow("catalogue") << "Mutildb" << builtIn;
    // A colon would split the connection string.
    QTest::newRow("colon") << "总店:2024" << "账套名称不能包含“:”，请重新输入。";
  }

  void refusedNames() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    test::TestAppDir dir;
    create(dir, "甲公司");
    TfrmAddDB add(dir.path(), "586");
    add.show();
    // Makes the dialog active, so the focus checks below see a real focus widget.
    QApplication::setActiveWindow(&add);
    add.edtName()->setText(name);
    QTest::mouseClick(add.btnOK(), Qt::LeftButton);
    QCOMPARE(rec.messageTexts(), QStringList{message});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Warning);
    QCOMPARE(rec.messages()[0].title, QString("系统警告"));
    QVERIFY(add.isVisible());
    QVERIFY(!add.created());
    // After a refusal, focus returns to the name field with its whole text selected. That text is
    // the untrimmed input, for example "  甲公司 ".
    QCOMPARE(add.focusWidget(), add.edtName());
    QCOMPARE(add.edtName()->selectedText(), name);
    QCOMPARE(catalogueNames(dir), QStringList{"甲公司"});
  }

  // Return in the name field moves focus to the note and does not submit the dialog.
  void enterMovesThroughTheNewDialog() {
    test::TestAppDir dir;
    TfrmAddDB add(dir.path(), "586");
    add.show();
    QApplication::setActiveWindow(&add);
    add.edtName()->setFocus();
    QTest::keyClick(add.edtName(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), add.mmNote());
    QVERIFY(rec.messages().empty());  // Enter did not press "确定"
  }

  void deleteAsksThenChecksThePassword_data() {
    QTest::addColumn<QString>("defaultPassword");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");  // "<cancel>": the prompt is cancelled
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    const QStringList wrong{"您提供的账套密码不正确，不能删除。"};
    // A cancelled prompt gets the same message as a wrong password, and blanks around a typed
    // password are trimmed. The last two rows create 甲公司 with 777, so only 777 deletes it and the
    // usual 586 is refused.
    QTest::newRow("no") << "586" << false << "" << QStringList() << false;
    QTest::newRow("wrong password") << "586" << true << "123" << wrong << false;
    QTest::newRow("cancelled prompt") << "586" << true << "<cancel>" << wrong << false;
    QTest::newRow("right password") << "586" << true << "586" << QStringList() << true;
    QTest::newRow("right with blanks") << "586" << true << " 586 " << QStringList() << true;
    QTest::newRow("other default") << "777" << true << "777" << QStringList() << true;
    QTest::newRow("other default, old typed") << "777" << true << "586" << wrong << false;
  }

  void deleteAsksThenChecksThePassword() {
    QFETCH(QString, defaultPassword);
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    test::TestAppDir dir;
    Settings s = defaultSettings(dir.path());
    s.DefaultDBPassword = defaultPassword;
    // Only 甲公司 uses the row's password; 乙公司 goes through create with 586 and stays as a second
    // row.
    QVERIFY(data::createAccountSet(dir.path(), "甲公司", {}, defaultPassword).ok);
    create(dir, "乙公司");
    Chooser w(dir, s);
    w->show();
    w->selectRow(0);
    // The answers are queued before the click. In the "no" row no prompt answer is queued, and
    // cleanup's zero pending answers shows that none was asked for.
    rec.answerQuestion(confirm);
    if (confirm) typed == "<cancel>" ? rec.cancelPrompt() : rec.answerPrompt(typed);
    QTest::mouseClick(w->btnDelete(), Qt::LeftButton);

    QCOMPARE(rec.messages()[0].kind, MessageKind::Question);
    QCOMPARE(rec.messages()[0].text, QString("是否真的要删除当前选中的账套文件：[ 甲公司 ]"));
    QCOMPARE(rec.messages()[0].title, QString("系统询问"));
    // Every message after the question is one of the expected warnings.
    QCOMPARE(rec.messageTexts().mid(1), messages);
    for (size_t i = 1; i < rec.messages().size(); ++i)
      QCOMPARE(rec.messages()[i].kind, MessageKind::Warning);
    if (confirm) {
      QCOMPARE(rec.prompts().size(), size_t(1));
      QCOMPARE(rec.prompts()[0].title, QString("账套密码"));
      QCOMPARE(rec.prompts()[0].prompt, "输入账套密码:(默认为 " + defaultPassword + ")");
      QVERIFY(rec.prompts()[0].secret);
    } else {
      QVERIFY(rec.prompts().empty());
    }
    const QStringList remaining = deleted ? QStringList{"乙公司"} : QStringList{"甲公司", "乙公司"};
    QCOMPARE(w->names(), remaining);
    QCOMPARE(catalogueNames(dir), remaining);
    QCOMPARE(QFileInfo::exists(dir.accountSetPath("甲公司")), !deleted);
  }

  // The catalogue row survives while its file is missing. Both buttons report an error and leave
  // the row in place.
  void deleteOfAMissingFileSaysSo() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    QVERIFY(QFile::remove(dir.accountSetPath("甲公司")));
    Chooser w(dir);
    QTest::mouseClick(w->btnDelete(), Qt::LeftButton);
    QTest::mouseClick(w->btnPassword(), Qt::LeftButton);
    QCOMPARE(rec.messageTexts(),
             (QStringList{"当前选中的账套文件不存在，删除失败。", "当前选中的账套文件不存在。"}));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(rec.messages()[1].kind, MessageKind::Error);
    QCOMPARE(catalogueNames(dir), QStringList{"甲公司"});
  }

  void changePassword_data() {
    QTest::addColumn<QStringList>("answers");  // old, new, new again
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::newRow("mismatch") << QStringList{"586", "abc", "abd"} << MessageKind::Warning
                              << "两次输入的新密码不一样，请重新输入。" << false;
    QTest::newRow("wrong old") << QStringList{"123", "abc", "abc"} << MessageKind::Warning
                               << "输入的账套旧密码不正确，请重试。" << false;
    QTest::newRow("changed") << QStringList{"586", "abc", " abc "} << MessageKind::Info
                             << "该账套的新密码修改成功，请记住新密码。" << true;
  }

  void changePassword() {
    QFETCH(QStringList, answers);
    QFETCH(MessageKind, kind);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    test::TestAppDir dir;
    create(dir, "甲公司");
    const QString before = storedPassword(dir, "甲公司");
    Chooser w(dir);
    // All three prompts are asked in every row, including the wrong-old-password row, so the old
    // password is checked only after the new one has been entered twice.
    for (const QString& a : answers) rec.answerPrompt(a);
    QTest::mouseClick(w->btnPassword(), Qt::LeftButton);

    QCOMPARE(rec.prompts().size(), size_t(3));
    QCOMPARE(rec.prompts()[0].prompt, QString("请输入旧密码：(默认为 586)"));
    QCOMPARE(rec.prompts()[1].prompt, QString("请输入新密码："));
    QCOMPARE(rec.prompts()[2].prompt, QString("请再次输入新密码："));
    for (const RecordedPrompt& p : rec.prompts()) {
      QCOMPARE(p.title, QString("账套密码"));
      QVERIFY(p.secret);
    }
    QCOMPARE(rec.messageTexts(), QStringList{message});
    QCOMPARE(rec.messages()[0].kind, kind);
    // The stored value changes only when the change succeeds; in the "changed" row " abc " matches
    // "abc" after trimming.
    QCOMPARE(storedPassword(dir, "甲公司") != before, changed);
    QVERIFY(!storedPassword(dir, "甲公司").contains("abc"));  // never stored as typed

    // The password that deletes is the new one after a change, else "586".
    rec.clear();
    // answerQuestion returns the recorder, so a prompt answer can be chained. After a change, 586
    // is refused and "abc" deletes the set; without a change it is the other way round.
    rec.answerQuestion(true).answerPrompt(changed ? "586" : "abc");
    QTest::mouseClick(w->btnDelete(), Qt::LeftButton);
    QCOMPARE(rec.messageTexts().last(), QString("您提供的账套密码不正确，不能删除。"));
    rec.clear();
    rec.answerQuestion(true).answerPrompt(changed ? "abc" : "586");
    QTest::mouseClick(w->btnDelete(), Qt::LeftButton);
    // A single message, the question, means no warning followed, and the catalogue is empty
    // afterwards.
    QCOMPARE(rec.messageTexts().size(), 1);  // the question only
    QCOMPARE(catalogueNames(dir), QStringList());
  }

  void doubleClickEntersTheAccountSet() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    create(dir, "乙公司");
    Chooser w(dir);
    w->show();
    QTableView* grid = w->grid();
    const QRect cell = grid->visualRect(w->model()->index(1, TfrmSelectDB::ColNote));
    // A double click: press, release, then the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The double-clicked row (row 1, 乙公司) becomes the choice, and the dialog closes as Accepted.
    QVERIFY(w->CanLogin());
    QCOMPARE(w->CurDBName(), QString("乙公司"));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    QVERIFY(rec.messages().empty());
  }

  void enterInTheListEnters() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    Chooser w(dir);
    w->show();
    QApplication::setActiveWindow(w.window.get());
    w->grid()->setFocus();
    // Return on the grid enters with the current row, which is the first and only one here.
    QTest::keyClick(w->grid(), Qt::Key_Return);
    QVERIFY(w->CanLogin());
    QCOMPARE(w->CurDBName(), QString("甲公司"));
  }

  void closingDoesNotEnter() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    Chooser w(dir);
    w->show();
    // Closing the chooser leaves nothing chosen for login.
    w->reject();
    QVERIFY(!w->CanLogin());
  }

  // In network and cloud mode the management buttons are hidden; entering
  // still works and keeps what the rest of the run needs.
  void managementButtonsByMode_data() {
    QTest::addColumn<ConnectionMode>("mode");
    QTest::addColumn<bool>("visible");
    QTest::newRow("local") << ConnectionMode::Local << true;
    QTest::newRow("network") << ConnectionMode::Network << false;
    QTest::newRow("cloud") << ConnectionMode::Cloud << false;
  }

  void managementButtonsByMode() {
    QFETCH(ConnectionMode, mode);
    QFETCH(bool, visible);
    test::TestAppDir dir;
    // The tenant key is the Base64 text stored in ZlCustom row 1. Row 2 gets a different key, and
    // account rows with UID 2 belong to that other tenant.
    const QString key = EncodeBase64Text("a b c 127.0.0.1 secret");
    // A catalogue as a server keeps it: the hosted form for the cloud.
    const QString hosted = dir.dataDir() + "hosted.FDB";
    data::createCatalogue(hosted, true);
    {
      auto conn = test::attach(hosted);
      db::inTransaction(*conn, [&](db::Transaction& tx) {
        tx.exec("INSERT INTO ZlCustom (iID, UKEY) VALUES (?, ?)", {std::int64_t(1), key});
        tx.exec("INSERT INTO ZlCustom (iID, UKEY) VALUES (?, ?)",
                {std::int64_t(2), EncodeBase64Text("x")});
        const std::pair<const char*, int> rows[] = {{"甲公司", 1}, {"别人的", 2}, {"乙公司", 1}};
        for (auto [name, uid] : rows)
          tx.exec(
              "INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE, UID) "
              "VALUES (?, '', CURRENT_DATE, '', ?)",
              {QString(name), std::int64_t(uid)});
      });
    }
    data::CatalogueSession session;
    session.mode = mode;
    // The blanks around the directory are dropped in the choice, as checked below.
    session.serverDataDir = " /srv/quillmar/data/ ";
    session.tenantKey = key;
    // Cloud reads the hosted catalogue; the other modes read the program folder's catalogue.
    session.conn = test::attach(mode == ConnectionMode::Cloud ? hosted : dir.catalogPath());
    // In network mode the listed rows come from the local catalogue, so the two names are created
    // there first.
    if (mode == ConnectionMode::Network) {
      create(dir, "甲公司");
      create(dir, "乙公司");
    }
    TfrmSelectDB w(dir.path(), defaultSettings(dir.path()), std::move(session));
    w.show();
    QCOMPARE(w.btnLogin()->isVisible(), true);
    QCOMPARE(w.btnNew()->isVisible(), visible);
    QCOMPARE(w.btnDelete()->isVisible(), visible);
    QCOMPARE(w.btnPassword()->isVisible(), visible);
    // Local mode only checks the buttons, because its catalogue is empty here.
    if (mode == ConnectionMode::Local) return;
    QCOMPARE(w.names(), (QStringList{"甲公司", "乙公司"}));  // the tenant's own only
    // A double click: press, release, then the double click.
    const QPoint cell = w.grid()->visualRect(w.model()->index(1, TfrmSelectDB::ColName)).center();
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(w.CanLogin());
    // Row 1 is 乙公司 in both modes. In the cloud, "别人的" belongs to UID 2 and is left out of the
    // list.
    QCOMPARE(w.choice().curDbName, QString("乙公司"));
    QCOMPARE(w.choice().mode, mode);
    QCOMPARE(w.choice().serverDataDir, QString("/srv/quillmar/data/"));
    // The tenant key is handed on unchanged with the choice.
    QCOMPARE(w.strUKEY(), key);
    QVERIFY(rec.messages().empty());
  }

  void listFailureShowsAnErrorAndAnEmptyList() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    data::CatalogueSession session;
    session.mode = ConnectionMode::Cloud;  // a local catalogue has no tenants
    session.tenantKey = "x";
    session.conn = dir.openCatalogue();
    TfrmSelectDB w(dir.path(), defaultSettings(dir.path()), std::move(session));
    // The error is raised while the window is being built, before show. It is one message: the
    // fixed prefix with the underlying error text appended.
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(rec.messages()[0].title, QString("错误提示"));
    QVERIFY(rec.messages()[0].text.startsWith("读取账套管理文件失败。"));
    QVERIFY(rec.messages()[0].text.size() > QString("读取账套管理文件失败。").size());
    QVERIFY(w.names().isEmpty());
  }

  void openConnectsWithTheProgressWindow() {
    test::TestAppDir dir;
    create(dir, "甲公司");
    // open connects to the catalogue itself and shows a single progress text while doing so.
    auto w = TfrmSelectDB::open(dir.path(), defaultSettings(dir.path()));
    QVERIFY(w);
    QCOMPARE(w->mode(), ConnectionMode::Local);
    QCOMPARE(w->names(), QStringList{"甲公司"});
    QCOMPARE(rec.progressTexts(), QStringList{"正在连接到账套..."});
    QVERIFY(rec.messages().empty());
  }

  void openRefusesAnUnknownMode() {
    test::TestAppDir dir;
    Settings s = defaultSettings(dir.path());
    // A DBType value that open maps to no mode: it warns and returns nothing without ever calling
    // openCatalogue.
    s.DBType = 327;
    int opened = 0;
    ModeServices services = ModeServices::program();
    // The generic lambda accepts whatever arguments open passes and only counts the call.
    services.openCatalogue = [&](auto&&...) -> data::CatalogueSession {
      ++opened;
      return {};
    };
    QVERIFY(!TfrmSelectDB::open(dir.path(), s, services));
    QCOMPARE(rec.messageTexts(), QStringList{"没有该软件连接类型"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Warning);
    QCOMPARE(rec.messages()[0].title, QString("系统警告"));
    QCOMPARE(opened, 0);
  }

  // A failed catalogue connection: the error text in a warning, then the
  // settings dialog of the mode; the program ends (no chooser).
  void openFailure_data() {
    QTest::addColumn<int>("dbType");
    QTest::addColumn<int>("netDialogs");
    QTest::addColumn<int>("yunDialogs");
    // Each row's DBType selects a mode in open. Local opens no settings dialog, network opens one
    // net dialog and cloud opens one yun dialog.
    QTest::newRow("local") << 326 << 0 << 0;
    QTest::newRow("network") << 929 << 1 << 0;
    QTest::newRow("cloud") << 912 << 0 << 1;
  }

  void openFailure() {
    QFETCH(int, dbType);
    QFETCH(int, netDialogs);
    QFETCH(int, yunDialogs);
    test::TestAppDir dir;
    Settings s = defaultSettings(dir.path());
    s.DBType = dbType;
    int net = 0, yun = 0;
    QString dialogAppDir;
    ModeServices services = ModeServices::program();
    services.openCatalogue = [](const QString&, const Settings&, ConnectionMode,
                                const data::ProgressText& progress) -> data::CatalogueSession {
      progress("正在连接到账套列表...");
      throw data::ConnectError("连接到远程服务器失败。Connection refused");
    };
    // Records the call and the program folder the dialog receives; the returned bool tells whether
    // the progress window was already closed.
    services.netConfig = [&](QWidget*, const QString& appDir) {
      ++net;
      dialogAppDir = appDir;
      // The progress window closed before the settings dialog opened.
      return rec.progressDepth() == 0;
    };
    services.yunConfig = [&](QWidget*, const QString& appDir) {
      ++yun;
      dialogAppDir = appDir;
      return rec.progressDepth() == 0;
    };
    QVERIFY(!TfrmSelectDB::open(dir.path(), s, services));
    QCOMPARE(rec.messageTexts(), QStringList{"连接到远程服务器失败。Connection refused"});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Warning);
    QCOMPARE(net, netDialogs);
    QCOMPARE(yun, yunDialogs);
    // The folder is compared only when a settings dialog was opened.
    if (net + yun) QCOMPARE(dialogAppDir, dir.path());
  }

  void openFailsOnAMissingCatalogue() {
    test::TestAppDir dir;
    // With the catalogue file gone, open shows the progress text, then one warning with the
    // connection-failure prefix, and returns nothing.
    QVERIFY(QFile::remove(dir.catalogPath()));
    QVERIFY(!TfrmSelectDB::open(dir.path(), defaultSettings(dir.path())));
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Warning);
    QVERIFY2(rec.messages()[0].text.startsWith("连接到账套管理文件失败。"),
             qPrintable(rec.messages()[0].text));
    QCOMPARE(rec.progressTexts(), QStringList{"正在连接到账套..."});
  }

 private:
  // Cleared in init and watched by a new guard for each test, so no recorded state carries over
  // from one test or data row to the next.
  MessageRecorder rec;
  std::unique_ptr<MessageRecorderGuard> guard;
};

QTEST_MAIN(TestSelectDB)
#include "tst_selectdb.moc"
