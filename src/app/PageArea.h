#pragma once
// The pages of the main window: the tab strip `MainPage` over the pages, one
// tab per open page, a tab and its page linked to each other. A page kind
// is open at most once (its page reference). The home page is marked: the
// strip is hidden while it is the only thing to see.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QStackedWidget;
class QTabBar;

namespace qm::ui {

class PageArea : public QWidget {
  Q_OBJECT
 public:
  explicit PageArea(QWidget* parent = nullptr);
  ~PageArea() override;

  QTabBar* tabBar() const { return tabs_; }

  // ShowMPIForm: when no page of `kind` is open, `create` makes one (nullptr:
  // nothing opens) and it gets a tab captioned with its trimmed window
  // title; then its tab becomes the active one and the page comes to the
  // front. The strip is hidden while the active tab is the home page and
  // shown otherwise. Returns the page.
  QWidget* showPage(const QString& kind, const std::function<QWidget*()>& create);
  // The page reference of a kind: the open page, or nullptr.
  QWidget* page(const QString& kind) const;
  // The home page is the page of this kind.
  void setHomeKind(const QString& kind) { homeKind_ = kind; }

  // Sends the page a close request; when it accepts, its tab goes
  // (CloseMPISheet). True when the page closed.
  bool closePage(QWidget* page);
  // CloseMPISheet: removes the page's tab; when that was not the first tab,
  // the tab before it becomes active. With one tab left, the strip is hidden
  // when that is the home page and shown otherwise.
  void CloseMPISheet(QWidget* page);
  // A close request to the page of the active tab (double click on the strip).
  bool closeActivePage();
  // A close request to every page, from the last tab to the first.
  void closeAllPages();

  QWidget* activePage() const;
  // Open pages in tab order.
  QList<QWidget*> pages() const;
  QStringList tabCaptions() const;

 signals:
  void pageClosed(const QString& kind);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QString kind;
    QWidget* page;
  };
  int indexOf(const QWidget* page) const;
  void activate(int index);
  void removeEntry(int index, bool pageAlive);
  void updateStripVisibility();
  void onPageDestroyed(QObject* page);

  QTabBar* tabs_;
  QStackedWidget* stack_;
  std::vector<Entry> entries_;  // in tab order
  QString homeKind_;
};

}  // namespace qm::ui
