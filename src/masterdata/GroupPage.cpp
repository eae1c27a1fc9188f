/*
 * Implements the dictionary dialog over one ZLTYPE list. It shows a one-column, read-only table
 * whose row r mirrors entries_[r], which keeps each entry's id. prepare sets the list number,
 * clears the last choice and reloads. Add and edit run TfrmEditType modally and reload when it
 * emits entrySaved. Delete asks first, removes the entry by id, then reloads. Choosing stores the
 * trimmed text in FClassName and accepts.
 */
#include "masterdata/GroupPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/data/Tdm.h"
#include "engine/masterdata/Dictionaries.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/EditTypeDialog.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

TfrmGroup::TfrmGroup(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmGroup"));
  resize(470, 420);
  auto* outer = new QHBoxLayout(this);
  grid_ = new QTableWidget(0, 1, this);
  grid_->setObjectName(QStringLiteral("DBGrid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("名称")});
  grid_->horizontalHeader()->resizeSection(0, 300);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->verticalHeader()->setVisible(false);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setAlternatingRowColors(true);
  outer->addWidget(grid_, 1);

  auto* buttons = new QVBoxLayout;
  auto make = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(90, 30);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  btnSelect_ = make("btnSelect", QStringLiteral("选择(&S)"));
  btnSelect_->setStyleSheet(QStringLiteral("color: red;"));
  btnAdd_ = make("btnAdd", QStringLiteral("新增(&A)"));
  btnMod_ = make("btnMod", QStringLiteral("修改(&M)"));
  btnDel_ = make("btnDel", QStringLiteral("删除(&D)"));
  btnClose_ = make("btnClose", QStringLiteral("关闭(&C)"));
  buttons->addStretch(1);
  outer->addLayout(buttons);

  connect(btnSelect_, &QPushButton::clicked, this, &TfrmGroup::selectEntry);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmGroup::addEntry);
  connect(btnMod_, &QPushButton::clicked, this, &TfrmGroup::editEntry);
  connect(btnDel_, &QPushButton::clicked, this, &TfrmGroup::deleteEntry);
  connect(btnClose_, &QPushButton::clicked, this, &TfrmGroup::reject);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { selectEntry(); });
}

void TfrmGroup::prepare(int TableType) {
  type_ = TableType;
  // Clearing it means a reused dialog does not report an earlier choice.
  FClassName.clear();
  setWindowTitle(masterdata::dictionaryCaption(TableType));
  reload();
}

int TfrmGroup::ShowME(int TableType) {
  prepare(TableType);
  return runModal(*this);
}

void TfrmGroup::reload() {
  // The current row index is kept across the reload and clamped into range. Example: with five
  // entries and row 4 current, deleting one leaves four, so row 3 becomes current.
  const int keep = currentRow();
  entries_.clear();
  loaded_ = false;
  try {
    for (const masterdata::DictionaryEntry& e : masterdata::loadDictionary(dm_, type_))
      entries_.push_back({e.id, e.text});
    // loaded_ turns true only when the read succeeds; after a failure the grid is emptied and
    // editEntry refuses to run.
    loaded_ = true;
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  // The grid rows are rebuilt from entries_, so grid row r and entries_[r] always describe the
  // same entry.
  grid_->setRowCount(static_cast<int>(entries_.size()));
  for (int r = 0; r < static_cast<int>(entries_.size()); ++r)
    grid_->setItem(r, 0, new QTableWidgetItem(entries_[static_cast<size_t>(r)].text));
  if (!entries_.empty())
    setCurrentEntry(std::clamp(keep, 0, static_cast<int>(entries_.size()) - 1));
}

QStringList TfrmGroup::entries() const {
  QStringList out;
  for (const Entry& e : entries_) out << e.text;
  return out;
}

int TfrmGroup::currentRow() const {
  const int r = grid_->currentRow();
  // Gives -1 when there is no current row or it lies past entries_.
  return r >= 0 && r < static_cast<int>(entries_.size()) ? r : -1;
}

void TfrmGroup::setCurrentEntry(int row) {
  if (row >= 0 && row < grid_->rowCount()) grid_->setCurrentCell(row, 0);
}

void TfrmGroup::selectEntry() {
  const int r = currentRow();
  if (r < 0) return;
  const QString text = entries_[static_cast<size_t>(r)].text.trimmed();
  // A blank entry is not taken as a choice, and the dialog stays open.
  if (text.isEmpty()) return;
  FClassName = text;
  accept();
}

void TfrmGroup::addEntry() {
  try {
    TfrmEditType dialog(dm_, this);
    dialog.FType = type_;
    // After a save the list reloads and the last row becomes current.
    connect(&dialog, &TfrmEditType::entrySaved, this, [this] {
      reload();
      setCurrentEntry(grid_->rowCount() - 1);
    });
    emit editDialogOpened(&dialog);
    dialog.AddRecord();
  } catch (const std::exception& e) {
    // Errors from creating or running the entry dialog are shown after "打开窗体失败。".
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
  }
}

void TfrmGroup::editEntry() {
  const int r = currentRow();
  if (!loaded_ || r < 0) {
    ShowWarning(masterdata::kDictionaryNoRows);
    return;
  }
  try {
    TfrmEditType dialog(dm_, this);
    dialog.FType = type_;
    // The entry is copied by value because entrySaved triggers reload, which clears entries_ while
    // the dialog is still open.
    const Entry entry = entries_[static_cast<size_t>(r)];
    dialog.setEntry(entry.id, entry.text);
    connect(&dialog, &TfrmEditType::entrySaved, this, &TfrmGroup::reload);
    emit editDialogOpened(&dialog);
    dialog.EditRecord(QString::number(entry.id));
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
  }
}

void TfrmGroup::deleteEntry() {
  const int r = currentRow();
  // Without a current row nothing happens and nothing is asked.
  if (r < 0) return;
  if (!AskYesNo(masterdata::kDictionaryAskDelete)) return;
  try {
    masterdata::deleteDictionaryEntry(dm_, entries_[static_cast<size_t>(r)].id);
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  // The list reloads even when the delete failed, so the grid matches the database again.
  reload();
}

}  // namespace qm::ui
