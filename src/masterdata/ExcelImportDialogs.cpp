/*
 * Builds the spreadsheet import dialog shared by goods, trading units and employees, each set up
 * from importTargetInfo. Opening a file reads the workbook into book_, lists its sheets and shows
 * the current sheet through SheetModel. Each field's ChoiceBox offers that sheet's column names
 * and is refilled before its list opens, while the class box opens the class dialog instead.
 * startImport checks the choices, builds the mapping, runs importSheet under a progress message
 * and shows the outcome. It closes the dialog as accepted only when the import is done.
 */
#include "masterdata/ExcelImportDialogs.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/data/Tdm.h"
#include "engine/masterdata/ClassTrees.h"
#include "forms/base/InputDialogs.h"
#include "masterdata/ClassDialogs.h"
#include "masterdata/MasterDialogSupport.h"
#include "ui/ErrorText.h"
#include "ui/Messages.h"

namespace qm::ui {

using masterdata::ImportLevel;
using masterdata::ImportStatus;
using masterdata::ImportTarget;

namespace {
const QString kGroupCaption = QStringLiteral("请选择与系统商品表对应的字段");
const QString kOfficeNote = QStringLiteral(
    "需正确安装完整版的微软OFFICE软件才能进行导入，WPS没有导入接口的，如：OFFICE2003,2007等");
}  // namespace

// When beforePopup is set and returns false the list stays closed; the class box uses this to show
// its dialog instead.
void ChoiceBox::showPopup() {
  if (beforePopup && !beforePopup()) return;
  QComboBox::showPopup();
}

// The sheet's rows, read only, under the names of its first row.
class SheetModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setSheet(const masterdata::WorkbookSheet* sheet) {
    beginResetModel();
    sheet_ = sheet;
    endResetModel();
  }
  // The model is flat: a valid parent has no rows, and with no sheet there are neither rows nor
  // columns.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !sheet_ ? 0 : static_cast<int>(sheet_->rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !sheet_ ? 0 : static_cast<int>(sheet_->columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!sheet_ || role != Qt::DisplayRole) return {};
    return sheet_->rows[static_cast<size_t>(index.row())].cell(index.column()).text;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole || !sheet_) return {};
    if (o == Qt::Horizontal) return sheet_->columns.value(section);
    // Vertical headers show each row's sheetRow value instead of its position in the view.
    return sheet_->rows[static_cast<size_t>(section)].sheetRow;
  }

 private:
  // Points into book_, so it must be cleared before book_ is released or replaced, as openWorkbook
  // does.
  const masterdata::WorkbookSheet* sheet_ = nullptr;
};

TfrmExcelImport::TfrmExcelImport(data::Tdm& dm, ImportTarget target, QWidget* parent)
    : TfrmBase(parent), dm_(dm), info_(masterdata::importTargetInfo(target)) {
  setObjectName(info_.dialogClass);
  setWindowTitle(info_.caption);
  buildUi();
}

TfrmExcelImport::~TfrmExcelImport() = default;

void TfrmExcelImport::buildUi() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("EXCEL数据表格"), this));
  cbbSheet = new QComboBox(this);
  cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
  cbbSheet->setMinimumWidth(160);
  top->addWidget(cbbSheet);
  btnOpen = new QPushButton(QStringLiteral("打开要导入的EXCEL文件"), this);
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  top->addWidget(btnOpen);
  auto* note = new QLabel(kOfficeNote, this);
  note->setStyleSheet(QStringLiteral("color: red;"));
  top->addWidget(note, 1);
  root->addLayout(top);

  DBGrid = new QTableView(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->horizontalHeader()->setSectionsMovable(true);
  DBGrid->horizontalHeader()->setResizeContentsPrecision(100);
  model_ = new SheetModel(this);
  DBGrid->setModel(model_);
  root->addWidget(DBGrid, 1);

  auto* group = new QGroupBox(kGroupCaption, this);
  auto* grid = new QGridLayout(group);
  int slot = 0;
  auto place = [&](const QString& label, QWidget* box) {
    // Four label and box pairs fill each grid row: slot 5 goes to row 1, label in column 2 and box
    // in column 3.
    const int r = slot / 4, c = (slot % 4) * 2;
    grid->addWidget(new QLabel(label, group), r, c);
    grid->addWidget(box, r, c + 1);
    ++slot;
  };
  for (const masterdata::ImportField& f : info_.fields) {
    auto* box = new ChoiceBox(group);
    box->setObjectName(f.boxName);
    box->setMinimumWidth(110);
    // Refilling just before the list opens picks up the current sheet's columns and keeps the
    // chosen one.
    box->beforePopup = [this] {
      refillMappingBoxes();
      return true;
    };
    boxes_.emplace_back(f.column, box);
    place(f.label, box);
  }
  cbbClass = new ChoiceBox(group);
  cbbClass->setObjectName(info_.classBox);
  // Returns false so no list opens; the class dialog's result becomes the box's single item.
  cbbClass->beforePopup = [this] {
    chooseClass();
    return false;
  };
  // cbbSex is created only for targets with a sex label; checkChoices and startImport test it for
  // null.
  if (!info_.sexLabel.isEmpty()) {
    cbbSex = fixedChoiceBox("cbbSex", info_.sexChoices);
    place(info_.sexLabel, cbbSex);
  }
  cbbState = fixedChoiceBox(info_.stateBox.toLatin1().constData(), info_.stateChoices);
  place(info_.stateLabel, cbbState);
  place(info_.classLabel, cbbClass);
  root->addWidget(group);

  auto* bottom = new QHBoxLayout;
  btnTemplate = new QPushButton(QStringLiteral("打开导入模板"), this);
  btnTemplate->setObjectName(QStringLiteral("btnTemplate"));
  btnImport = new QPushButton(QStringLiteral("开始导入"), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnExit = new QPushButton(QStringLiteral("退出"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnHelp = new QPushButton(QStringLiteral("导入帮助"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  bottom->addWidget(btnTemplate);
  bottom->addStretch(1);
  for (QPushButton* b : {btnImport, btnExit, btnHelp}) bottom->addWidget(b);
  root->addLayout(bottom);
  // Without autoDefault a focused button does not become the default, so Enter in the dialog
  // presses none of them.
  for (QPushButton* b : {btnOpen, btnTemplate, btnImport, btnExit, btnHelp}) b->setAutoDefault(false);

  connect(btnOpen, &QPushButton::clicked, this, &TfrmExcelImport::openFile);
  connect(btnImport, &QPushButton::clicked, this, &TfrmExcelImport::startImport);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, &TfrmExcelImport::showHelp);
  connect(btnTemplate, &QPushButton::clicked, this, &TfrmExcelImport::openTemplate);
  // Changing the sheet reloads the grid and the boxes; openWorkbook blocks this signal while
  // filling the list and calls loadSheet once itself.
  connect(cbbSheet, &QComboBox::currentTextChanged, this, [this] { loadSheet(); });
  resize(980, 640);
}

ChoiceBox* TfrmExcelImport::mappingBox(const QString& column) const {
  for (const auto& [c, box] : boxes_)
    if (c == column) return box;
  return nullptr;
}

int TfrmExcelImport::shownRows() const { return model_->rowCount(); }

void TfrmExcelImport::openFile() {
  const QString path = messenger().openFileName(info_.caption, QString(), info_.fileFilter);
  if (path.trimmed().isEmpty()) return;
  openWorkbook(path.trimmed());
}

bool TfrmExcelImport::openWorkbook(const QString& path) {
  // The sheet pointer and model are cleared before book_ is released, so nothing points into freed
  // data; after a read error the dialog stays empty.
  sheet_ = nullptr;
  model_->setSheet(nullptr);
  book_.reset();
  QSignalBlocker block(cbbSheet);
  cbbSheet->clear();
  try {
    // The progress message lasts only for the try block, and the reader's callback replaces its
    // text.
    ProgressScope progress(QStringLiteral("正在读取EXCEL文件...请稍后！"));
    book_ = std::make_unique<masterdata::Workbook>(masterdata::readWorkbook(
        path, [&progress](const QString& text) { progress.setText(text); }));
  } catch (const masterdata::WorkbookError& e) {
    // WorkbookError is caught first so its own message is shown; other exceptions are turned into
    // text by errorText.
    ShowError(QStringLiteral("错误，") + e.message());
    return false;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("错误，") + errorText(e));
    return false;
  }
  cbbSheet->addItems(book_->sheetNames());
  cbbSheet->setCurrentIndex(0);
  block.unblock();
  loadSheet();
  return true;
}

void TfrmExcelImport::loadSheet() {
  if (!book_) return;
  sheet_ = book_->sheet(cbbSheet->currentText().trimmed());
  model_->setSheet(sheet_);
  DBGrid->resizeColumnsToContents();
  refillMappingBoxes();
}

void TfrmExcelImport::refillMappingBoxes() {
  // With no sheet loaded, the boxes keep their items.
  if (!sheet_) return;
  for (const auto& [column, box] : boxes_) {
    const QString chosen = box->currentText();
    QSignalBlocker block(box);
    box->clear();
    box->addItem(QString());  // no column
    box->addItems(sheet_->columns);
    // A name the new sheet lacks stays chosen; the import then names it.
    if (!chosen.isEmpty() && box->findText(chosen) < 0) box->addItem(chosen);
    // Example: a chosen "名称" missing from the new sheet is appended and stays current; an empty
    // choice selects the blank item at index 0.
    box->setCurrentIndex(chosen.isEmpty() ? 0 : box->findText(chosen));
  }
}

// An empty reference leaves the box with no item and index -1, which checkChoices then refuses as
// a missing class.
void TfrmExcelImport::setClassReference(const QString& reference) {
  cbbClass->clear();
  if (!reference.isEmpty()) cbbClass->addItem(reference);
  cbbClass->setCurrentIndex(reference.isEmpty() ? -1 : 0);
}

void TfrmExcelImport::chooseClass() {
  TfrmClassSelect dialog(dm_, this);
  dialog.ShowMe(info_.classTable);
  setClassReference(dialog.GetClass());
}

void TfrmExcelImport::showHelp() { ShowYesNo(info_.helpText, kTitleInfo); }

void TfrmExcelImport::openTemplate() {
  const QString path = dm_.AppDir() + info_.templateFile;
  if (!QFileInfo::exists(path)) {
    ShowWarning(QStringLiteral("找不到导入模板文件：") + QDir::toNativeSeparators(path));
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The checks run in a fixed order: code column, name column, then the target's choiceOrder. The
// first gap shows its warning, opens that box and returns false.
bool TfrmExcelImport::checkChoices() {
  auto missing = [](QComboBox* box) { return box->currentText().trimmed().isEmpty(); };
  auto refuse = [](const QString& text, QComboBox* box) {
    ShowWarning(text);
    // showPopup is virtual, so for the class box this runs beforePopup and opens the class dialog,
    // and mapping boxes are refilled first.
    box->showPopup();
    return false;
  };
  if (missing(mappingBox(info_.codeColumn))) return refuse(info_.needCode, mappingBox(info_.codeColumn));
  if (missing(mappingBox(info_.nameColumn))) return refuse(info_.needName, mappingBox(info_.nameColumn));
  for (const QString& choice : info_.choiceOrder) {
    // A class counts as chosen only when classIdFromReference gets a value from the box text.
    if (choice == QLatin1String("class") &&
        !masterdata::classIdFromReference(cbbClass->currentText()))
      return refuse(info_.needClass, cbbClass);
    if (choice == QLatin1String("state") && missing(cbbState))
      return refuse(info_.needState, cbbState);
    if (choice == QLatin1String("sex") && cbbSex && missing(cbbSex))
      return refuse(info_.needSex, cbbSex);
  }
  return true;
}

void TfrmExcelImport::startImport() {
  if (!checkChoices()) return;
  // From here on the dialog closes whatever happens.
  masterdata::ImportMapping mapping;
  for (const auto& [column, box] : boxes_)
    if (!box->currentText().isEmpty()) mapping.insert(column, box->currentText());
  masterdata::ImportChoices choices;
  choices.classId = masterdata::classIdFromReference(cbbClass->currentText()).value_or(0);
  // Index 0 of the state choices means in use; any other index means not in use.
  choices.inUse = cbbState->currentIndex() == 0;
  if (cbbSex) choices.sex = cbbSex->currentText();
  // importSheet takes a sheet reference, so a static empty sheet is passed when none is loaded.
  static const masterdata::WorkbookSheet kNoSheet;
  {
    // The inner block ends the progress message before the outcome message appears.
    ProgressScope progress(QStringLiteral("正在导入数据...请稍后！"));
    outcome_ = masterdata::importSheet(
        dm_, info_.target, sheet_ ? *sheet_ : kNoSheet, mapping, choices, saveContextOf(dm_),
        [&progress](int done, int total) {
          progress.setText(QStringLiteral("正在导入数据...（%1/%2）").arg(done).arg(total));
        });
  }
  switch (outcome_->level) {
    case ImportLevel::Info:
      // A finished import's info message uses ShowYesNo with kTitleInfo; other info messages use
      // ShowInfo.
      if (outcome_->status == ImportStatus::Done)
        ShowYesNo(outcome_->message, kTitleInfo);
      else
        ShowInfo(outcome_->message);
      break;
    case ImportLevel::Warning:
      ShowWarning(outcome_->message);
      break;
    case ImportLevel::Error:
      ShowError(outcome_->message);
      break;
  }
  // Any status other than Done rejects the dialog, even after the outcome was shown.
  done(outcome_->status == ImportStatus::Done ? QDialog::Accepted : QDialog::Rejected);
}

TfrmExcelToSp::TfrmExcelToSp(data::Tdm& dm, QWidget* parent)
    : TfrmExcelImport(dm, ImportTarget::Goods, parent) {}
TfrmExcelToCustom::TfrmExcelToCustom(data::Tdm& dm, QWidget* parent)
    : TfrmExcelImport(dm, ImportTarget::TradingUnits, parent) {}
TfrmExceltoEmp::TfrmExceltoEmp(data::Tdm& dm, QWidget* parent)
    : TfrmExcelImport(dm, ImportTarget::Employees, parent) {}

// Picks the dialog subclass for the target and runs it modally; an exception from building or
// running it is shown as an error.
void runImportDialog(data::Tdm& dm, ImportTarget target, QWidget* parent) {
  try {
    std::unique_ptr<TfrmExcelImport> dialog;
    switch (target) {
      case ImportTarget::Goods:
        dialog = std::make_unique<TfrmExcelToSp>(dm, parent);
        break;
      case ImportTarget::TradingUnits:
        dialog = std::make_unique<TfrmExcelToCustom>(dm, parent);
        break;
      case ImportTarget::Employees:
        dialog = std::make_unique<TfrmExceltoEmp>(dm, parent);
        break;
    }
    runModal(*dialog);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("打开窗体失败。") + errorText(e));
  }
}

}  // namespace qm::ui
