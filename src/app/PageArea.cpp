/*
 * Keeps a tab bar and a stacked widget in step with `entries_`, where entry i is tab i and one
 * page in the stack. showPage reuses or creates the page of a kind and makes it current. Closing
 * goes closePage → the page's close() → CloseMPISheet → removeEntry, while a page destroyed some
 * other way leaves through onPageDestroyed. Tab-bar signals are blocked around every programmatic
 * change so activate runs once, explicitly; a user's tab click reaches activate through
 * currentChanged.
 */
#include "app/PageArea.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/FormBase.h"

namespace qm::ui {

PageArea::PageArea(QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)), stack_(new QStackedWidget(this)) {
  tabs_->setObjectName(QStringLiteral("MainPage"));
  tabs_->setDocumentMode(true);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setUsesScrollButtons(true);
  tabs_->setFocusPolicy(Qt::NoFocus);
  tabs_->setToolTip(QStringLiteral("双击关闭当前页面"));
  tabs_->setStyleSheet(QStringLiteral(
      "QTabBar#MainPage { background: #e9eef5; }"
      "QTabBar#MainPage::tab { background: #dde4ee; color: #3a4556; border: 1px solid #c9d3e0;"
      "  border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px;"
      "  padding: 5px 18px; margin-right: 2px; margin-top: 4px; }"
      "QTabBar#MainPage::tab:selected { background: white; color: #1f5fa8;"
      "  border-top: 2px solid #2f80ed; }"
      "QTabBar#MainPage::tab:hover:!selected { background: #eef3fa; }"));
  // The filter turns a left double click on the strip into closeActivePage.
  tabs_->installEventFilter(this);
  // Hidden until updateStripVisibility decides on the first showPage.
  tabs_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  // Only user tab switches arrive here; programmatic ones are blocked and call activate
  // themselves.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { activate(index); });
}

PageArea::~PageArea() {
  // The pages go with the stack after this object's members: they must not
  // call back.
  for (const Entry& e : entries_) disconnect(e.page, nullptr, this, nullptr);
  entries_.clear();
}

int PageArea::indexOf(const QWidget* page) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].page == page) return static_cast<int>(i);
  return -1;
}

QWidget* PageArea::page(const QString& kind) const {
  for (const Entry& e : entries_)
    if (e.kind == kind) return e.page;
  return nullptr;
}

QWidget* PageArea::showPage(const QString& kind, const std::function<QWidget*()>& create) {
  QWidget* p = page(kind);
  if (!p) {
    p = create ? create() : nullptr;
    if (!p) return nullptr;
    // An accepted close then deletes the page; the destroyed connection below drops its entry if
    // the deletion happens before CloseMPISheet does.
    p->setAttribute(Qt::WA_DeleteOnClose);
    // Pages that already carry their own FormBehaviour as a direct child keep it; attaching a
    // second would double the key and cursor handling.
    if (!p->findChild<FormBehaviour*>(QString(), Qt::FindDirectChildrenOnly))
      FormBehaviour::attach(p, FormBehaviour::EnterMovesFocus | FormBehaviour::HandCursor);
    stack_->addWidget(p);
    entries_.push_back({kind, p});
    connect(p, &QObject::destroyed, this, &PageArea::onPageDestroyed);
    // addTab on an empty bar makes tab 0 current and would emit currentChanged before the index is
    // set below.
    const QSignalBlocker block(tabs_);
    tabs_->addTab(p->windowTitle().trimmed());
  }
  const int index = indexOf(p);
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  // Called directly because the signal was blocked; it also runs when the tab was already current,
  // so a reused page still comes to the front and gets focus.
  activate(index);
  updateStripVisibility();
  return p;
}

void PageArea::activate(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  QWidget* p = entries_[index].page;
  stack_->setCurrentWidget(p);
  p->show();
  p->raise();
  // Focus moves only when it is outside the page, so the field the operator was typing in keeps
  // it.
  if (!p->isAncestorOf(focusWidget())) p->setFocus(Qt::OtherFocusReason);
}

void PageArea::updateStripVisibility() {
  const int index = tabs_->currentIndex();
  // With no home kind set this is always false and the strip always shows. Example: entries [home,
  // sales], current 0 → hidden; current 1 → shown.
  const bool homeActive = index >= 0 && index < static_cast<int>(entries_.size()) &&
                          !homeKind_.isEmpty() && entries_[index].kind == homeKind_;
  tabs_->setVisible(!homeActive);
}

bool PageArea::closePage(QWidget* p) {
  const int index = indexOf(p);
  if (index < 0) return false;
  // A page that ignores the close event keeps its tab and entry.
  if (!p->close()) return false;
  // The page may have gone away already while closing.
  if (indexOf(p) >= 0) CloseMPISheet(p);
  return true;
}

void PageArea::CloseMPISheet(QWidget* p) {
  const int index = indexOf(p);
  if (index >= 0) removeEntry(index, true);
}

void PageArea::removeEntry(int index, bool pageAlive) {
  // Copied because the entry is used after erase invalidates the element.
  const Entry entry = entries_[index];
  entries_.erase(entries_.begin() + index);
  // pageAlive is false when called from destroyed: the page is already going, so neither the
  // disconnect nor removeWidget touches it.
  if (pageAlive) {
    disconnect(entry.page, &QObject::destroyed, this, &PageArea::onPageDestroyed);
    stack_->removeWidget(entry.page);
  }
  {
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
    // Example: closing tab 2 of 4 makes tab 1 current; closing tab 0 leaves the bar's own choice
    // after removeTab.
    if (index > 0) tabs_->setCurrentIndex(index - 1);
  }
  if (!entries_.empty()) activate(tabs_->currentIndex());
  // Visibility is re-evaluated only when one entry remains; with more entries the strip stays as
  // it was.
  if (entries_.size() == 1) updateStripVisibility();
  emit pageClosed(entry.kind);
}

void PageArea::onPageDestroyed(QObject* obj) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].page == obj) {
      removeEntry(static_cast<int>(i), false);
      return;
    }
}

bool PageArea::closeActivePage() {
  QWidget* p = activePage();
  return p && closePage(p);
}

void PageArea::closeAllPages() {
  // Walking from the back keeps unvisited indices valid; the bounds check covers a close that
  // removed more than one entry.
  for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
    if (i < static_cast<int>(entries_.size())) closePage(entries_[i].page);
}

QWidget* PageArea::activePage() const {
  const int index = tabs_->currentIndex();
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  return entries_[index].page;
}

QList<QWidget*> PageArea::pages() const {
  QList<QWidget*> list;
  for (const Entry& e : entries_) list << e.page;
  return list;
}

QStringList PageArea::tabCaptions() const {
  QStringList list;
  for (int i = 0; i < tabs_->count(); ++i) list << tabs_->tabText(i);
  return list;
}

bool PageArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_ && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    closeActivePage();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm::ui
