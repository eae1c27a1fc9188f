/*
 * Builds the bill list pages. TfrmBaseDataManager lays out the toolbar, including the audit and
 * un-audit buttons. Below it sits a horizontal body splitter holding a vertical grid splitter with
 * DBGridMain, plus a popup menu routed through runCommand. TfrmBaseDataLeftManager adds a search
 * panel at the left of the body and a detail grid under the main grid. It keeps the search in
 * FSearchObj: period, field, value, match mode and bill state. Panel signals update that state,
 * and reload runs SearchRecord from a copy of it, then LoadDetail. The detail lines follow the
 * current main row through a single-shot timer.
 */
#include "forms/base/BillListPages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/data/BillRefs.h"
#include "engine/data/Tdm.h"
#include "forms/base/DataGrid.h"
#include "ui/Messages.h"

namespace qm::ui {

TfrmBaseDataManager::TfrmBaseDataManager(const PageEnv& env, const QString& formName,
                                         QWidget* parent)
    : TfrmBaseManager(env, formName, parent) {
  // Visibility is not switched on here, so a hidden but enabled button still runs its command on
  // these pages.
  btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("新建"),
                     QStringLiteral("document-new"), [this] { AddRecord(); });
  btnMod = addButton(QStringLiteral("btnMod"), QStringLiteral("修改"),
                     QStringLiteral("document-edit"), [this] { EditRecord(); });
  btnDel = addButton(QStringLiteral("btnDel"), QStringLiteral("删除"),
                     QStringLiteral("edit-delete"), [this] { DelRecord(); });
  btnView = addButton(QStringLiteral("btnView"), QStringLiteral("查看"),
                      QStringLiteral("document-open"), [this] { ViewRecord(); });
  // Unlike the master-data pages, RefreshRecord here takes no condition; it re-runs with whatever
  // the page already holds.
  btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"),
                         QStringLiteral("view-refresh"), [this] { RefreshRecord(); });
  addToolbarSeparator();
  btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("导出"),
                       QStringLiteral("x-office-spreadsheet"), [this] { ExportGridToExcel(); });
  btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"),
                       QStringLiteral("document-print"), [this] { PrintRecord(); });
  addToolbarSeparator();
  btnSh = addButton(QStringLiteral("btnSh"), QStringLiteral("审核"),
                    QStringLiteral("emblem-ok-symbolic"), [this] { ConfirRecord(); });
  btnNoSh = addButton(QStringLiteral("btnNoSh"), QStringLiteral("去审"),
                      QStringLiteral("edit-undo"), [this] { CancelRecord(); });
  addToolbarSeparator();
  // btnSet has no command; InstantPopup shows the shared "更多" menu as soon as it is pressed.
  btnSet = addButton(QStringLiteral("btnSet"), QStringLiteral("更多"),
                     QStringLiteral("preferences-system"), nullptr);
  btnSet->setMenu(moreMenu());
  btnSet->setPopupMode(QToolButton::InstantPopup);
  btnClose = addButton(QStringLiteral("btnClose"), QStringLiteral("退出"),
                       QStringLiteral("application-exit"), [this] { close(); });
  addToolbarStretch();

  // The body splitter holds only the grid splitter at first; the Left variant inserts its search
  // panel at index 0.
  body_ = new QSplitter(Qt::Horizontal, this);
  body_->setObjectName(QStringLiteral("splBody"));
  // Panes cannot be dragged down to nothing, so neither grid can disappear behind a splitter
  // handle.
  body_->setChildrenCollapsible(false);
  grids_ = new QSplitter(Qt::Vertical, body_);
  grids_->setObjectName(QStringLiteral("splGrids"));
  grids_->setChildrenCollapsible(false);
  body_->addWidget(grids_);
  body_->setStretchFactor(0, 1);
  DBGridMain = new DataGrid(grids_);
  DBGridMain->setObjectName(QStringLiteral("DBGridMain"));
  DBGridMain->setOddRowColor(colorFromTColor(kBillListShade));
  grids_->addWidget(DBGridMain);
  pageLayout()->addWidget(body_, 1);
  setMainGrid(DBGridMain);

  popupMenu = new QMenu(this);
  popupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const auto item = [this](const QString& buttonName, const QString& caption,
                           const QKeySequence& shortcut) {
    QAction* a = popupMenu->addAction(caption);
    // Names follow the button: "btnSh" becomes "pmSh".
    a->setObjectName(QStringLiteral("pm") + buttonName.mid(3));
    if (!shortcut.isEmpty()) {
      a->setShortcut(shortcut);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // Adding the action to the page keeps the shortcut working while the menu is closed, scoped
      // to this page's widgets.
      addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, buttonName] { runCommand(buttonName); });
    popupActions_.insert(buttonName, a);
  };
  item(QStringLiteral("btnAdd"), QStringLiteral("新增单据"),
       QKeySequence(QStringLiteral("Ctrl+A")));
  item(QStringLiteral("btnMod"), QStringLiteral("修改单据"),
       QKeySequence(QStringLiteral("Ctrl+M")));
  item(QStringLiteral("btnDel"), QStringLiteral("删除单据"),
       QKeySequence(QStringLiteral("Ctrl+D")));
  item(QStringLiteral("btnView"), QStringLiteral("查看单据"), {});
  item(QStringLiteral("btnRefresh"), QStringLiteral("刷新单据"), {});
  popupMenu->addSeparator();
  // On bill lists, export has no shortcut; Ctrl+S and Ctrl+O go to audit and un-audit instead.
  item(QStringLiteral("btnExcel"), QStringLiteral("导出EXCEL文件"), {});
  item(QStringLiteral("btnPrint"), QStringLiteral("打印报表"), {});
  popupMenu->addSeparator();
  item(QStringLiteral("btnSh"), QStringLiteral("审核当前单据"),
       QKeySequence(QStringLiteral("Ctrl+S")));
  item(QStringLiteral("btnNoSh"), QStringLiteral("去审当前单据"),
       QKeySequence(QStringLiteral("Ctrl+O")));
  popupMenu->addSeparator();
  item(QStringLiteral("btnClose"), QStringLiteral("关闭当前窗口"), {});

  DBGridMain->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGridMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    popupMenu->popup(DBGridMain->viewport()->mapToGlobal(pos));
  });
  // On bill lists a double click views the bill, and only while btnView is enabled.
  connect(DBGridMain, &DataGrid::rowActivated, this,
          [this] { runCommand(QStringLiteral("btnView")); });
}

QAction* TfrmBaseDataManager::popupAction(const QString& buttonName) const {
  // Returns null for a button without a popup item, such as "btnSet".
  return popupActions_.value(buttonName);
}

bool TfrmBaseDataManager::CheckSXSKBill(const QString& sBillCode) {
  // Both checks return billHasMoneyLines for the given bill code, so they give the same answer.
  return data::billHasMoneyLines(dm(), sBillCode);
}

bool TfrmBaseDataManager::CheckJHFKBill(const QString& sBillCode) {
  return data::billHasMoneyLines(dm(), sBillCode);
}

// ---- with the search panel and the detail grid ----

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(const PageEnv& env, const QString& formName,
                                                 QWidget* parent)
    : TfrmBaseDataManager(env, formName, parent) {
  // Stretch 0 for the panel and 1 for the grids sends extra width to the grids when the window
  // grows.
  pnlSearch = new SearchPanel(bodySplitter());
  bodySplitter()->insertWidget(0, pnlSearch);
  bodySplitter()->setStretchFactor(0, 0);
  bodySplitter()->setStretchFactor(1, 1);
  DBGridDetail = new DataGrid(gridSplitter());
  DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
  DBGridDetail->setOddRowColor(colorFromTColor(kBillListShade));
  // setMainGrid sets only the main grid's font, so the detail grid gets the same font size here.
  DBGridDetail->setFontSize(env.ctx.dm ? env.ctx.dm->settings().FontSize
                                       : env.ctx.settings.FontSize);
  gridSplitter()->addWidget(DBGridDetail);
  // A 3:2 stretch splits extra height, for example 500 spare pixels as 300 to the bills and 200 to
  // the lines.
  gridSplitter()->setStretchFactor(0, 3);
  gridSplitter()->setStretchFactor(1, 2);

  const QDate today = QDate::currentDate();
  // The first period is today's month, shown in the pickers; the panel's year and month entries
  // are preselected from today.
  FSearchObj = TSearchObj::currentMonth(today);
  pnlSearch->setPeriod(FSearchObj.beginDate(), FSearchObj.endDate());
  pnlSearch->selectInitialEntries(today);

  // A chosen period first copies the picker dates into FSearchObj, then reloads with the other
  // search settings unchanged.
  connect(pnlSearch, &SearchPanel::periodChosen, this, [this] {
    takePeriodFromPickers();
    reload();
  });
  connect(pnlSearch, &SearchPanel::billStateChosen, this,
          [this](TBillState s) { chooseBillState(s); });
  connect(pnlSearch, &SearchPanel::searchRequested, this, [this] { runSearch(); });
  connect(pnlSearch, &SearchPanel::fieldsRequested, this, [this] {
    try {
      FillComboBoxField();
    } catch (...) {
      // an incomplete field box never stops the page
    }
  });

  // The lines follow the current bill; a burst of row changes loads once.
  detailTimer_ = new QTimer(this);
  // A zero-interval single-shot timer: each row change restarts it, so several changes within one
  // event-loop pass load the lines once.
  detailTimer_->setSingleShot(true);
  detailTimer_->setInterval(0);
  connect(detailTimer_, &QTimer::timeout, this, [this] { runGuarded([this] { LoadDetail(); }); });
  connect(DBGridMain, &DataGrid::currentRowChanged, detailTimer_, qOverload<>(&QTimer::start));
}

TfrmBaseDataLeftManager::~TfrmBaseDataLeftManager() = default;

void TfrmBaseDataLeftManager::addSearchField(const TFieldObj& field) {
  pnlSearch->search->cbbField->addField(field);
}

void TfrmBaseDataLeftManager::addSettledOptions() { pnlSearch->addSettledOptions(); }

SettledFilter TfrmBaseDataLeftManager::settledFilter() const { return pnlSearch->settledFilter(); }

void TfrmBaseDataLeftManager::takePeriodFromPickers() {
  // Dates are kept as "yyyy-MM-dd" strings, the form SearchRecord receives.
  FSearchObj.FBeginDate = pnlSearch->beginDate().toString(QStringLiteral("yyyy-MM-dd"));
  FSearchObj.FEndDate = pnlSearch->endDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool TfrmBaseDataLeftManager::reload() {
  bool ok = false;
  {
    // The busy cursor and progress window cover the search only; they end at the closing brace,
    // before the lines load.
    BusyScope busy;
    // SearchRecord gets a copy, so its arguments stay fixed even if FSearchObj changes during the
    // search.
    const TSearchObj s = FSearchObj;
    ok = runGuarded([&] {
      SearchRecord(s.FBeginDate, s.FEndDate, s.FFieldName, s.FFieldValue, s.FLike, s.FBs);
    });
  }
  // Row changes made by the search queue a timer run; stopping it and loading directly loads the
  // lines once, even when the search failed.
  detailTimer_->stop();
  runGuarded([this] { LoadDetail(); });
  // The result reflects only the search, not the line loading.
  return ok;
}

void TfrmBaseDataLeftManager::chooseYear(const QString& entry) {
  pnlSearch->chooseYearEntry(entry);
}

void TfrmBaseDataLeftManager::chooseMonth(const QString& entry) {
  pnlSearch->chooseMonthEntry(entry);
}

void TfrmBaseDataLeftManager::chooseBillState(TBillState state) {
  // Only the bill state changes; period, field, value and match mode carry over into the reload.
  FSearchObj.FBs = state;
  reload();
}

void TfrmBaseDataLeftManager::runSearch() {
  takePeriodFromPickers();
  // With no field chosen, the previous field name is kept, while the value and match mode are
  // always replaced.
  if (const std::optional<TFieldObj> field = pnlSearch->search->cbbField->currentField())
    FSearchObj.FFieldName = field->FEnName;
  FSearchObj.FFieldValue = pnlSearch->search->keyText();
  // The panel's exact box inverts into FLike: exact unchecked means a LIKE search.
  FSearchObj.FLike = !pnlSearch->search->exact();
  reload();
}

void TfrmBaseDataLeftManager::loadFirst() {
  FieldComboBox* box = pnlSearch->search->cbbField;
  // Clearing before the fill keeps entries from doubling. Index -1 leaves no field chosen, so the
  // first reload uses only the period and state.
  box->clear();
  try {
    FillComboBoxField();
  } catch (...) {
  }
  box->setCurrentIndex(-1);
  reload();
}

void TfrmBaseDataLeftManager::pageShown() {
  // Main-grid captions and rights come first; the detail grid's captions follow only with a data
  // module and a non-empty detail table.
  TfrmBaseDataManager::pageShown();
  if (context().dm && !detailInfo_.tableName.isEmpty())
    DBGridDetail->applyFieldInfo(*context().dm, detailInfo_);
}

}  // namespace qm::ui
