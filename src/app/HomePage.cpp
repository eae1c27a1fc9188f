/*
 * Builds the home page TfrmUI from the catalogue. Each tab is a scroll area holding a banner,
 * shortcut cards and an optional report list. The tab shown first also gets a 30-day sales chart.
 * Every shortcut, pop-up entry and report row acts through main_.actThroughMenu by component name,
 * and NoRight or NotBuilt outcomes become messages unless the caller asks for silence. The pop-up
 * menus are children found later by object name. The period menu is one shared menu:
 * showPeriodChoice stores the sub-menu name in periodSubMenu_ before it pops up, and its actions
 * read that name when triggered.
 */
#include "app/HomePage.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/HomeCatalogue.h"
#include "app/MainWindow.h"
#include "ui/Messages.h"
#include "app/ShortcutButton.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/data/Tdm.h"
#include "engine/reports/ReportCharts.h"
#include "reports/ReportChartPane.h"

namespace qm::ui {

namespace {

// Object name of the shared period menu, so it sits among the direct children beside the four
// pop-ups.
const QString kPeriodMenu = QStringLiteral("pmPeriod");

// In Qt style sheets a C++ namespace separator is written as --. The [card], [cardTitle] and
// [step] selectors match the dynamic properties set by card, cardTitle and the quick-start step
// labels.
const char* const kPageStyle = R"(
qm--ui--TfrmUI { background: white; }
#homeCanvas { background: #f4f7fb; }
QFrame#homeBanner {
  border-radius: 10px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2466c7, stop:1 #4b9af0);
}
QLabel#bannerTitle { color: white; }
QLabel#bannerText { color: #e6f0fd; }
QFrame[card="true"] { background: white; border: 1px solid #e1e7ef; border-radius: 10px; }
QLabel[cardTitle="true"] { color: #33415c; font-weight: bold; padding-left: 8px;
  border-left: 3px solid #2f80ed; }
QLabel[step="true"] { color: white; font-weight: bold; border-radius: 8px; padding: 10px 12px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f80ed, stop:1 #56a0f5); }
QListWidget { border: none; background: white; outline: none; }
QListWidget::item { border-bottom: 1px solid #eef2f7; padding-left: 6px; color: #2b3544; }
QListWidget::item:hover { background: #eaf2fd; color: #1f5fa8; }
QListWidget::item:selected { background: #eaf2fd; color: #1f5fa8; }
QLabel#lblTutorialLink { padding: 4px 2px; }
)";

QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("card", true);
  return f;
}

QLabel* cardTitle(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("cardTitle", true);
  return l;
}

// Falls back to a text arrow when symbolPixmap returns a null pixmap. It reads the parent's pixel
// ratio, so parent must not be null.
QWidget* arrow(QWidget* parent) {
  auto* l = new QLabel(parent);
  const QPixmap p = symbolPixmap(QStringLiteral("go-next"), QColor(0x9a, 0xa8, 0xbb), 22,
                                 parent->devicePixelRatioF());
  if (p.isNull()) {
    l->setText(QStringLiteral("→"));
    l->setStyleSheet(QStringLiteral("color: #9aa8bb; font-size: 18px;"));
  } else {
    l->setPixmap(p);
  }
  l->setAlignment(Qt::AlignCenter);
  l->setFixedWidth(26);
  return l;
}

}  // namespace

TfrmUI::TfrmUI(TfrmMain& main) : QWidget(nullptr), main_(main) {
  setObjectName(QStringLiteral("TfrmUI"));
  setWindowTitle(QStringLiteral("软件首页"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QString::fromUtf8(kPageStyle));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("pcMain"));
  tabs_->setDocumentMode(true);
  tabs_->setStyleSheet(QStringLiteral(
      "QTabWidget::pane { border: none; }"
      "QTabBar { background: white; }"
      "QTabBar::tab { background: white; border: none; border-bottom: 3px solid transparent;"
      "  padding: 9px 24px 7px 24px; margin: 0; color: #3a4556; }"
      "QTabBar::tab:hover { background: #eaf2fd; color: #1f5fa8; }"
      "QTabBar::tab:selected { color: #1f5fa8; border-bottom-color: #2f80ed; font-weight: bold; "
      "}"));
  // firstTab_ must be set before the buildTab calls, because buildTab uses it to decide which tab
  // gets the sales chart.
  firstTab_ = home::firstTabFor(main_.context().settings.iDefaultUI);
  const auto& defs = home::homeTabs();
  // Tabs are added in catalogue order, so a tab index equals the catalogue position that buildTab,
  // buildReportList and onReportRow look up.
  for (int i = 0; i < static_cast<int>(defs.size()); ++i)
    tabs_->addTab(buildTab(i), defs[i].caption);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);

  // A shortcut looks its pop-up up by id only when clicked, so building the pop-ups after the tabs
  // is enough.
  for (const QString& id :
       {home::kPopupDictionary, home::kPopupSales, home::kPopupPurchase, home::kPopupStock})
    buildPopup(id);
  buildPeriodMenu();

  // Position 1 first, then the one the settings ask for (0–6).
  tabs_->setCurrentIndex(1);
  tabs_->setCurrentIndex(firstTab_);
}

QWidget* TfrmUI::buildTab(int index) {
  const home::HomeTab& def = home::homeTabs()[index];
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("homeCanvas"));
  auto* layout = new QVBoxLayout(canvas);
  layout->setContentsMargins(18, 16, 18, 16);
  layout->setSpacing(14);

  auto* banner = new QFrame(canvas);
  banner->setObjectName(QStringLiteral("homeBanner"));
  auto* bl = new QVBoxLayout(banner);
  bl->setContentsMargins(22, 14, 22, 14);
  bl->setSpacing(4);
  auto* title = new QLabel(def.caption, banner);
  title->setObjectName(QStringLiteral("bannerTitle"));
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.6);
  tf.setBold(true);
  title->setFont(tf);
  auto* text = new QLabel(def.subtitle, banner);
  text->setObjectName(QStringLiteral("bannerText"));
  bl->addWidget(title);
  bl->addWidget(text);
  layout->addWidget(banner);

  auto* body = new QHBoxLayout;
  body->setSpacing(14);
  auto* left = new QVBoxLayout;
  left->setSpacing(14);
  // Tab 0 uses the single step card with arrows. Every other tab gets one card per group.
  if (index == 0) {
    left->addWidget(buildQuickStart());
  } else {
    for (int g = 0; g < static_cast<int>(def.groups.size()); ++g)
      left->addWidget(buildGroup(index, g));
  }
  // The sales of the last 30 days where the owner looks first: under the
  // shortcuts of the tab the home page opens on.
  if (index == firstTab_)
    if (QWidget* chart = buildSalesChart()) left->addWidget(chart, 1);
  left->addStretch();
  body->addLayout(left, 1);
  // Only tabs with report rows get a list; in the catalogue these are positions 2, 3 and 4.
  if (!def.reports.empty()) body->addWidget(buildReportList(index));
  layout->addLayout(body, 1);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // widgetResizable lets the canvas follow the viewport width and scroll only when it is taller.
  scroll->setWidgetResizable(true);
  scroll->setWidget(canvas);
  return scroll;
}

QAbstractButton* TfrmUI::makeShortcut(int tab, const home::Shortcut& def) {
  auto* b = new ShortcutButton(def.caption, def.glyph, QColor(def.colour));
  // The object name joins the tab and the target, for example btn2_mmSXCH, or btn1_pmType for a
  // pop-up shortcut.
  b->setObjectName(QStringLiteral("btn%1_%2").arg(tab).arg(def.target));
  // A shortcut the operator may not use looks disabled; choosing it still
  // tells why.
  if (def.kind == home::TargetKind::MenuItem) {
    // An unknown component name gives a null action, and the shortcut then looks disabled.
    // Permission is read once, when the button is built.
    const QAction* item = main_.menuAction(def.target);
    b->setPermitted(item && item->isEnabled());
  }
  // The lambda keeps its own copy of the definition, so the click does not depend on def's
  // lifetime.
  const home::Shortcut copy = def;
  connect(b, &QAbstractButton::clicked, this, [this, copy] {
    if (copy.kind == home::TargetKind::Popup)
      showPopup(copy.target);
    else
      actThroughMenu(copy.target);
  });
  return b;
}

QWidget* TfrmUI::buildSalesChart() {
  data::Tdm* dm = main_.context().dm;
  if (!dm) return nullptr;
  std::vector<reports::ChartPoint> days;
  try {
    // Asks for the 30 days ending today.
    days = reports::recentDailySales(*dm, QDate::currentDate(), 30);
  } catch (const std::exception&) {
    return nullptr;  // the home page opens without its chart
  }
  auto* box = card(nullptr);
  box->setObjectName(QStringLiteral("homeSalesChart"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(18, 12, 18, 12);
  layout->addWidget(cardTitle(QStringLiteral("近30天销售送货金额（已审核）"), box));
  salesChart_ = new ReportChartPane(box, true);
  // Chart values use the money format from the settings.
  salesChart_->setValueFormat(dm->settings().MoneySet);
  salesChart_->setPoints(days, QStringLiteral("单据金额"));
  salesChart_->setMinimumHeight(200);
  layout->addWidget(salesChart_);
  return box;
}

QWidget* TfrmUI::buildQuickStart() {
  const home::HomeTab& def = home::homeTabs()[0];
  auto* box = card(nullptr);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(12);
  for (const home::ShortcutGroup& group : def.groups) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* step = new QLabel(group.title, box);
    step->setProperty("step", true);
    step->setFixedWidth(190);
    step->setAlignment(Qt::AlignCenter);
    row->addWidget(step);
    row->addSpacing(14);
    for (size_t i = 0; i < group.shortcuts.size(); ++i) {
      // Arrows go only between shortcuts, so the five shortcuts of step 1 get four arrows.
      if (i > 0) row->addWidget(arrow(box));
      row->addWidget(makeShortcut(0, group.shortcuts[i]));
    }
    row->addStretch();
    layout->addLayout(row);
  }
  auto* link = new QLabel(
      QStringLiteral("<a href=\"#\" style=\"color:#1f5fa8;\">点这里看详细操作教程</a>"), box);
  link->setObjectName(QStringLiteral("lblTutorialLink"));
  link->setCursor(Qt::PointingHandCursor);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // The link's href is ignored. Activating it runs the mmHelp menu item through the same
  // permission path as the shortcuts.
  connect(link, &QLabel::linkActivated, this, [this] { actThroughMenu(QStringLiteral("mmHelp")); });
  layout->addWidget(link, 0, Qt::AlignRight);
  return box;
}

QWidget* TfrmUI::buildGroup(int tab, int index) {
  const home::ShortcutGroup& group = home::homeTabs()[tab].groups[index];
  auto* box = card(nullptr);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 14, 16, 10);
  layout->setSpacing(8);
  layout->addWidget(cardTitle(group.title, box));
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  for (const home::Shortcut& s : group.shortcuts) row->addWidget(makeShortcut(tab, s));
  row->addStretch();
  layout->addLayout(row);
  return box;
}

QWidget* TfrmUI::buildReportList(int tab) {
  const home::HomeTab& def = home::homeTabs()[tab];
  auto* box = card(nullptr);
  box->setFixedWidth(300);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(12, 14, 12, 12);
  layout->setSpacing(8);
  layout->addWidget(cardTitle(QStringLiteral("常用报表"), box));
  auto* list = new QListWidget(box);
  list->setObjectName(def.reportListName);
  list->setCursor(Qt::PointingHandCursor);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->setIconSize(QSize(16, 16));
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const QPixmap icon = symbolPixmap(QStringLiteral("x-office-document"), QColor(0x6b, 0x7f, 0x9e),
                                    16, devicePixelRatioF());
  for (const home::ReportRow& r : def.reports) {
    auto* item = new QListWidgetItem(r.caption, list);
    item->setSizeHint(QSize(0, 30));
    if (!icon.isNull()) item->setIcon(QIcon(icon));
  }
  // Reserves 30 pixels per row plus 4, matching the size hint, so a full list shows without
  // scrolling. The eleven sales rows need 334.
  list->setMinimumHeight(30 * static_cast<int>(def.reports.size()) + 4);
  connect(list, &QListWidget::itemClicked, this,
          [this, list, tab](QListWidgetItem* item) { onReportRow(tab, list->row(item)); });
  layout->addWidget(list);
  layout->addStretch();
  return box;
}

QMenu* TfrmUI::buildPopup(const QString& id) {
  // Each menu is a child of this page with its id as object name, which is how popupMenu finds it.
  auto* menu = new QMenu(this);
  menu->setObjectName(id);
  for (const home::PopupEntry& e : home::popupEntries(id)) {
    if (!e.subMenu) {
      const QString target = e.target;
      menu->addAction(e.caption, this, [this, target] { actThroughMenu(target); });
      continue;
    }
    // A period sub-menu: its two items, the whole-bill page and the goods page.
    QMenu* sub = menu->addMenu(e.caption);
    sub->setObjectName(id + QLatin1Char('_') + e.target);
    const QStringList captions = home::periodChoices();
    int n = 0;
    for (const data::MenuItem& child : data::mainMenu()) {
      if (child.parentName != e.target || n >= captions.size()) continue;
      const QString target = child.name;
      sub->addAction(captions[n++], this, [this, target] { actThroughMenu(target); });
    }
  }
  return menu;
}

void TfrmUI::buildPeriodMenu() {
  periodMenu_ = new QMenu(this);
  periodMenu_->setObjectName(kPeriodMenu);
  const QStringList captions = home::periodChoices();
  for (int i = 0; i < captions.size(); ++i)
    periodMenu_->addAction(captions[i], this, [this, i] {
      int n = 0;
      for (const data::MenuItem& child : data::mainMenu())
        if (child.parentName == periodSubMenu_ && n++ == i) {
          actThroughMenu(child.name);
          return;
        }
    });
}

QMenu* TfrmUI::popupMenu(const QString& id) const {
  // Searching direct children only skips the period sub-menus, which are children of the pop-ups.
  // The four pop-ups and pmPeriod are all direct children.
  return findChild<QMenu*>(id, Qt::FindDirectChildrenOnly);
}

void TfrmUI::showPopup(const QString& id) {
  // An unknown id finds no menu, and nothing is shown.
  if (QMenu* menu = popupMenu(id)) menu->popup(QCursor::pos());
}

// silent suppresses only the two messages. A Done outcome is never reported.
void TfrmUI::actThroughMenu(const QString& componentName, bool silent) {
  switch (main_.actThroughMenu(componentName)) {
    case TfrmMain::MenuOutcome::Done:
      return;
    case TfrmMain::MenuOutcome::NoRight:
      if (!silent) ShowError(home::kNoRightMessage, kTitleError);
      return;
    case TfrmMain::MenuOutcome::NotBuilt:
      if (!silent) ShowInfo(home::kNotBuiltMessage);
      return;
  }
}

void TfrmUI::onReportRow(int tab, int row) {
  const auto& reports = home::homeTabs()[tab].reports;
  // row is -1 when the item is not in the list, so the bounds check guards the catalogue lookup.
  if (row < 0 || row >= static_cast<int>(reports.size())) return;
  const home::ReportRow& r = reports[row];
  switch (r.kind) {
    case home::RowKind::MenuItem:
      actThroughMenu(r.target);
      return;
    case home::RowKind::Silent:
      actThroughMenu(r.target, true);
      return;
    case home::RowKind::Period:
      showPeriodChoice(r.target);
      return;
  }
}

void TfrmUI::showPeriodChoice(const QString& subMenuName) {
  const QAction* subMenu = main_.menuAction(subMenuName);
  // A sub-menu that is unknown or disabled shows no choice and no message, unlike a plain row.
  if (!subMenu || !subMenu->isEnabled()) return;
  // The name must be stored before the popup, because the period actions read periodSubMenu_ when
  // triggered.
  periodSubMenu_ = subMenuName;
  periodMenu_->popup(QCursor::pos());
}

QAbstractButton* TfrmUI::shortcut(int tab, const QString& caption) const {
  if (tab < 0 || tab >= tabs_->count()) return nullptr;
  // findChildren searches the whole tab recursively. The first button with that exact text wins.
  const auto buttons = tabs_->widget(tab)->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons)
    if (b->text() == caption) return b;
  return nullptr;
}

QListWidget* TfrmUI::reportList(int tab) const {
  if (tab < 0 || tab >= tabs_->count()) return nullptr;
  // Returns the tab's only list, or null for tabs built without reports.
  return tabs_->widget(tab)->findChild<QListWidget*>();
}

void TfrmUI::closeEvent(QCloseEvent* event) {
  // The home page stays for the whole run.
  event->ignore();
}

}  // namespace qm::ui
