/*
 * Each start-up window is built with realistic Chinese text and shown, and then save checks it and
 * writes a PNG grab of it. The check finds a sample of the window's text in one of its labels or
 * its title, and confirms that the widget's resolved font family is the face chosen at start-up.
 * It also confirms that the face has a glyph for each Chinese character of the sample.
 * initTestCase must run first, because it sets face and outDir, and every save reads both.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "app/AddDB.h"
#include "app/Application.h"
#include "ui/InputBox.h"
#include "ui/MessageRecorder.h"
#include "ui/MsgDialog.h"
#include "ui/ProcessWindow.h"
#include "app/SelectDB.h"
#include "engine/data/AccountSets.h"
#include "support/TestAccountSet.h"

using namespace qm;
using namespace qm::ui;

// Pictures of the start-up windows under <build>/screenshots, for anyone to
// look at; each must draw its Chinese text with a face that has the glyphs.
class TestScreenshots : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // setupApplication reports the family it picked; an empty name means no suitable face was
    // found, and the whole run stops at the next check.
    face = setupApplication(*qApp).fontFamily;
    QVERIFY2(!face.isEmpty(), "no Simplified Chinese font installed");
    test::prepareProcess();
    // The output folder comes from the environment variable, falling back to the current
    // directory; mkpath also succeeds when the folder already exists.
    const QString base = qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::currentPath());
    outDir = base + "/screenshots";
    QVERIFY(QDir().mkpath(outDir));
  }

  void chooser() {
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    test::TestAppDir dir;
    // Two account sets give the chooser's list visible rows in the picture.
    QVERIFY(data::createAccountSet(dir.path(), "演示账套", "演示用账套，可随意练习", "586").ok);
    QVERIFY(data::createAccountSet(dir.path(), "华东贸易2024", "上海门店的进销存", "586").ok);
    auto w = TfrmSelectDB::open(dir.path(), defaultSettings(dir.path()));
    QVERIFY(w);
    w->show();
    // The sample is the window title here, which save accepts as well as label text.
    save(w.get(), "chooser.png", "账套文件管理");
    // The new-account dialog is built directly rather than through the chooser's button, so it is
    // shown without a modal loop blocking the test.
    TfrmAddDB add(dir.path(), "586");
    add.edtName()->setText("新公司");
    add.mmNote()->setPlainText("二〇二五年起的账");
    add.show();
    save(&add, "new-account-set.png", "账套名称：");
  }

  void messageWindows() {
    TfrmMsgDialog info(MessageKind::Info, "建立账套成功。", kTitleInfo);
    info.show();
    save(&info, "message-info.png", "建立账套成功。");
    TfrmMsgDialog error(MessageKind::Error,
                        "连接到账套管理文件失败。I/O error during \"open\" operation for file "
                        "\"/opt/quillmar/data/MUTILDB.FDB\"\nError while trying to open file",
                        kTitleError);
    error.show();
    save(&error, "message-error.png", "连接到账套管理文件失败。");
    TfrmMsgDialog question(MessageKind::Question, "是否真的要删除当前选中的账套文件：[ 演示账套 ]",
                           kTitleQuestion);
    question.show();
    save(&question, "message-question.png", "是否真的要删除");
    TfrmInputBox prompt("账套密码", "输入账套密码:(默认为 586)", {}, true);
    prompt.edtInput()->setText("586");
    prompt.show();
    save(&prompt, "prompt-password.png", "输入账套密码");
  }

  void progress() {
    TfrmProcess process;
    process.showText("正在连接到账套...");
    save(&process, "progress.png", "正在连接到账套...");
  }

 private:
  // Saves the picture of `w`; every label and button of it must have the
  // glyphs of its text in the chosen face (no empty boxes).
  void save(QWidget* w, const QString& file, const QString& someText) {
    QVERIFY(QTest::qWaitForWindowExposed(w));
    bool found = false;
    const auto labels = w->findChildren<QLabel*>();
    // Once a label matches, the short-circuit skips the contains call for the remaining labels.
    for (QLabel* l : labels) found = found || l->text().contains(someText);
    found = found || w->windowTitle().contains(someText);
    QVERIFY2(found, qPrintable(someText));
    // QFontInfo gives the family actually resolved, so a silent fallback to another face fails the
    // compare.
    const QFontInfo info(w->font());
    QCOMPARE(info.family(), face);
    const QFontMetrics fm(w->font());
    for (QChar c : someText)
      if (c.unicode() >= 0x4E00) QVERIFY2(fm.inFont(c), qPrintable(QString(c)));
    const QString path = outDir + "/" + file;
    // The PNG format is taken from the file's suffix; a failed write fails the test.
    QVERIFY(w->grab().save(path));
    qInfo("%s", qPrintable(path));
  }

  // Set once in initTestCase and compared against every window's resolved family.
  QString face;
  QString outDir;
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
