/*
 * Builds the two column-settings dialogs from shared helpers: a check-box list, buttons and header
 * lookups. TfrmSetCol lists a QTableView's columns and, on saving, sets header visibility at once.
 * When renaming is offered, it also stores captions through StoreFieldCaptions. TfrmstrGridColSet
 * does the same for a QTableWidget's columns from 1 on, visibility only. In both, prepare
 * (directly or through ShowMe) must run before saveSettings: saving works on the grid_ remembered
 * there and finds a list item's columns by comparing its caption with the model's header titles.
 */
#include "forms/base/ColumnSettings.h"

#include "forms/base/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "engine/data/FieldCaptionStore.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "forms/base/GridRoles.h"
#include "forms/base/InputDialogs.h"

namespace qm::ui {

namespace {

constexpr int kShownBillColumnWidth = 70;
constexpr int kShownGridColumnWidth = 100;

// A width of 0 hides the list column while its items still hold text; TfrmSetCol keeps the field
// name there out of sight.
QTreeWidget* makeList(const QStringList& titles, const QList<int>& widths) {
  auto* list = new QTreeWidget;
  list->setObjectName(QStringLiteral("lView"));
  list->setColumnCount(titles.size());
  list->setHeaderLabels(titles);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(false);
  for (int i = 0; i < widths.size(); ++i) {
    if (widths[i] == 0)
      list->setColumnHidden(i, true);
    else
      list->setColumnWidth(i, widths[i]);
  }
  return list;
}

QPushButton* makeButton(const QString& name, const QString& caption, bool red = false) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setAutoDefault(false);
  if (red) b->setStyleSheet(QStringLiteral("color: red;"));
  return b;
}

// An item whose first column is a check box.
QTreeWidgetItem* addItem(QTreeWidget* list, bool checked, const QStringList& texts) {
  auto* item = new QTreeWidgetItem(list);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  // Texts start at list column 1 because column 0 carries only the check box.
  for (int i = 0; i < texts.size(); ++i) item->setText(i + 1, texts[i]);
  return item;
}

QString titleOf(const QAbstractItemModel* model, int column) {
  return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// A model without kFieldNameRole header data falls back to the display title, so every column
// still has a key.
QString fieldOf(const QAbstractItemModel* model, int column) {
  const QString field = model->headerData(column, Qt::Horizontal, kFieldNameRole).toString();
  return field.isEmpty() ? titleOf(model, column) : field;
}

}  // namespace

// The name is lowered and compared whole with "frm" plus a kind, e.g. "frmZlBank" → "frmzlbank" →
// "ZLBANK"; "frmSxchEdit" matches nothing and gives an empty flag.
QString ColumnCaptionFlag(const QString& formName) {
  static const QStringList kinds = {"sxch", "sxth", "ckjh", "ckth", "sprk", "spck", "zlbank"};
  const QString name = formName.toLower();
  for (const QString& k : kinds)
    if (name == QLatin1String("frm") + k) return k.toUpper();
  return {};
}

bool IsCaptionLockedPage(const QString& formName) {
  static const QStringList pages = {"frminitgetmoney", "frminitpaymoney", "frmysmoney",
                                    "frmyfmoney",      "frmsxsk",         "frmjhfk",
                                    "frmszmoney",      "frmbankdetail"};
  // Exact match after lowering, so "frmSXSK" is locked but "frmsxsk2" is not.
  return pages.contains(formName.toLower());
}

// ---- TfrmSetCol ----

TfrmSetCol::TfrmSetCol(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmSetCol"));
  setWindowTitle(QStringLiteral("表格列设置"));
  lView = makeList({"是否显示", "列名", "系统字段"}, {60, 220, 0});
  btnSave = makeButton(QStringLiteral("btnSave"), QStringLiteral("保存设置(&S)"), true);
  btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&C)"));
  btnRename = makeButton(QStringLiteral("btnRename"), QStringLiteral("更改名称"));
  btnAll = makeButton(QStringLiteral("btnAll"), QStringLiteral("全选"));
  btnNone = makeButton(QStringLiteral("btnNone"), QStringLiteral("全不选"));
  // Stays hidden until prepare decides whether renaming is offered.
  btnRename->setVisible(false);

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {btnSave, btnClose, btnRename, btnAll, btnNone}) side->addWidget(b);
  side->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->addWidget(lView, 1);
  row->addLayout(side);
  resize(420, 420);

  connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::saveSettings);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnRename, &QPushButton::clicked, this, &TfrmSetCol::renameSelected);
  connect(btnAll, &QPushButton::clicked, this, [this] { checkAll(true); });
  connect(btnNone, &QPushButton::clicked, this, [this] { checkAll(false); });
}

void TfrmSetCol::prepare(QTableView* grid, const QString& tableName, bool isEdit,
                         const QString& formName) {
  if (!grid || !grid->model()) return;
  grid_ = grid;
  table_ = tableName.trimmed();
  isEdit_ = isEdit;
  flag_ = ColumnCaptionFlag(formName);
  // Renaming needs both the edit flag and a form outside the money-page list; the same flag later
  // decides whether captions are stored.
  renameOffered_ = isEdit && !IsCaptionLockedPage(formName);
  btnRename->setVisible(renameOffered_);

  lView->clear();
  const QHeaderView* header = grid->horizontalHeader();
  const QAbstractItemModel* model = grid->model();
  // A list grid offers the columns its page designed, not every column the
  // query happens to select (class ids, spare fields).
  const auto* dataGrid = qobject_cast<const DataGrid*>(grid);
  // designedFields() returns trimmed upper-case names, so each field is normalised the same way
  // before comparing; an empty list (no DataGrid, or no specs) lets every column through.
  const QStringList designed = dataGrid ? dataGrid->designedFields() : QStringList();
  // Walking visual positions lists columns in the order the user sees them, including moved ones.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!designed.isEmpty() &&
        !designed.contains(fieldOf(model, logical).trimmed().toUpper()))
      continue;
    // A column hidden in the grid starts unchecked.
    addItem(lView, !header->isSectionHidden(logical),
            {titleOf(model, logical), fieldOf(model, logical)});
  }
}

void TfrmSetCol::ShowMe(QTableView* grid, const QString& tableName, bool isEdit,
                        const QString& formName) {
  if (!grid) return;
  prepare(grid, tableName, isEdit, formName);
  runModal(*this);
}

void TfrmSetCol::checkAll(bool checked) {
  for (int i = 0; i < lView->topLevelItemCount(); ++i)
    lView->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmSetCol::renameSelected() {
  QTreeWidgetItem* item = lView->currentItem();
  // A current item that is not selected counts as no choice.
  if (!item || !item->isSelected()) {
    ShowInfo(QStringLiteral("请选择表格中需要修改的名称。"), kTitleInfo);
    return;
  }
  const QString name =
      InputText(QStringLiteral("更改名称"), QStringLiteral("请输入列名："), item->text(1))
          .trimmed();
  // An empty or all-blank answer keeps the old caption.
  if (!name.isEmpty()) item->setText(1, name);
}

void TfrmSetCol::saveSettings() {
  if (!AskYesNo(QStringLiteral("确定要设置当前的列参数吗？"), kTitleQuestion)) return;
  std::vector<data::FieldCaption> captions;
  if (grid_ && grid_->model()) {
    QHeaderView* header = grid_->horizontalHeader();
    const QAbstractItemModel* model = grid_->model();
    for (int i = 0; i < lView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = lView->topLevelItem(i);
      const QString caption = item->text(1).trimmed();
      const bool shown = item->checkState(0) == Qt::Checked;
      for (int c = 0; c < model->columnCount(); ++c) {
        // Every model column whose trimmed title equals the item's caption gets the item's
        // visibility, so two columns sharing a title change together.
        if (titleOf(model, c).trimmed() != caption) continue;
        const bool wasHidden = header->isSectionHidden(c);
        header->setSectionHidden(c, !shown);
        // A column stored hidden with no width would come back invisible.
        if (shown && wasHidden && header->sectionSize(c) <= 0)
          header->resizeSection(c, kShownGridColumnWidth);
      }
      // One caption record per list item, keyed by table, the field name from hidden column 2 and
      // the page's flag; without a table name nothing is stored.
      if (renameOffered_ && !table_.isEmpty())
        captions.push_back({table_, item->text(2).trimmed(), caption, flag_});
    }
  }
  // With nothing to store the dialog still reports success, since visibility is already applied.
  if (!captions.empty()) {
    try {
      data::StoreFieldCaptions(dm_, captions);
    } catch (const db::DbError& e) {
      ShowError(e.text());
      return;
    }
  }
  ShowInfo(QStringLiteral("设置成功,下次进入该窗口后生效。"), kTitleInfo);
  accept();
}

// ---- TfrmstrGridColSet ----

TfrmstrGridColSet::TfrmstrGridColSet(QWidget* parent) : TfrmBase(parent) {
  setObjectName(QStringLiteral("frmstrGridColSet"));
  setWindowTitle(QStringLiteral("表格列设置"));
  lView = makeList({"是否显示", "列名"}, {70, 170});
  btnSave = makeButton(QStringLiteral("btnSave"), QStringLiteral("保存设置"), true);
  btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("关闭"));
  auto* side = new QVBoxLayout;
  side->addWidget(btnSave);
  side->addWidget(btnClose);
  side->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->addWidget(lView, 1);
  row->addLayout(side);
  resize(360, 400);
  connect(btnSave, &QPushButton::clicked, this, &TfrmstrGridColSet::saveSettings);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmstrGridColSet::prepare(QTableWidget* strGrid) {
  if (!strGrid) return;
  grid_ = strGrid;
  lView->clear();
  // Column 0 holds the line numbers and is never offered.
  for (int c = 1; c < strGrid->columnCount(); ++c) {
    const QString title = titleOf(strGrid->model(), c).trimmed();
    if (title.isEmpty()) continue;
    // A zero-width column counts as hidden even when its section is not hidden.
    const bool shown = !strGrid->isColumnHidden(c) && strGrid->columnWidth(c) > 0;
    addItem(lView, shown, {title});
  }
}

void TfrmstrGridColSet::ShowME(QTableWidget* strGrid) {
  if (!strGrid) return;
  prepare(strGrid);
  runModal(*this);
}

void TfrmstrGridColSet::saveSettings() {
  if (!AskYesNo(QStringLiteral("确定要设置当前表格列参数吗？"), kTitleQuestion)) return;
  if (grid_) {
    for (int i = 0; i < lView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = lView->topLevelItem(i);
      const QString caption = item->text(1).trimmed();
      const bool shown = item->checkState(0) == Qt::Checked;
      for (int c = 1; c < grid_->columnCount(); ++c) {
        if (titleOf(grid_->model(), c).trimmed() != caption) continue;
        if (!shown) {
          grid_->setColumnHidden(c, true);
        } else if (grid_->isColumnHidden(c) || grid_->columnWidth(c) <= 0) {
          grid_->setColumnHidden(c, false);
          grid_->setColumnWidth(c, kShownBillColumnWidth);
        }
      }
    }
  }
  ShowInfo(QStringLiteral("设置成功。"), kTitleInfo);
  accept();
}

}  // namespace qm::ui
