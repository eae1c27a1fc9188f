#pragma once
// The left panel of the bill lists, tab "查询信息": the year list
// (lstYear: "上一年", "下一年", "前年", "去年", "今年"), the month list
// (lstMonth: "1月份" … "12月份", "全年", "上半年", "下半年"), the date
// pickers dt1 "开始日期" and dt2 "结束日期", the field search ("查询字段",
// "查询内容", "确精查询", "查询(&S)") and the option group "选项" with the
// radio buttons rbComfir "已审核单据", rbCancel "未审核单据", rbAll
// "全部单据", and, when the page adds them, rbOver "已结算单据" and
// rbNotOver "未结算单据".
//
// The panel sets the pickers itself (year and month entries by the period
// rules of Periods.h) and tells the page what to do through its signals;
// the page (TfrmBaseDataLeftManager) keeps the search state.

#include <QDate>
#include <QWidget>

#include "forms/base/SearchBar.h"
#include "forms/base/SearchTypes.h"

class QDateEdit;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace qm::ui {

class SearchPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SearchPanel(QWidget* parent = nullptr);

  QTabWidget* tabs;
  QListWidget* lstYear;
  QListWidget* lstMonth;
  QDateEdit* dt1;
  QDateEdit* dt2;
  SearchBar* search;  // its cbbField, edtKey, cbxLike ("确精查询"), btnSearch ("查询(&S)")
  QGroupBox* gbOptions;
  QRadioButton* rbComfir;
  QRadioButton* rbCancel;
  QRadioButton* rbAll;
  QRadioButton* rbOver = nullptr;     // after addSettledOptions()
  QRadioButton* rbNotOver = nullptr;  // after addSettledOptions()

  // Adds "已结算单据" and "未结算单据" to the option group.
  void addSettledOptions();
  // Which settled option is checked.
  SettledFilter settledFilter() const;

  // Sets the pickers (no signal).
  void setPeriod(const QDate& begin, const QDate& end);
  QDate beginDate() const;
  QDate endDate() const;
  // Selects "今年" and the month entry of `today` without a signal.
  void selectInitialEntries(const QDate& today);
  // Checks the radio button of the state without a signal.
  void setBillState(TBillState state);

  // Chooses a year or month entry as a click does (tests, keyboard).
  void chooseYearEntry(const QString& entry, const QDate& today = QDate::currentDate());
  void chooseMonthEntry(const QString& entry);

 signals:
  // A year or month entry set the pickers: reload.
  void periodChosen();
  // A radio button: the state to search with (rbOver / rbNotOver give
  // bsComfir).
  void billStateChosen(TBillState state);
  // "查询(&S)" or Enter in the text box.
  void searchRequested();
  // The field box is opening: the page fills it (FillComboBoxField).
  void fieldsRequested();
};

}  // namespace qm::ui
