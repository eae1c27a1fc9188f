// quillmar-gallery: pictures of every page and dialog of the main menu, for
// people to look at (scripts/screenshots runs it under Xvfb with a window
// manager at the usual screen sizes). It starts as the program does in a
// fresh program folder (the first run makes the demo account set), logs in
// as the administrator, then chooses every menu item in turn: a page is
// pictured as it opens, with the dialog of its "查看" ("修改", "新建") command; a
// dialog is pictured and closed. Each picture is the whole screen.
//
//   quillmar-gallery --out DIR [--only mmSXCH,mmSysSet]
//
// It also lists every visible command without an icon ("no icon: …"), so
// the script can tell what still lacks one.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/HomePage.h"
#include "app/LoginFlow.h"
#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "app/PageArea.h"
#include "app/Startup.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/Tdm.h"

using namespace qm;
using namespace qm::ui;

namespace {

// Items that end the run, leave the program or only act on the other pages.
const QStringList kSkipped = {"mmOut", "N9", "mmClose", "mmHelp"};

QString outDir;
int shot = 0;

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

void reportMissingIcons(QWidget* window, const QString& picture) {
  if (!window) return;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->icon().isNull()) continue;
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
    if (qobject_cast<QTabBar*>(b->parentWidget())) continue;
    if (b->property("ownPicture").toBool()) continue;
    const QString text = b->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("...") || text == QString(QChar(0x2026))) continue;
    if (window->objectName() == QLatin1String("TfrmMsgDialog") ||
        window->objectName() == QLatin1String("TfrmInputBox"))
      continue;  // the message window's answers carry no pictures
    std::printf("no icon: %s %s \"%s\"\n", qPrintable(picture), qPrintable(b->objectName()),
                qPrintable(text));
  }
  for (QMenu* m : window->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      // Sub-menu titles are no commands.
      if (!a->isSeparator() && !a->menu() && a->icon().isNull() && !a->text().isEmpty())
        std::printf("no icon: %s menu %s \"%s\"\n", qPrintable(picture),
                    qPrintable(a->objectName()), qPrintable(a->text()));
}

void grab(const QString& name, QWidget* window) {
  const QString file =
      QStringLiteral("%1/%2-%3.png").arg(outDir).arg(++shot, 3, 10, QLatin1Char('0')).arg(name);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(file))
    std::printf("failed: %s\n", qPrintable(file));
  else
    std::printf("picture: %s\n", qPrintable(file));
  reportMissingIcons(window, QFileInfo(file).fileName());
  std::fflush(stdout);
}

// Pictures every modal window that opens while `name` runs, then closes it
// (a question it asks on closing is pictured and answered "否" as well).
class ModalWatcher : public QObject {
 public:
  explicit ModalWatcher(QString name) : name_(std::move(name)) {
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    timer_.start(200);
  }

 private:
  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      seen_ = nullptr;
      return;
    }
    if (modal != seen_) {
      seen_ = modal;
      since_.start();
      return;
    }
    if (since_.elapsed() < 900) return;
    timer_.stop();  // a nested loop of the grab must not come back here
    const QString picture = name_ + QStringLiteral("-") + modal->objectName();
    grab(picture, modal);
    // A dialog of several tab pages: each page.
    if (auto* tabs = modal->findChild<QTabWidget*>()) {
      for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle(400);
        grab(picture + QStringLiteral("-tab%1").arg(i), modal);
      }
    }
    seen_ = nullptr;
    // Closed as "X" would; a window that refuses (the screen lock) still goes.
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->done(QDialog::Rejected);
    else
      modal->close();
    timer_.start(200);
  }

  QString name_;
  QTimer timer_;
  QWidget* seen_ = nullptr;
  QElapsedTimer since_;
};

// The page's own dialog: "查看" or "修改" when there is a row, else "新建".
void pictureCommandDialog(const QString& name, QWidget* page) {
  const auto pick = [&](const char* objectName) -> QAbstractButton* {
    auto* b = page->findChild<QAbstractButton*>(QString::fromLatin1(objectName));
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
  };
  QAbstractButton* b = nullptr;
  const auto grids = page->findChildren<QTableView*>();
  const bool rows =
      !grids.isEmpty() && grids.front()->model() && grids.front()->model()->rowCount() > 0;
  if (rows) b = pick("btnView");
  if (rows && !b) b = pick("btnMod");
  if (!b) b = pick("btnAdd");
  if (!b) return;
  ModalWatcher watcher(name + QStringLiteral("-") + b->objectName());
  b->click();
  settle(400);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  setupApplication(app);
  QCommandLineParser parser;
  const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("folder"),
                                     QStringLiteral("DIR"));
  const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("menu items"),
                                      QStringLiteral("NAMES"));
  parser.addOption(outOption);
  parser.addOption(onlyOption);
  parser.process(app);
  outDir = parser.value(outOption);
  if (outDir.isEmpty() || !QDir().mkpath(outDir)) {
    std::fprintf(stderr, "usage: quillmar-gallery --out DIR [--only mmA,mmB]\n");
    return 2;
  }
  const QStringList only = parser.value(onlyOption).split(u',', Qt::SkipEmptyParts);

  QTemporaryDir programDir;
  const std::optional<StartContext> ctx = prepareRun(programDir.path());
  if (!ctx) return 1;
  AccountSetChoice choice;
  choice.curDbName = kDemoAccountSetName;
  const ModeServices services = ModeServices::program();
  std::optional<AccountSetConnections> connections =
      connectChosenAccountSet(*ctx, choice, services);
  if (!connections) return 1;
  std::unique_ptr<data::Tdm> dm =
      createDataModule(ctx->appDir, choice.mode, choice.curDbName,
                       std::move(connections->accountSet), std::move(connections->catalogue));
  if (!dm || !dm->login(QStringLiteral("admin"), QString())) {
    std::fprintf(stderr, "cannot log in to the demo account set\n");
    return 1;
  }

  TfrmMain main(mainContextOf(*dm));
  {
    ModalWatcher watcher(QStringLiteral("start"));  // the first-paint windows
    main.showMaximized();
    settle(2500);
  }
  grab(QStringLiteral("home"), &main);
  if (QTabWidget* tabs = main.homePage()->tabs()) {
    const int first = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == first) continue;
      tabs->setCurrentIndex(i);
      settle(400);
      grab(QStringLiteral("home-tab%1").arg(i), &main);
    }
    tabs->setCurrentIndex(first);
  }

  for (const data::MenuItem& item : data::mainMenu()) {
    if (item.action == data::MenuAction::Separator || item.action == data::MenuAction::SubMenu)
      continue;
    if (kSkipped.contains(item.name) || (!only.isEmpty() && !only.contains(item.name))) continue;
    QAction* action = main.menuAction(item.name);
    if (!action) continue;
    const QWidget* before = main.pageArea()->activePage();
    {
      ModalWatcher watcher(item.name);
      action->trigger();
      settle(1200);
    }
    QWidget* page = main.pageArea()->activePage();
    if (page && page != before && page != static_cast<QWidget*>(main.homePage())) {
      grab(item.name, &main);
      pictureCommandDialog(item.name, page);
      ModalWatcher watcher(item.name + QStringLiteral("-close"));
      main.closeAllPages();
      settle(300);
    }
  }
  std::printf("pictures: %d\n", shot);
  main.quitWithoutDialog();
  settle(200);
  return 0;
}
