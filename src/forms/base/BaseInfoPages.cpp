/*
 * Builds the master-data list pages. The base page puts its toolbar buttons, each bound to a
 * virtual operation, above a grid area. That area is a horizontal layout holding one vertical
 * column, with DBGrid inside the column. Every popup item, shortcut and double click calls
 * runCommand with a button name, so each obeys the same enabled-and-visible rule and error guard
 * as the button it mirrors. The Left variant inserts a search bar above the grid and fills its
 * field box from FillSearchFields. It turns a search into a bound condition handed to
 * RefreshRecord.
 */
#include "forms/base/BaseInfoPages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "forms/base/DataGrid.h"

namespace qm::ui {

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(const PageEnv& env, const QString& formName,
                                                 QWidget* parent)
    : TfrmBaseManager(env, formName, parent) {
  // On master-data pages a hidden button's command never runs.
  setVisibilityCounts(true);
  // A null action is stored, so runCommand does nothing for btnClass until a page installs one
  // with setCommand.
  btnClass = addButton(QStringLiteral("btnClass"), QStringLiteral("分类操作"),
                       QStringLiteral("folder"), nullptr);
  btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"),
                     QStringLiteral("document-new"), [this] { AddRecord(); });
  btnMod = addButton(QStringLiteral("btnMod"), QStringLiteral("修改"),
                     QStringLiteral("document-edit"), [this] { EditRecord(); });
  btnDel = addButton(QStringLiteral("btnDel"), QStringLiteral("删除"),
                     QStringLiteral("edit-delete"), [this] { DelRecord(); });
  btnView = addButton(QStringLiteral("btnView"), QStringLiteral("查看"),
                      QStringLiteral("document-open"), [this] { ViewRecord(); });
  btnRefresh =
      addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"),
                QStringLiteral("view-refresh"), [this] { RefreshRecord(data::QueryCondition()); });
  addToolbarSeparator();
  btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("导出"),
                       QStringLiteral("x-office-spreadsheet"), [this] { ExportGridToExcel(); });
  btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"),
                       QStringLiteral("document-print"), [this] { PrintRecord(); });
  btnSet = addButton(QStringLiteral("btnSet"), QStringLiteral("更多"),
                     QStringLiteral("preferences-system"), nullptr);
  // btnSet has no action of its own; InstantPopup opens the shared "更多" menu on the press itself.
  btnSet->setMenu(moreMenu());
  btnSet->setPopupMode(QToolButton::InstantPopup);
  btnClose = addButton(QStringLiteral("btnClose"), QStringLiteral("退出"),
                       QStringLiteral("application-exit"), [this] { close(); });
  addToolbarStretch();
  // Hidden here, ViewRecord and PrintRecord stay unreachable by any path until a page shows these
  // buttons again.
  btnView->hide();
  btnPrint->hide();
  btnPrint->setEnabled(false);

  // A page can add a class tree to the left through gridAreaLayout; the search bar goes on top of
  // the grid inside gridColumn_. The grid column takes all spare width (stretch 1).
  gridArea_ = new QWidget(this);
  gridAreaLayout_ = new QHBoxLayout(gridArea_);
  gridAreaLayout_->setContentsMargins(0, 0, 0, 0);
  gridAreaLayout_->setSpacing(2);
  gridColumn_ = new QVBoxLayout;
  gridColumn_->setContentsMargins(0, 0, 0, 0);
  gridColumn_->setSpacing(0);
  gridAreaLayout_->addLayout(gridColumn_, 1);
  DBGrid = new DataGrid(gridArea_);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->setOddRowColor(colorFromTColor(kMasterDataShade));
  gridColumn_->addWidget(DBGrid, 1);
  pageLayout()->addWidget(gridArea_, 1);
  // This makes DBGrid the grid used by export, the column settings, the font size and layout
  // saving.
  setMainGrid(DBGrid);

  popupMenu = new QMenu(this);
  popupMenu->setObjectName(QStringLiteral("PopupMenu"));
  // The action's object name drops the "btn" prefix, so "btnAdd" becomes "pmAdd".
  const auto item = [this](const QString& buttonName, const QString& caption,
                           const QKeySequence& shortcut) {
    QAction* a = popupMenu->addAction(caption);
    a->setObjectName(QStringLiteral("pm") + buttonName.mid(3));
    if (!shortcut.isEmpty()) {
      a->setShortcut(shortcut);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // WidgetWithChildrenShortcut limits the key to this page while focus is inside it, so
      // another page's Ctrl+A never fires here.
      addAction(a);  // the shortcut works without the menu open
    }
    // Goes through runCommand rather than calling the operation, so a disabled or hidden button
    // also silences its menu item.
    connect(a, &QAction::triggered, this, [this, buttonName] { runCommand(buttonName); });
    popupActions_.insert(buttonName, a);
    return a;
  };
  item(QStringLiteral("btnAdd"), QStringLiteral("新增记录"),
       QKeySequence(QStringLiteral("Ctrl+A")));
  item(QStringLiteral("btnMod"), QStringLiteral("修改记录"),
       QKeySequence(QStringLiteral("Ctrl+M")));
  item(QStringLiteral("btnDel"), QStringLiteral("删除记当"),
       QKeySequence(QStringLiteral("Ctrl+D")));
  item(QStringLiteral("btnView"), QStringLiteral("查看记录"), {});
  item(QStringLiteral("btnRefresh"), QStringLiteral("刷新记录"), {});
  popupMenu->addSeparator();
  item(QStringLiteral("btnExcel"), QStringLiteral("导出EXCEL文件"),
       QKeySequence(QStringLiteral("Ctrl+E")));
  // The item is hidden to match btnPrint; runCommand would refuse it anyway while the button is
  // hidden or disabled.
  item(QStringLiteral("btnPrint"), QStringLiteral("打印报表"), {})->setVisible(false);
  popupMenu->addSeparator();
  item(QStringLiteral("btnClose"), QStringLiteral("关闭当前窗口"), {});

  DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { popupMenu->popup(DBGrid->viewport()->mapToGlobal(pos)); });
  // A double click or row activation edits the record, not view it, and only when btnMod is
  // allowed.
  connect(DBGrid, &DataGrid::rowActivated, this, [this] { runCommand(QStringLiteral("btnMod")); });
}

QAction* TfrmBaseBaseInfoManager::popupAction(const QString& buttonName) const {
  // Returns a null pointer for a name without a popup item, such as "btnClass" or "btnSet".
  return popupActions_.value(buttonName);
}

// Same as the base export, but the window title is trimmed before it becomes the sheet name.
void TfrmBaseBaseInfoManager::ExportGridToExcel() { ToExcel(DBGrid, windowTitle().trimmed()); }

// Called once from the first show; an empty condition lists every record.
void TfrmBaseBaseInfoManager::loadFirst() { RefreshRecord(data::QueryCondition()); }

// ---- with the search bar ----

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(const PageEnv& env,
                                                         const QString& formName, QWidget* parent)
    : TfrmBaseBaseInfoManager(env, formName, parent) {
  // Parented to the grid area and inserted at index 0 of the grid column below, so it sits
  // directly above the grid.
  searchBar = new SearchBar(SearchBar::Layout::Bar, QStringLiteral("精确查询"),
                            QStringLiteral("查找(&S)"), gridArea());
  searchBar->setObjectName(QStringLiteral("pnlSearch"));
  // These are aliases only; the search bar owns the controls.
  cbbField = searchBar->cbbField;
  edtKey = searchBar->edtKey;
  cbxLike = searchBar->cbxLike;
  btnSearch = searchBar->btnSearch;
  gridColumnLayout()->insertWidget(0, searchBar);
  // Runs each time the field box opens; any exception is swallowed so the box simply stays as far
  // as it got.
  connect(searchBar, &SearchBar::fieldsRequested, this, [this] {
    try {
      FillSearchFields();
    } catch (...) {
      // an incomplete field box never stops the page
    }
  });
  connect(searchBar, &SearchBar::searchRequested, this, [this] { runSearch(); });
}

void TfrmBaseBaseInfoLeftManager::addSearchField(const TFieldObj& field) {
  cbbField->addField(field);
}

void TfrmBaseBaseInfoLeftManager::loadFirst() {
  // The box is emptied first so repeated fills do not duplicate entries.
  cbbField->clear();
  try {
    FillSearchFields();
  } catch (...) {
  }
  // Index -1 leaves no field chosen, so the first search asks the operator to pick one.
  cbbField->setCurrentIndex(-1);
  TfrmBaseBaseInfoManager::loadFirst();
}

void TfrmBaseBaseInfoLeftManager::runSearch() {
  const std::optional<TFieldObj> field = cbbField->currentField();
  // With no field chosen, focus moves to the box and its list drops open instead of searching.
  if (!field) {
    ShowInfo(QStringLiteral("请选择查询字段。"));
    cbbField->setFocus();
    cbbField->showPopup();
    return;
  }
  // cbxLike, captioned "精确查询", is passed as the exact flag; checked means an exact match, not a
  // LIKE match.
  SearchByField(*field, edtKey->text().trimmed(), cbxLike->isChecked());
}

bool TfrmBaseBaseInfoLeftManager::SearchByField(const TFieldObj& field, const QString& text,
                                                bool exact) {
  // Yields no condition when a date field is given text that is not a date; nothing is refreshed
  // then.
  const std::optional<data::QueryCondition> where = fieldSearchCondition(field, text, exact);
  if (!where) {
    ShowWarning(kBadDateSearch);
    return false;
  }
  // runGuarded turns an exception from RefreshRecord into an error box and a false return.
  return runGuarded([&] { RefreshRecord(*where); });
}

}  // namespace qm::ui
