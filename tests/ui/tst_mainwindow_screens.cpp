#include <QAction>
#include <QDir>
#include <QFontInfo>
#include <QTabWidget>
#include <QtTest>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/CloseDialog.h"
#include "app/HomePage.h"
#include "app/StartTip.h"
#include "ui/MainWindowFixture.h"

using namespace qm;
using namespace qm::ui;

namespace {

QString screenshotDir() {
  const QString base = qEnvironmentVariable("QUILLMAR_BINARY_DIR", QDir::tempPath());
  const QString dir = base + "/screenshots";
  QDir().mkpath(dir);
  return dir;
}

// The picture holds more than one colour (something was drawn).
bool drawn(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

// Pictures of the main window with the home page, one per tab page, and of
// its small windows, saved under the build folder for people to look at.
class TestMainWindowScreens : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    const AppSetupResult setup = setupApplication(*qApp);
    QVERIFY2(!setup.fontFamily.isEmpty(), "no Simplified Chinese font installed");
  }

  void mainWindowWithHomePage() {
    MainContext ctx = test::plainContext();
    ctx.companyName = "青禾商贸有限公司";
    ctx.curDbName = "演示账套";
    TfrmMain main(ctx);
    main.resize(1280, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The window's font is the Chinese face, so no boxes for the texts.
    QCOMPARE(QFontInfo(main.homePage()->font()).family(), QApplication::font().family());
    QTabWidget* tabs = main.homePage()->tabs();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      // Let the layouts of the newly shown page settle, as they would on
      // screen before the first paint.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      const QImage shot = main.grab().toImage();
      QCOMPARE(shot.size(), QSize(1280, 800) * shot.devicePixelRatio());
      QVERIFY(drawn(shot));
      const QString file = screenshotDir() + QString("/main_home_%1.png").arg(i);
      QVERIFY2(shot.save(file), qPrintable(file));
    }
  }

  // With pages open the tab strip shows above them.
  void mainWindowWithPages() {
    test::Recorder rec;
    TfrmMain main(test::plainContext(), test::registryWithEverything(rec));
    main.resize(1280, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (const char* item : {"mmSpInfo", "mmSXCH", "mmViewStock"}) main.menuAction(item)->trigger();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage shot = main.grab().toImage();
    QVERIFY(drawn(shot));
    QVERIFY(shot.save(screenshotDir() + "/main_pages.png"));
  }

  void smallWindows() {
    TfrmClose close(nullptr, [](const std::function<void(qint64, qint64)>&) {});
    TfrmAbout about;
    TfrmStartTip tip;
    const std::pair<QWidget*, const char*> windows[] = {
        {&close, "exit_dialog"}, {&about, "about"}, {&tip, "start_tip"}};
    for (const auto& [w, name] : windows) {
      w->adjustSize();
      const QImage shot = w->grab().toImage();
      QVERIFY(drawn(shot));
      QVERIFY(shot.save(screenshotDir() + "/" + name + ".png"));
    }
  }
};

QTEST_MAIN(TestMainWindowScreens)
#include "tst_mainwindow_screens.moc"
