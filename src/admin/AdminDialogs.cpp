/*
 * Builds three administration dialogs on TfrmBase. TfrmInitSys shows one row per entry of
 * admin::clearableTables(). Its radio buttons tick rows in bulk, and start passes the ticked flags
 * in row order to admin::ClearTables, then writes each row's outcome back into the same row. The
 * row index is therefore the shared key between the table list, the ticked vector and the result
 * vectors. TfrmSQL sends the editor's text either to RunSqlQuery, which fills a
 * QStandardItemModel, or to RunSqlUpdate. TfrmLockSys is a frameless dialog that closes only
 * through unlock or quitProgram; these set fIfLocal_ first, and until then closing, Escape and
 * reject are refused with a warning.
 */
#include "admin/AdminDialogs.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/admin/DataClearing.h"
#include "engine/admin/SqlScript.h"
#include "engine/data/Tdm.h"
#include "ui/Messages.h"

namespace qm::ui {

// ---------------------------------------------------------------- TfrmInitSys

namespace {
// Column indices of list_. Only kColTable carries the check box that tickAll, tickBusiness and
// start read, while kColStatus receives the per-row result text.
constexpr int kColTable = 0, kColDescription = 1, kColStatus = 2;
}

TfrmInitSys::TfrmInitSys(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmInitSys"));
  setWindowTitle(QStringLiteral("系统初始化"));

  rbAll_ = new QRadioButton(QStringLiteral("全选"), this);
  rbAll_->setObjectName(QStringLiteral("rbAll"));
  rbNone_ = new QRadioButton(QStringLiteral("全不选"), this);
  rbNone_->setObjectName(QStringLiteral("rbNone"));
  rbBusiness_ = new QRadioButton(QStringLiteral("清空业务数据，保留基础资料"), this);
  rbBusiness_->setObjectName(QStringLiteral("rbBusiness"));
  rbEverything_ = new QRadioButton(QStringLiteral("清空系统所有数据"), this);
  rbEverything_->setObjectName(QStringLiteral("rbEverything"));
  auto* group = new QButtonGroup(this);
  // The group makes the four radio buttons exclusive, so only one preset is shown as chosen at a
  // time; ticking rows by hand afterwards does not clear it.
  for (QRadioButton* b : {rbAll_, rbNone_, rbBusiness_, rbEverything_}) group->addButton(b);
  auto* noteBusiness =
      new QLabel(QStringLiteral("说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"), this);
  auto* noteEverything = new QLabel(QStringLiteral("说明：此项操作将清空所有系统数据，操作前请谨慎"), this);
  noteEverything->setStyleSheet(QStringLiteral("color: #c0392b;"));

  btnMore_ = new QPushButton(QStringLiteral("高级选项>>"), this);
  btnMore_->setObjectName(QStringLiteral("btnMore"));
  btnStart_ = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
  btnStart_->setObjectName(QStringLiteral("btnStart"));

  // Row r of list_ mirrors element r of this list. tickBusiness reads businessData at the same
  // index, and start depends on it when it builds ticked and reads result.status and
  // result.errors.
  const auto& tables = admin::clearableTables();
  list_ = new QTableWidget(int(tables.size()), 3, this);
  list_->setObjectName(QStringLiteral("lvTables"));
  list_->setHorizontalHeaderLabels(
      {QStringLiteral("表名"), QStringLiteral("表名描述"), QStringLiteral("状态")});
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < int(tables.size()); ++r) {
    auto* name = new QTableWidgetItem(tables[size_t(r)].table);
    // The item is not editable, so its text stays the table name and only its check state changes.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    name->setCheckState(Qt::Unchecked);
    list_->setItem(r, kColTable, name);
    list_->setItem(r, kColDescription, new QTableWidgetItem(tables[size_t(r)].description));
    // An empty status item is created for every row so that start can set text, tooltip and colour
    // without checking for null.
    list_->setItem(r, kColStatus, new QTableWidgetItem);
  }
  list_->horizontalHeader()->setSectionResizeMode(kColDescription, QHeaderView::Stretch);
  list_->setColumnWidth(kColTable, 150);

  auto* options = new QVBoxLayout;
  auto* row1 = new QHBoxLayout;
  row1->addWidget(rbAll_);
  row1->addWidget(rbNone_);
  row1->addStretch();
  options->addLayout(row1);
  options->addWidget(rbBusiness_);
  options->addWidget(noteBusiness);
  options->addWidget(rbEverything_);
  options->addWidget(noteEverything);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnMore_);
  buttons->addStretch();
  buttons->addWidget(btnStart_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addLayout(buttons);
  layout->addWidget(list_, 1);

  connect(rbAll_, &QRadioButton::clicked, this, [this] { tickAll(true); });
  // Clearing everything ticks the same rows as rbAll. The two differ only later: start passes
  // rbBusiness_->isChecked(), which is false for both.
  connect(rbEverything_, &QRadioButton::clicked, this, [this] { tickAll(true); });
  connect(rbNone_, &QRadioButton::clicked, this, [this] { tickAll(false); });
  connect(rbBusiness_, &QRadioButton::clicked, this, &TfrmInitSys::tickBusiness);
  connect(btnMore_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
  connect(btnStart_, &QPushButton::clicked, this, &TfrmInitSys::start);
  resize(520, kSmallHeight);
  // Hides the list and fixes the small height after the 520-pixel-wide resize, so the dialog opens
  // collapsed.
  setExpanded(false);
}

// Sets every row's check box to the same state; the row count equals the table list size, as built
// in the constructor.
void TfrmInitSys::tickAll(bool on) {
  for (int r = 0; r < list_->rowCount(); ++r)
    list_->item(r, kColTable)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Ticks exactly the rows whose table entry is marked businessData and unticks the rest. For
// example, with entries flagged true, false, true, rows 0 and 2 are checked.
void TfrmInitSys::tickBusiness() {
  const auto& tables = admin::clearableTables();
  for (int r = 0; r < list_->rowCount(); ++r)
    list_->item(r, kColTable)
        ->setCheckState(tables[size_t(r)].businessData ? Qt::Checked : Qt::Unchecked);
}

void TfrmInitSys::setExpanded(bool expanded) {
  expanded_ = expanded;
  list_->setVisible(expanded);
  btnMore_->setText(expanded ? QStringLiteral("高级选项<<") : QStringLiteral("高级选项>>"));
  // The height is fixed, not just resized, so the operator cannot drag it between the two sizes;
  // only the width stays free.
  setFixedHeight(expanded ? kLargeHeight : kSmallHeight);
}

// Confirms first, then collects the check states. If none is ticked it warns and returns before
// touching the database, so ClearTables always receives at least one true flag.
void TfrmInitSys::start() {
  if (!AskYesNo(QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？"))) return;
  std::vector<bool> ticked;
  for (int r = 0; r < list_->rowCount(); ++r)
    ticked.push_back(list_->item(r, kColTable)->checkState() == Qt::Checked);
  // For example, ticked = {false, true, false} finds a true at index 1 and the clearing goes
  // ahead; all false returns here.
  if (std::find(ticked.begin(), ticked.end(), true) == ticked.end())
    return ShowWarning(QStringLiteral("至少要选中一个项目。"));
  // Blanks the status column so that results from an earlier run cannot be mistaken for this
  // one's.
  for (int r = 0; r < list_->rowCount(); ++r) list_->item(r, kColStatus)->setText(QString());
  admin::ClearResult result;
  {
    // The inner block ends the progress scope before the results are painted into the list.
    ProgressScope progress(QStringLiteral("正在清除数据...请稍后！"));
    // The business flag is true only when that radio button is checked. Ticks made by hand or with
    // the other presets pass false.
    result = admin::ClearTables(dm_.fdCon(), ticked, rbBusiness_->isChecked(), dm_.CurUserName());
  }
  for (int r = 0; r < list_->rowCount(); ++r) {
    QTableWidgetItem* status = list_->item(r, kColStatus);
    // Status and error vectors are read by row index, so they must have one entry per listed
    // table. The error text goes into the tooltip, and Failed rows turn red while all others turn
    // green.
    status->setText(admin::clearStatusText(result.status[size_t(r)]));
    status->setToolTip(result.errors[size_t(r)]);
    status->setForeground(result.status[size_t(r)] == admin::ClearStatus::Failed ? Qt::red
                                                                                : Qt::darkGreen);
  }
  if (!expanded_) setExpanded(true);  // the result is shown in the list
}

// -------------------------------------------------------------------- TfrmSQL

TfrmSQL::TfrmSQL(data::Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
  setObjectName(QStringLiteral("TfrmSQL"));
  setWindowTitle(QStringLiteral("SQL脚本维护工具"));
  rbQuery_ = new QRadioButton(QStringLiteral("查询命令"), this);
  rbQuery_->setObjectName(QStringLiteral("rbQuery"));
  rbUpdate_ = new QRadioButton(QStringLiteral("更新命令"), this);
  rbUpdate_->setObjectName(QStringLiteral("rbUpdate"));
  // Update is the default mode, so execute calls RunSqlUpdate unless the query button is chosen.
  rbUpdate_->setChecked(true);
  auto* btnRun = new QPushButton(QStringLiteral("执行"), this);
  btnRun->setObjectName(QStringLiteral("btnRun"));
  auto* btnLoad = new QPushButton(QStringLiteral("载入SQL文件"), this);
  btnLoad->setObjectName(QStringLiteral("btnLoad"));
  auto* btnClear = new QPushButton(QStringLiteral("清空命令"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  auto* btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  mmSQL_ = new QPlainTextEdit(this);
  mmSQL_->setObjectName(QStringLiteral("mmSQL"));
  FormBehaviour::keepEnter(mmSQL_);
  model_ = new QStandardItemModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("fdSQLScript"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

  auto* bar = new QHBoxLayout;
  bar->addWidget(rbQuery_);
  bar->addWidget(rbUpdate_);
  bar->addStretch();
  for (QPushButton* b : {btnRun, btnLoad, btnClear, btnExit}) bar->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(mmSQL_, 1);
  layout->addWidget(grid_, 2);
  resize(760, 560);

  connect(btnRun, &QPushButton::clicked, this, &TfrmSQL::execute);
  connect(btnLoad, &QPushButton::clicked, this, &TfrmSQL::loadFile);
  connect(btnClear, &QPushButton::clicked, this, [this] {
    mmSQL_->clear();
    mmSQL_->setFocus();
  });
  // Clears any result grid before closing, so a reused dialog does not show old rows.
  connect(btnExit, &QPushButton::clicked, this, [this] {
    model_->clear();
    accept();
  });
  mmSQL_->setFocus();
}

void TfrmSQL::execute() {
  const QString text = mmSQL_->toPlainText();
  // Text made only of whitespace counts as empty and is refused before reaching the database.
  if (text.trimmed().isEmpty()) {
    ShowWarning(QStringLiteral("SQL命令不能为空。"));
    mmSQL_->setFocus();
    return;
  }
  if (rbQuery_->isChecked()) {
    try {
      // The model is cleared only after RunSqlQuery returns, so a failing query throws past it and
      // the previous grid stays shown.
      const admin::SqlQueryResult result = admin::RunSqlQuery(dm_.fdCon(), text);
      model_->clear();
      model_->setHorizontalHeaderLabels(result.columns);
      for (const auto& row : result.rows) {
        QList<QStandardItem*> items;
        // Each cell is converted with db::valueToText, and every row is appended in the order the
        // result gives.
        for (const db::Value& v : row) items << new QStandardItem(db::valueToText(v));
        model_->appendRow(items);
      }
      grid_->resizeColumnsToContents();
      // After fitting each column to its contents, adds 20 pixels; for example, a 64-pixel column
      // becomes 84.
      for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, grid_->columnWidth(c) + 20);
    } catch (const db::DbError& e) {
      ShowWarning(QStringLiteral("查询失败：") + e.text());
    }
    // Returns so that a query never falls through to the update branch.
    return;
  }
  try {
    admin::RunSqlUpdate(dm_.fdCon(), text);
    ShowInfo(QStringLiteral("更新成功。"));
  } catch (const db::DbError& e) {
    ShowWarning(QStringLiteral("更新失败：") + e.text());
  }
}

// Loads the file's whole content as UTF-8 into the editor, replacing what was typed; nothing is
// executed. A cancelled file dialog gives an empty path and changes nothing.
void TfrmSQL::loadFile() {
  const QString path = messenger().openFileName(QStringLiteral("载入SQL文件"), QString(),
                                                QStringLiteral("SQL 文件 (*.txt *.sql)"));
  if (path.isEmpty()) return;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return ShowWarning(QStringLiteral("无法打开文件：") + f.errorString());
  mmSQL_->setPlainText(QString::fromUtf8(f.readAll()));
}

// ---------------------------------------------------------------- TfrmLockSys

TfrmLockSys::TfrmLockSys(std::function<bool(const QString&)> verify, std::function<void()> quit,
                         QWidget* parent)
    : TfrmBase(parent), verify_(std::move(verify)), quit_(std::move(quit)) {
  setObjectName(QStringLiteral("TfrmLockSys"));
  setWindowTitle(QStringLiteral("系统锁定"));
  // No window buttons; the window covers the main window so that nothing of
  // the work shows while it is locked.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // Without this attribute a QDialog subclass does not paint the style sheet background. The
  // selector writes the namespace separator as "--", as Qt style sheets require.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("qm--ui--TfrmLockSys { background: #2c3e50; }"
                               "QLabel { color: white; }"));
  auto* prompt = new QLabel(QStringLiteral("系统已锁定，请输入密码："), this);
  edtPassword_ = new QLineEdit(this);
  edtPassword_->setObjectName(QStringLiteral("edtPassword"));
  edtPassword_->setEchoMode(QLineEdit::Password);
  edtPassword_->setMinimumWidth(220);
  auto* btnUnlock = new QPushButton(QStringLiteral("解锁"), this);
  btnUnlock->setObjectName(QStringLiteral("btnUnlock"));
  btnUnlock->setDefault(true);
  auto* btnQuit = new QPushButton(QStringLiteral("退出系统"), this);
  btnQuit->setObjectName(QStringLiteral("btnQuit"));
  auto* panel = new QVBoxLayout;
  panel->addWidget(prompt);
  panel->addWidget(edtPassword_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnUnlock);
  buttons->addWidget(btnQuit);
  panel->addLayout(buttons);
  auto* outer = new QHBoxLayout;
  outer->addStretch();
  outer->addLayout(panel);
  outer->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addLayout(outer);
  layout->addStretch();
  FormBehaviour::keepEnter(edtPassword_);
  connect(edtPassword_, &QLineEdit::returnPressed, this, &TfrmLockSys::unlock);
  connect(btnUnlock, &QPushButton::clicked, this, &TfrmLockSys::unlock);
  connect(btnQuit, &QPushButton::clicked, this, &TfrmLockSys::quitProgram);
  // Covers the parent's whole window frame when it is visible; otherwise a standalone 640×400
  // window is used.
  if (parent && parent->window()->isVisible())
    setGeometry(parent->window()->frameGeometry());
  else
    resize(640, 400);
  edtPassword_->setFocus();
}

void TfrmLockSys::unlock() {
  // A missing verify function counts as a wrong password, so the dialog stays locked. On failure
  // the text is selected so the next typing replaces it.
  if (!verify_ || !verify_(edtPassword_->text())) {
    ShowWarning(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"));
    edtPassword_->setFocus();
    edtPassword_->selectAll();
    return;
  }
  // Set before accept so the guards in closeEvent, keyPressEvent and reject no longer stand in the
  // way.
  fIfLocal_ = true;
  accept();
}

void TfrmLockSys::quitProgram() {
  if (!AskYesNo(QStringLiteral("退出系统吗？"))) return;
  // The flag must be set before reject(), or the override below would refuse. quit_ runs only
  // after the dialog has been dismissed.
  fIfLocal_ = true;
  reject();
  if (quit_) quit_();
}

// Until fIfLocal_ is set, the close is ignored and the window stays up.
void TfrmLockSys::closeEvent(QCloseEvent* event) {
  if (fIfLocal_) return TfrmBase::closeEvent(event);
  event->ignore();
  ShowWarning(QStringLiteral("请输入正确的密码解锁。"));
}

void TfrmLockSys::keyPressEvent(QKeyEvent* event) {
  // Escape is consumed here with a warning, so it never reaches the base handling. Other keys pass
  // through unchanged.
  if (event->key() == Qt::Key_Escape && !fIfLocal_) {
    ShowWarning(QStringLiteral("请输入正确的密码解锁。"));
    return;
  }
  TfrmBase::keyPressEvent(event);
}

// Every path into reject, such as a cancel shortcut, is stopped until unlock or quitProgram has
// set the flag.
void TfrmLockSys::reject() {
  if (!fIfLocal_) {
    ShowWarning(QStringLiteral("请输入正确的密码解锁。"));
    return;
  }
  TfrmBase::reject();
}

}  // namespace qm::ui
