/*
 * The account-set chooser. open() parses the connection mode and opens the catalogue under a
 * progress feed; on failure it warns, offers the mode's settings dialog and builds no window. The
 * window lists the catalogue rows in a grid, and entering a set fills choice_, sets canLogin_ and
 * accepts. In local mode the window can also create, delete and re-password account-set files,
 * each followed by reload(), and done() drops the catalogue connection however the window closes.
 */
#include "app/SelectDB.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/ErrorText.h"
#include "app/AccountSetMessages.h"
#include "app/AddDB.h"
#include "ui/Messages.h"
#include "engine/common/AppPaths.h"
#include "engine/data/AccountSets.h"

namespace qm::ui {

namespace {

const QString kPasswordTitle = QStringLiteral("账套密码");
const QString kListFailed = QStringLiteral("读取账套管理文件失败。");

// Each button gets a fixed object name and a minimum of 120 × 34.
QPushButton* commandButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumSize(120, 34);
  return b;
}

}  // namespace

std::unique_ptr<TfrmSelectDB> TfrmSelectDB::open(const QString& appDir, const Settings& settings,
                                                 const ModeServices& services, QWidget* parent) {
  // An unknown DBType shows a warning and returns before any connection is attempted.
  const std::optional<ConnectionMode> mode = parseConnectionMode(settings.DBType);
  if (!mode) {
    ShowWarning(QStringLiteral("没有该软件连接类型"));
    return nullptr;
  }
  data::CatalogueSession session;
  try {
    // The feed lives only inside the try block, so its progress display is gone before the warning
    // in the catch.
    ProgressFeed progress;  // closes before any message below
    session = services.openCatalogue(appDir, settings, *mode, progress.callback());
  } catch (const std::exception& e) {
    ShowWarning(errorText(e));
    // After the warning the operator gets the server or cloud settings dialog (none in local
    // mode); nullptr is returned either way.
    services.showSettingsDialog(*mode, parent, appDir);
    return nullptr;
  }
  // The mode is set here, overriding whatever openCatalogue stored in the session.
  session.mode = *mode;
  return std::make_unique<TfrmSelectDB>(appDir, settings, std::move(session), parent);
}

TfrmSelectDB::TfrmSelectDB(const QString& appDir, const Settings& settings,
                           data::CatalogueSession session, QWidget* parent)
    : TfrmBase(parent),
      appDir_(appDir),
      settings_(settings),
      session_(std::move(session)),
      grid_(new QTableView(this)),
      model_(new QStandardItemModel(0, ColumnCount, this)),
      btnLogin_(commandButton(this, "btnLogin", QStringLiteral("登陆当前账套"))),
      btnNew_(commandButton(this, "btnNew", QStringLiteral("建立新的账套"))),
      btnDelete_(commandButton(this, "btnDelete", QStringLiteral("删除选中账套"))),
      btnPassword_(commandButton(this, "btnPassword", QStringLiteral("修改账套密码"))) {
  setObjectName(QStringLiteral("TfrmSelectDB"));
  setWindowTitle(QStringLiteral("账套文件管理"));
  // Set at once so choice_ carries the mode even when the window closes without entering a set.
  choice_.mode = session_.mode;

  model_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("DBPWD"),
                                     QStringLiteral("账套名称"), QStringLiteral("建立时间"),
                                     QStringLiteral("账套说明")});
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setAlternatingRowColors(true);
  grid_->setTabKeyNavigation(false);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(26);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->horizontalHeader()->setStretchLastSection(false);
  // ID and DBPWD stay hidden; reload leaves the DBPWD cells empty.
  grid_->setColumnHidden(ColId, true);
  grid_->setColumnHidden(ColPassword, true);
  grid_->setColumnWidth(ColName, 100);
  grid_->setColumnWidth(ColDate, 110);
  grid_->setColumnWidth(ColNote, 230);
  // Just wide enough for the three columns and a scroll bar.
  const int scrollBar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  // Example: with a frame width of 1 and a 16-pixel scroll bar, 100 + 110 + 230 + 2 + 16 = 458.
  grid_->setMinimumWidth(100 + 110 + 230 + 2 * grid_->frameWidth() + scrollBar);
  // Enter in the list goes to the default button: it enters the account set.
  FormBehaviour::keepEnter(grid_);
  // A double click on empty grid space gives an invalid index and is ignored.
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) enterAccountSet();
  });

  btnLogin_->setDefault(true);
  connect(btnLogin_, &QPushButton::clicked, this, &TfrmSelectDB::enterAccountSet);
  connect(btnNew_, &QPushButton::clicked, this, &TfrmSelectDB::newAccountSet);
  connect(btnDelete_, &QPushButton::clicked, this, &TfrmSelectDB::deleteAccountSet);
  connect(btnPassword_, &QPushButton::clicked, this, &TfrmSelectDB::changePassword);

  // Creating, deleting and re-passwording work on the files of the local
  // program folder only.
  const bool local = session_.mode == ConnectionMode::Local;
  // Outside local mode the three buttons are hidden, and their slots also return early.
  btnNew_->setVisible(local);
  btnDelete_->setVisible(local);
  btnPassword_->setVisible(local);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(btnLogin_);
  buttons->addWidget(btnNew_);
  buttons->addWidget(btnDelete_);
  buttons->addWidget(btnPassword_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(12);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  // Width comes from the layout's size hint; height starts at 340.
  resize(minimumSizeHint().width(), 340);

  reload();
  grid_->setFocus();
}

TfrmSelectDB::~TfrmSelectDB() = default;

void TfrmSelectDB::done(int result) {
  // The chooser's catalogue connection ends with the window, whatever way
  // it closes.
  session_.conn.reset();
  TfrmBase::done(result);
}

void TfrmSelectDB::reload() {
  // Cleared first, so a failing read leaves an empty grid behind the error message.
  model_->removeRows(0, model_->rowCount());
  std::vector<data::AccountSetRow> rows;
  try {
    rows = data::listCatalogue(session_);
  } catch (const std::exception& e) {
    ShowError(errorText(e, kListFailed));
    return;
  }
  for (const data::AccountSetRow& r : rows) {
    QList<QStandardItem*> items;
    // The item order must match the Col… column indices; the password column gets an empty item.
    items << new QStandardItem(QString::number(r.id)) << new QStandardItem()
          << new QStandardItem(r.name)
          << new QStandardItem(r.created.toString(QStringLiteral("yyyy-MM-dd")))
          << new QStandardItem(r.note);
    model_->appendRow(items);
  }
  // The first row is preselected so Enter works at once; an empty list selects nothing, and
  // enterAccountSet then reports it.
  if (model_->rowCount() > 0) selectRow(0);
}

QStringList TfrmSelectDB::names() const {
  QStringList list;
  // Names here are not trimmed; currentName trims its result.
  for (int r = 0; r < model_->rowCount(); ++r) list << model_->item(r, ColName)->text();
  return list;
}

void TfrmSelectDB::selectRow(int row) {
  // The current index is what currentName reads, so it is set as well as the row selection.
  grid_->setCurrentIndex(model_->index(row, ColName));
  grid_->selectRow(row);
}

QString TfrmSelectDB::currentName() const {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return {};
  return model_->item(current.row(), ColName)->text().trimmed();
}

bool TfrmSelectDB::currentFileExists() const {
  const QString name = currentName();
  // The name is checked before a path is built from it, so an invalid name yields false without
  // touching the file system.
  return IsValidAccountSetName(name) && QFileInfo(AppPaths(appDir_).accountSetPath(name)).isFile();
}

void TfrmSelectDB::enterAccountSet() {
  if (model_->rowCount() == 0) {
    ShowError(QStringLiteral("当前没有账套信息，不能进入系统。"));
    return;
  }
  const QString name = currentName();
  if (name.isEmpty()) {
    ShowWarning(QStringLiteral("请选择一个账套。"));
    return;
  }
  // No password here: the account-set password guards deleting and
  // re-passwording only.
  choice_.mode = session_.mode;
  choice_.serverDataDir = session_.serverDataDir.trimmed();
  choice_.tenantKey = session_.tenantKey;
  choice_.curDbName = name;
  // Marks that the window closed by entering a set.
  canLogin_ = true;
  accept();
}

void TfrmSelectDB::newAccountSet() {
  if (session_.mode != ConnectionMode::Local) return;
  TfrmAddDB dialog(appDir_, settings_.DefaultDBPassword, this);
  emit addDialogOpened(&dialog);
  // The signal fires before exec(), so a receiver gets the dialog before its modal loop starts;
  // the list reloads whatever the outcome.
  dialog.exec();
  reload();
}

void TfrmSelectDB::deleteAccountSet() {
  if (session_.mode != ConnectionMode::Local) return;
  if (model_->rowCount() == 0) {
    ShowWarning(QStringLiteral("当前没有账套信息。"));
    return;
  }
  const QString name = currentName();
  if (name.isEmpty()) {
    ShowWarning(QStringLiteral("请在列表中选择一个账套后点删除账套。"));
    return;
  }
  if (!currentFileExists()) {
    ShowError(QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    return;
  }
  if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name +
                QStringLiteral(" ]")))
    return;
  // Asked only after the confirmation, with the default password shown in the prompt; checking it
  // is left to deleteAccountSet, whose result showAccountSetResult reports.
  const QString typed = InputText(
      kPasswordTitle,
      QStringLiteral("输入账套密码:(默认为 ") + settings_.DefaultDBPassword + QStringLiteral(")"),
      QString(), true);
  showAccountSetResult(data::deleteAccountSet(appDir_, name, typed));
  reload();
}

void TfrmSelectDB::changePassword() {
  if (session_.mode != ConnectionMode::Local) return;
  if (model_->rowCount() == 0) {
    ShowWarning(QStringLiteral("当前没有账套信息。"));
    return;
  }
  const QString name = currentName();
  if (name.isEmpty()) {
    ShowWarning(QStringLiteral("请选择一个账套。"));
    return;
  }
  if (!currentFileExists()) {
    ShowError(QStringLiteral("当前选中的账套文件不存在。"));
    return;
  }
  // All three prompts run before any check; the old password and the match of the two new entries
  // are judged by changeAccountSetPassword.
  const QString oldPassword = InputText(
      kPasswordTitle,
      QStringLiteral("请输入旧密码：(默认为 ") + settings_.DefaultDBPassword + QStringLiteral(")"),
      QString(), true);
  const QString newPassword =
      InputText(kPasswordTitle, QStringLiteral("请输入新密码："), QString(), true);
  const QString again =
      InputText(kPasswordTitle, QStringLiteral("请再次输入新密码："), QString(), true);
  showAccountSetResult(
      data::changeAccountSetPassword(appDir_, name, oldPassword, newPassword, again));
  // The row is remembered because reload() reselects row 0; it is restored only if it still
  // exists.
  const int row = grid_->currentIndex().row();
  reload();
  if (row >= 0 && row < model_->rowCount()) selectRow(row);
}

}  // namespace qm::ui
