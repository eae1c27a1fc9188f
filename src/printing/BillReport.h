#pragma once
// TfrmBillReport "单据格式管理": every print of the program goes through it.
// The templates of the print kind on the left, the printer on top, the
// commands on the right: preview, direct print, the designer, and the
// management of the template list (rename, import, export, renumber,
// delete, show, hide).
//
// Callers use the two ShowReport functions at the bottom:
//   bill lists:        ShowReport(dm, TBillType::btSXCH, billCode, this);
//   bill entry forms:  ShowReport(dm, TBillType::btSXCH, master, detail, this);
//   report pages:      ShowReport(dm, TBillType::btDaySale, rows, rows, this, begin, end);
//   labels:            ShowReport(dm, TBillType::btBarCodeBySn, labels, labels, this);
// where master/detail are ReportDatasets (datasetFromRows(columns, rows)).

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

#include "engine/printing/PrintData.h"
#include "engine/printing/PrintKinds.h"
#include "engine/printing/ReportStore.h"
#include "engine/printing/ReportTemplate.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace qm::data {
class Tdm;
}

namespace qm::printing {

struct ReportDocument;

class TfrmBillReport : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmBillReport(data::Tdm& dm, QWidget* parent = nullptr);
  ~TfrmBillReport() override;

  // Bill lists (the code of the current bill), report pages and labels
  // (empty code; the kind's rows for FBeginDate..FEndDate where the engine
  // can make them). Loads the list and shows the dialog modally; a failure
  // to load the list shows "载入报表数据出错：" and no dialog.
  int ShowReport(TBillType BillType, const QString& sBillCode);
  // Entry forms and pages with rows of their own: the two datasets.
  int ShowReport(TBillType BillType, ReportDataset master, ReportDataset detail);

  // The period of a report page (dBeginDate, dEndDate).
  QDate FBeginDate, FEndDate;
  TBillType MyBillType = TBillType::btSXCH;

  // Loads the list (LoadReportList); throws on failure.
  void LoadReportList();
  // The commands, as the buttons run them.
  void PreviewCommand();
  void DirectPrintCommand();
  void DesignCommand();
  void RenameCommand();
  void ImportCommand();
  void ExportCommand();
  void OrderCommand();
  void DeleteCommand();
  void SetVisibleCommand(bool visible);

  const std::vector<ReportEntry>& entries() const { return entries_; }
  // The current template's name; empty when there is none.
  QString currentName() const;
  void setCurrentRow(int row);

  QComboBox* cbbPrinter() const { return cbbPrinter_; }
  QTableWidget* lvReport() const { return lvReport_; }
  QLabel* lbEmpty() const { return lbEmpty_; }
  QCheckBox* chkShowHidden() const { return chkShowHidden_; }
  QCheckBox* chkKeepOpen() const { return chkKeepOpen_; }
  QPushButton* button(const QString& objectName) const;

  // What stands in for the modal windows of printing (tests replace them):
  // the print dialog (true: print), the preview, the designer (true: save).
  std::function<bool(QPrinter&)> runPrintDialog;
  std::function<void(class TfrmReportPreview&)> runPreview;
  std::function<bool(ReportTemplate&, const ReportData&)> runDesigner;
  // Called with the printer after a report was printed (tests).
  std::function<void(QPrinter&, const ReportDocument&)> printed;

 private:
  void buildUi();
  void fillList();
  void fillPrinters();
  bool requireTemplates();
  bool requireName();
  // The template and data of the current template; nullopt after showing
  // the error.
  bool prepare(ReportTemplate& t, ReportData& d);
  ReportData loadData();
  bool printOn(QPrinter& printer, const ReportDocument& doc);
  bool printWithChoice(const ReportDocument& doc, bool direct);
  void afterRun();
  void markPrinted();

  data::Tdm& dm_;
  QString billCode_;
  std::optional<ReportDataset> givenMaster_, givenDetail_;
  std::vector<ReportEntry> entries_;
  bool listLoaded_ = false;
  bool running_ = false;

  QComboBox* cbbPrinter_;
  QTableWidget* lvReport_;
  QLabel* lbEmpty_;
  QCheckBox* chkShowHidden_;
  QCheckBox* chkKeepOpen_;
};

// Shows the print dialog for one print and frees it. Returns the dialog's
// result.
int ShowReport(data::Tdm& dm, TBillType type, const QString& billCode, QWidget* parent = nullptr,
               const QDate& begin = {}, const QDate& end = {});
int ShowReport(data::Tdm& dm, TBillType type, ReportDataset master, ReportDataset detail,
               QWidget* parent = nullptr, const QDate& begin = {}, const QDate& end = {});

// PrintBill of the bill entry forms: re-reads the bill's header (its list
// query with " WHERE BILLCODE=:sCode") and lines and shows the dialog with
// them; no header: error "单据不存在，原因：没保存或已被删除。"; any other
// failure: error "打印出错，错误信息：" + text.
void PrintBillOfForm(data::Tdm& dm, TBillType type, const QString& billCode,
                     QWidget* parent = nullptr);
// PrintRecord of the bill lists: without a current row the warning
// "没有数据可打印。"; with a non-blank code the dialog for it.
void PrintBillOfList(data::Tdm& dm, TBillType type, bool hasCurrentRow, const QString& billCode,
                     QWidget* parent = nullptr);

}  // namespace qm::printing
