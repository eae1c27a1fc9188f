/*
 * Implements a configurable chooser dialog: a class tree from config_.classTable, a search box,
 * and a grid of config_.columns under the layout name from the config. Every listing goes through
 * load, which opens the grid on query(text_, classId_). Those two members are the shared state
 * that the search, the tree and addRecord each set before loading. start must run first; its
 * starting_ flag keeps the search text while the tree load selects the root. choose passes the
 * current row to takeChoice and sets isSelect_.
 */
#include "masterdata/MasterChooser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "forms/base/DataGrid.h"
#include "masterdata/ClassTreeView.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {

// No autoDefault, so focusing a button does not make it the dialog's default button.
QPushButton* commandButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumSize(90, 30);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// Looks up the column by field name. A missing field or a row too short for that column gives an
// empty string; values are trimmed.
QString cellText(const data::Row& row, const QueryModel& model, const QString& field) {
  const int c = model.columnOf(field);
  if (c < 0 || c >= static_cast<int>(row.size())) return {};
  return db::valueToText(row[static_cast<size_t>(c)]).trimmed();
}

MasterChooser::MasterChooser(data::Tdm& dm, Config config, QWidget* parent)
    : TfrmBase(parent), dm_(dm), config_(std::move(config)) {
  setObjectName(config_.objectName);
  setWindowTitle(config_.caption);

  tree_ = new ClassTreeView(dm_, config_.classTable, this);
  tree_->setObjectName(QStringLiteral("tvClass"));
  tree_->setMinimumWidth(170);

  edtSearch_ = new QLineEdit(this);
  edtSearch_->setObjectName(QStringLiteral("edtSearch"));
  edtSearch_->setPlaceholderText(kChooserSearchHint);
  edtSearch_->setMinimumHeight(26);
  edtSearch_->installEventFilter(this);
  FormBehaviour::keepEnter(edtSearch_);

  // The fixed columns in their order; the rest of the query's columns
  // stay hidden. The operator's layout is kept under the chooser's name.
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  std::vector<GridColumnSpec> columns;
  // Only field and caption come from the config; the other GridColumnSpec fields keep their
  // defaults.
  for (const Column& col : config_.columns) columns.emplace_back(col.field, col.caption);
  grid_->setColumns(columns);
  // The layout restored here under config_.layoutName is saved again in done.
  grid_->setLayoutName(dm_.AppDir(), config_.layoutName);
  grid_->setTabKeyNavigation(false);
  grid_->installEventFilter(this);
  model_ = grid_->queryModel();
  FormBehaviour::keepEnter(grid_);
  connect(grid_, &DataGrid::rowActivated, this, [this] { choose(); });

  btnSelect_ = commandButton(this, "btnSelect", QStringLiteral("选择"));
  btnSelect_->setStyleSheet(QStringLiteral("color: red;"));
  btnAdd_ = commandButton(this, "btnAdd", QStringLiteral("新增"));
  btnClose_ = commandButton(this, "btnClose", QStringLiteral("关闭"));
  connect(btnSelect_, &QPushButton::clicked, this, &MasterChooser::choose);
  connect(btnAdd_, &QPushButton::clicked, this, &MasterChooser::addRecord);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

  auto* searchRow = new QHBoxLayout;
  auto* lblSearch = new QLabel(QStringLiteral("快速查找："), this);
  searchRow->addWidget(lblSearch);
  searchRow->addWidget(edtSearch_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSelect_);
  buttons->addWidget(btnAdd_);
  buttons->addWidget(btnClose_);
  auto* right = new QVBoxLayout;
  right->addLayout(searchRow);
  right->addWidget(grid_, 1);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  layout->addWidget(tree_);
  layout->addLayout(right, 1);
  resize(900, 520);

  connect(tree_, &ClassTreeView::classFilterChanged, this, &MasterChooser::classChosen);
}

MasterChooser::~MasterChooser() = default;

void MasterChooser::start(const QString& searchText) {
  const QString text = searchText.trimmed();
  // A search text equal to the hint counts as empty.
  edtSearch_->setText(text == kChooserSearchHint ? QString() : text);
  text_ = edtSearch_->text().trimmed();
  // Loading the tree selects its root, which lists everything (or the
  // search); when the tree cannot be read the list is loaded all the same.
  starting_ = true;
  const bool treeLoaded = tree_->loadClassTree();
  starting_ = false;
  // If the tree load failed, or selecting the root opened nothing, the list is loaded here so it
  // is never left empty.
  if (!treeLoaded || !model_->isOpen()) load();
  grid_->setFocus();
}

QString MasterChooser::searchText() const { return edtSearch_->text().trimmed(); }

QStringList MasterChooser::codes() const {
  QStringList out;
  // The first configured column is taken as the code column; an empty configuration gives an empty
  // list.
  if (config_.columns.empty()) return out;
  for (int r = 0; r < model_->rowCount(); ++r)
    out << cellText(model_->rowValues(r), *model_, config_.columns.front().field);
  return out;
}

QTableView* MasterChooser::grid() const { return grid_; }

void MasterChooser::selectRow(int row) { grid_->setCurrentSourceRow(row); }

void MasterChooser::search(const QString& text) {
  const QString t = text.trimmed();
  // The box is rewritten only when its text differs. Example: search("  A01 ") sets the box to
  // "A01" and text_ to "A01"; passing the hint leaves both empty.
  if (edtSearch_->text() != text) edtSearch_->setText(t == kChooserSearchHint ? QString() : t);
  text_ = t == kChooserSearchHint ? QString() : t;
  load();
}

void MasterChooser::reload() { load(); }

void MasterChooser::classChosen() {
  // A class lists its records; the search text gives way.
  classId_ = tree_->selectedClassId().value_or(0);
  if (!starting_) {
    edtSearch_->clear();
    text_.clear();
  }
  load();
}

void MasterChooser::load() {
  try {
    // On failure the grid is closed, config_.loadFailure plus the error is shown, and no row is
    // selected. On success the first row becomes current.
    grid_->open(dm_, query(text_, classId_));
  } catch (const std::exception& e) {
    grid_->close();
    ShowInfo(config_.loadFailure + errorText(e));
    return;
  }
  if (model_->rowCount() > 0) selectRow(0);
}

void MasterChooser::choose() {
  if (model_->rowCount() == 0) {
    ShowWarning(config_.emptyMessage);
    return;
  }
  // With no current row, the first row is taken.
  const int row = std::max(grid_->currentSourceRow(), 0);
  takeChoice(model_->rowValues(row), *model_);
  isSelect_ = true;
  accept();
}

void MasterChooser::addRecord() {
  runNewRecordDialog();
  edtSearch_->clear();
  text_.clear();
  if (!tree_->rootSelected()) {
    // Signals are blocked while the root is selected so classChosen does not load too; classId_ is
    // reset by hand instead, and a single load follows.
    const QSignalBlocker quiet(tree_);
    tree_->selectRoot();
  }
  classId_ = 0;
  load();
}

void MasterChooser::done(int result) {
  // Runs for accept and reject alike, so the layout is saved however the dialog closes.
  grid_->saveLayout();
  TfrmBase::done(result);
}

bool MasterChooser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == edtSearch_ && enter) {
      // Enter searches; it never reaches the dialog's default button.
      search(edtSearch_->text());
      return true;
    }
    if (watched == edtSearch_ && key->key() == Qt::Key_Down) {
      // Down leaves the search for the list; the box shows its hint again.
      edtSearch_->clear();
      grid_->setFocus();
      if (grid_->currentSourceRow() < 0) selectRow(0);
      return true;
    }
    // Enter in the grid takes the current row, as the 选择 button does.
    if (watched == grid_ && enter) {
      choose();
      return true;
    }
  }
  return TfrmBase::eventFilter(watched, event);
}

}  // namespace qm::ui
