/*
 * Tests the server settings dialog TfrmNetConfig and the cloud key dialog TfrmYunConfig against a
 * SysSet.ini in a fresh temporary folder for each test. Each test seeds the file with
 * writeFirstRunValues or saveSetting, opens a dialog on that folder and drives its named child
 * controls through QTest. It then checks the messages caught by a MessageRecorder installed
 * through MessageRecorderGuard, the dialog's visibility and result, and the file's raw bytes and
 * permission bits. Each _data function supplies the rows for the slot of the same name.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include "admin/ServerConfigDialogs.h"
#include "ui/MessageRecorder.h"
#include "engine/common/AppPaths.h"
#include "engine/common/IniFile.h"
#include "engine/common/SysSet.h"

using namespace qm;
using namespace qm::ui;

// Registers MessageKind with Qt's meta-type system so it can travel in a QVariant.
Q_DECLARE_METATYPE(qm::ui::MessageKind)

namespace {

// Looks a control up by object name and ends the whole run with qFatal if it is absent, so callers
// can dereference the result without a null check, and a renamed control is reported by name.
template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) qFatal("no control %s", name);
  return c;
}

// Reads one key from the Servercfg section; the "(missing)" default lets a test tell an absent key
// from an empty value, as yunConfigSave does when a save is refused.
QString stored(const QString& appDir, const QString& key) {
  return IniFile(AppPaths(appDir).iniPath()).readString("Servercfg", key, "(missing)");
}

// Returns "(no file)" when the file cannot be opened, so a before/after comparison also holds when
// no file exists: two failed reads compare equal.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

}  // namespace

// The server and cloud settings dialogs as the operator meets them after a
// failed connection: what they propose, what they refuse, what they store.
class TestServerConfig : public QObject {
  Q_OBJECT

 private slots:
  // Rows: with no file the dialog proposes values of its own; a first-run file proposes SYSDBA;
  // stored values win; a stored DefaultDBPassword of 777 replaces the 586 shown otherwise.
  void netConfigShowsTheStoredOrProposedValues_data() {
    QTest::addColumn<QString>("file");        // none, first run, stored, other default password
    QTest::addColumn<QStringList>("fields");  // edtIP, edtPort, edtName, edtPwd
    QTest::newRow("no SysSet.ini") << "none" << QStringList{"127.0.0.1", "9296", "sa", "586"};
    QTest::newRow("first-run file")
        << "first run" << QStringList{"127.0.0.1", "9296", "SYSDBA", "586"};
    QTest::newRow("stored values") << "stored" << QStringList{"db.lan", "3050", "ADMIN", "秘 密"};
    QTest::newRow("another default password")
        << "other default" << QStringList{"127.0.0.1", "9296", "sa", "777"};
  }

  // The stored password is written Base64-encoded and must appear decoded in edtPwd; the inner
  // blank in "秘 密" checks that the value survives the round trip unchanged.
  void netConfigShowsTheStoredOrProposedValues() {
    QFETCH(QString, file);
    QFETCH(QStringList, fields);
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    if (file == "first run") QVERIFY(writeFirstRunValues(app));
    if (file == "stored") {
      QVERIFY(saveSetting(app, "ServerIP", "db.lan"));
      QVERIFY(saveSetting(app, "ServerPort", "3050"));
      QVERIFY(saveSetting(app, "LoginNetName", "ADMIN"));
      QVERIFY(saveSetting(app, "PWD", EncodeBase64Text("秘 密")));
    }
    if (file == "other default") QVERIFY(saveSetting(app, "DefaultDBPassword", "777"));
    // Raw bytes taken before the dialog exists, compared at the end to prove that opening the
    // dialog does not rewrite the file.
    const QByteArray before = fileBytes(AppPaths(app).iniPath());

    TfrmNetConfig dialog(app);
    QCOMPARE(dialog.windowTitle(), QString("服务器配置程序"));
    QCOMPARE((QStringList{child<QLineEdit>(dialog, "edtIP")->text(),
                          child<QLineEdit>(dialog, "edtPort")->text(),
                          child<QLineEdit>(dialog, "edtName")->text(),
                          child<QLineEdit>(dialog, "edtPwd")->text()}),
             fields);
    auto* pwd = child<QLineEdit>(dialog, "edtPwd");
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);
    // Asks the widget's own style for its password character and expects '*'.
    QCOMPARE(pwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pwd),
             int('*'));
    QVERIFY(child<QRadioButton>(dialog, "btnLan")->isChecked());
    QCOMPARE(child<QRadioButton>(dialog, "btnLan")->text(), QString("局域网服务器"));
    QCOMPARE(child<QPushButton>(dialog, "btnSave")->text(), QString("保存(&Y)"));
    QCOMPARE(child<QPushButton>(dialog, "btnCancel")->text(), QString("取消(&C)"));
    QCOMPARE(child<QPushButton>(dialog, "btnMore")->text(), QString("更多(&M)..."));
    // Opening writes nothing.
    QCOMPARE(fileBytes(AppPaths(app).iniPath()), before);
  }

  // Rows: blank-only fields count as empty; surrounding blanks are trimmed before saving; an empty
  // password is accepted. An empty focus column means the save succeeded.
  void netConfigSaveRules_data() {
    QTest::addColumn<QStringList>("typed");  // edtIP, edtPort, edtName, edtPwd
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");  // empty when the dialog closed
    // Kinds are carried as int because the kind column is declared as int.
    const int warning = int(MessageKind::Warning), info = int(MessageKind::Info);
    QTest::newRow("no server") << QStringList{"   ", "3050", "SYSDBA", "x"} << warning
                               << "服务器名或IP地址不能为空。"
                               << "系统警告"
                               << "edtIP";
    QTest::newRow("no port") << QStringList{"10.0.0.2", "", "SYSDBA", "x"} << warning
                             << "请输入服务器端口号。"
                             << "系统警告"
                             << "edtPort";
    QTest::newRow("no user") << QStringList{"10.0.0.2", "3050", "  ", "x"} << warning
                             << "数据库用户名不能为空。默认为：SYSDBA"
                             << "系统警告"
                             << "edtName";
    QTest::newRow("all given") << QStringList{" 10.0.0.2 ", "3050", " SYSDBA ", " 秘密 "} << info
                               << "服务器配置信息保存成功，请重新启动本软件。"
                               << "友情提示"
                               << "";
    QTest::newRow("empty password") << QStringList{"srv", "9291", "SYSDBA", ""} << info
                                    << "服务器配置信息保存成功，请重新启动本软件。"
                                    << "友情提示"
                                    << "";
  }

  void netConfigSaveRules() {
    QFETCH(QStringList, typed);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    QVERIFY(writeFirstRunValues(app));
    const QByteArray before = fileBytes(AppPaths(app).iniPath());
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);

    TfrmNetConfig dialog(app);
    dialog.show();
    const char* names[] = {"edtIP", "edtPort", "edtName", "edtPwd"};
    // Fields are filled in the order of the names array, which matches the order of the typed
    // column.
    for (int i = 0; i < 4; ++i) child<QLineEdit>(dialog, names[i])->setText(typed[i]);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);

    // Every click on Save must produce exactly one message, whether it refuses or confirms.
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(int(rec.messages()[0].kind), kind);
    QCOMPARE(rec.messages()[0].text, message);
    QCOMPARE(rec.messages()[0].title, title);
    if (!focus.isEmpty()) {
      QVERIFY(dialog.isVisible());
      QCOMPARE(dialog.focusWidget()->objectName(), focus);
      QCOMPARE(fileBytes(AppPaths(app).iniPath()), before);
      // A refused field other than edtIP must leave the dialog expanded; collapsed, the dialog
      // hides edtPort (see netConfigMoreTogglesTheHeight).
      if (focus != "edtIP") QVERIFY(dialog.isExpanded());  // the field can be seen
      return;
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored(app, "ServerIP"), typed[0].trimmed());
    QCOMPARE(stored(app, "ServerPort"), typed[1].trimmed());
    QCOMPARE(stored(app, "LoginNetName"), typed[2].trimmed());
    // The password in its Base64 form, used decoded by the next start…
    QCOMPARE(stored(app, "PWD"), EncodeBase64Text(typed[3].trimmed()));
    QCOMPARE(loadSettings(app).serverPassword(), typed[3].trimmed());
    // The plain password must not appear in the file's bytes; an empty password is exempt because
    // an empty byte array is contained in any file.
    QVERIFY(!fileBytes(AppPaths(app).iniPath()).contains(typed[3].trimmed().toUtf8()) ||
            typed[3].trimmed().isEmpty());
    // …shown decoded by the next dialog…
    TfrmNetConfig again(app);
    QCOMPARE(child<QLineEdit>(again, "edtPwd")->text(), typed[3].trimmed());
    // …and readable by the file's owner only.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(AppPaths(app).iniPath()).constData(), &st), 0);
    // Masks the permission bits; 0600 means read and write for the owner and nothing for group or
    // others.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
  }

  void netConfigWriteErrorIsShown() {
    QTemporaryDir dir;
    // The program folder lies inside a folder that does not exist, so writing SysSet.ini fails;
    // the error must name the file and the dialog must stay open.
    const QString app = dir.filePath("no-such-folder/");  // the file cannot be written
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmNetConfig dialog(app);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QCOMPARE(rec.messages()[0].title, QString("错误提示"));
    QVERIFY2(rec.messages()[0].text.contains("SysSet.ini"), qPrintable(rec.messages()[0].text));
    QVERIFY(dialog.isVisible());
  }

  // The four keys are written together: a value the file cannot hold (a line
  // break in the user name) leaves the file as it was, not half saved.
  void netConfigSavesAllOrNothing() {
    // A line break in the user name must make the whole save fail: one Error message, unchanged
    // bytes, and ServerIP still at the first-run 127.0.0.1.
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    QVERIFY(writeFirstRunValues(app));
    const QByteArray before = fileBytes(AppPaths(app).iniPath());
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmNetConfig dialog(app);
    dialog.show();
    child<QLineEdit>(dialog, "edtIP")->setText("10.1.2.3");
    child<QLineEdit>(dialog, "edtPort")->setText("3050");
    child<QLineEdit>(dialog, "edtName")->setText("sa\nx");
    QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(rec.messages().size(), size_t(1));
    QCOMPARE(rec.messages()[0].kind, MessageKind::Error);
    QVERIFY(dialog.isVisible());
    QCOMPARE(fileBytes(AppPaths(app).iniPath()), before);
    QCOMPARE(stored(app, "ServerIP"), QString("127.0.0.1"));
  }

  // No file is seeded here, so the check is that cancelling does not create SysSet.ini at all.
  void netConfigCancelWritesNothing() {
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmNetConfig dialog(app);
    dialog.show();
    child<QLineEdit>(dialog, "edtIP")->setText("10.9.9.9");
    QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(rec.messages().empty());
    QVERIFY(!QFileInfo::exists(AppPaths(app).iniPath()));
  }

  // The dialog opens collapsed at height 285 with edtPort hidden; btnMore toggles to 446 and back
  // on a second click.
  void netConfigMoreTogglesTheHeight() {
    QTemporaryDir dir;
    TfrmNetConfig dialog(AppPaths(dir.path()).appDir());
    dialog.show();
    auto* more = child<QPushButton>(dialog, "btnMore");
    auto* port = child<QLineEdit>(dialog, "edtPort");
    QCOMPARE(dialog.height(), 285);
    QVERIFY(!port->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(dialog.height(), 446);
    QVERIFY(port->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(dialog.height(), 285);
    QVERIFY(!port->isVisible());
  }

  // Rows: letters and signs are dropped, so "9a2-9 1.x" leaves 9291; full-width digits are refused
  // entirely; input stops at five characters, so "1234567" keeps 12345.
  void netConfigPortTakesDigitsOnly_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "3050"
                            << "3050";
    QTest::newRow("letters and signs") << "9a2-9 1.x"
                                       << "9291";
    QTest::newRow("full-width digits") << "９２９１"
                                       << "";
    QTest::newRow("at most five") << "1234567"
                                  << "12345";
  }

  // The dialog is expanded first so that edtPort is visible while keys are sent to it.
  void netConfigPortTakesDigitsOnly() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QTemporaryDir dir;
    TfrmNetConfig dialog(AppPaths(dir.path()).appDir());
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "btnMore"), Qt::LeftButton);
    auto* port = child<QLineEdit>(dialog, "edtPort");
    port->clear();
    // Key by key as typed (keyClicks takes Latin-1 only).
    for (const QChar c : keys)
      QTest::sendKeyEvent(QTest::Click, port, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(port->text(), text);
  }

  // UKEY is shown in Memo1 exactly as stored, with no decoding.
  void yunConfigShowsTheStoredKey() {
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    QVERIFY(saveSetting(app, "UKEY", "QUJDREVG"));
    TfrmYunConfig dialog(app);
    QCOMPARE(dialog.windowTitle(), QString("云端服务器配置"));
    QCOMPARE(child<QPlainTextEdit>(dialog, "Memo1")->toPlainText(), QString("QUJDREVG"));
    QCOMPARE(child<QPushButton>(dialog, "btnSave")->text(), QString("保存配置"));
  }

  // Rows: text of blanks and line breaks counts as empty; the lines are joined with their breaks
  // removed and the ends trimmed, while inner blanks stay, so "  QUJD\n  REVG\n" is stored as
  // "QUJD  REVG".
  void yunConfigSave_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");  // "(missing)" when nothing was written
    const QString saved = "服务器配置信息保存成功，请重新启动本软件。";
    QTest::newRow("empty") << ""
                           << "请输入密匙。"
                           << "(missing)";
    QTest::newRow("only blanks and breaks") << "  \n \r\n "
                                            << "请输入密匙。"
                                            << "(missing)";
    QTest::newRow("one line") << "  QUJDREVG  " << saved << "QUJDREVG";
    QTest::newRow("pasted over lines") << "QUJD\nREVG\r\nSElK\n" << saved << "QUJDREVGSElK";
    QTest::newRow("indented lines keep their blanks") << "  QUJD\n  REVG\n"
                                                      << saved << "QUJD  REVG";
  }

  // Both the refusal and the success message are Info; the dialog stays visible only when nothing
  // was stored.
  void yunConfigSave() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    const QString app = AppPaths(dir.path()).appDir();
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    TfrmYunConfig dialog(app);
    dialog.show();
    child<QPlainTextEdit>(dialog, "Memo1")->setPlainText(typed);
    QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
    QCOMPARE(rec.messageTexts(), QStringList{message});
    QCOMPARE(rec.messages()[0].kind, MessageKind::Info);
    QCOMPARE(::stored(app, "UKEY"), stored);
    QCOMPARE(dialog.isVisible(), stored == "(missing)");
    if (stored != "(missing)") {
      // One line in the file, shown as such next time.
      const QByteArray line = QByteArray("UKEY=") + stored.toUtf8();
      // Line endings are normalised and the file split into lines, so the check demands an exact
      // "UKEY=..." line, showing that the key was written on a single line.
      QVERIFY(fileBytes(AppPaths(app).iniPath()).replace("\r\n", "\n").split('\n').contains(line));
      TfrmYunConfig again(app);
      QCOMPARE(child<QPlainTextEdit>(again, "Memo1")->toPlainText(), stored);
    }
  }
};

// Generates main(), which creates the application object and runs the private slots in declaration
// order; the .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestServerConfig)
#include "tst_serverconfig.moc"
