#pragma once
// Helpers for the tests of the main window and the home page: small test
// pages, a page registry that provides every menu item, and a driver that
// answers a modal window once it is shown (no test blocks on one).

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/MainContext.h"
#include "app/MainWindow.h"
#include "app/PageRegistry.h"
#include "engine/data/MenuCatalogue.h"

namespace qm::test {

// A page that records close requests and may refuse them.
class TestPage : public QWidget {
 public:
  TestPage(const QString& caption, bool refuse, QStringList* closeLog)
      : refuse_(refuse), log_(closeLog) {
    setWindowTitle(QStringLiteral("  ") + caption + QStringLiteral(" "));
  }
  void closeEvent(QCloseEvent* e) override {
    if (log_) *log_ << windowTitle().trimmed();
    if (refuse_)
      e->ignore();
    else
      e->accept();
  }

 private:
  bool refuse_;
  QStringList* log_;
};

// What the registry of the tests saw.
struct Recorder {
  QStringList closeRequests;  // captions of pages asked to close
  QStringList chosen;         // component names of dialogs and commands run
  QStringList refusing;       // page classes whose pages refuse to close
};

// Test pages for `classes` (each captioned with its tab caption).
inline void addTestPages(ui::PageRegistry& r, Recorder& rec, const QStringList& classes) {
  for (const QString& cls : classes)
    r.page(cls, [&rec, cls](const ui::PageEnv& e) -> QWidget* {
      const QString caption = e.item && !e.item->tabCaption.isEmpty() ? e.item->tabCaption
                              : e.item                                ? e.item->caption
                                                                      : cls;
      return new TestPage(caption, rec.refusing.contains(cls), &rec.closeRequests);
    });
}

// The standard registry plus a test window for every other menu item:
// pages, recording dialogs and recording commands.
inline ui::PageRegistry registryWithEverything(Recorder& rec) {
  ui::PageRegistry r = ui::PageRegistry::standard();
  QStringList pages;
  for (const data::MenuItem& m : data::mainMenu()) {
    switch (m.action) {
      case data::MenuAction::Page:
        if (const ui::PageFactory* real = r.pageFactory(m.className)) {
          // A real page that needs the data module gives none in a run
          // without one: a test page stands in.
          ui::PageRegistry stand;
          addTestPages(stand, rec, {m.className});
          r.page(m.className,
                 [real = *real,
                  fallback = *stand.pageFactory(m.className)](const ui::PageEnv& e) -> QWidget* {
                   if (QWidget* w = real(e)) return w;
                   return fallback(e);
                 });
        } else {
          pages << m.className;
        }
        break;
      case data::MenuAction::Dialog:
      case data::MenuAction::Dictionary:
        if (!r.dialogRunner(m.className))
          r.dialog(m.className, [&rec](const ui::PageEnv& e) { rec.chosen << e.item->name; });
        break;
      case data::MenuAction::Command:
        if (!r.commandRunner(m.name))
          r.command(m.name, [&rec](const ui::PageEnv& e) { rec.chosen << e.item->name; });
        break;
      default:
        break;
    }
  }
  addTestPages(r, rec, pages);
  return r;
}

// A run without a database: the administrator of "测试公司", local mode.
inline ui::MainContext plainContext() {
  ui::MainContext ctx;
  ctx.settings = defaultSettings(QStringLiteral("/nonexistent/"));
  ctx.companyName = QStringLiteral("测试公司");
  ctx.curDbName = QStringLiteral("测试账套");
  ctx.curUserCode = QStringLiteral("admin");
  ctx.curUserName = QStringLiteral("系统管理员");
  ctx.rights = data::OperatorRights::administrator();
  return ctx;
}

// Runs `act` on the next modal window of type T once it is shown; checks
// for it at every turn of the event loop until then. fired() tells whether
// it ran.
template <typename T>
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(T*)> act) : act_(std::move(act)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer_.stop();
        fired_ = true;
        act_(w);
      }
    });
    timer_.start();
  }
  bool fired() const { return fired_; }

 private:
  std::function<void(T*)> act_;
  QTimer timer_;
  bool fired_ = false;
};

// Lets pages that closed themselves go away.
inline void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace qm::test
