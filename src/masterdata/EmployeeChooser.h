#pragma once
// The employee chooser "员工选择" (`TfrmSelectEmp`): the class tree of
// ZlEmployeeClass (departments), a search box and the employees in post
// (those who left are never offered), with "选择", "新增" and "关闭". Bills
// pick their handler with it (they keep the name), the warehouse dialog its
// keeper.
//
//   if (std::optional<EmployeeChoice> e = TfrmSelectEmp::pick(dm, this))
//     edtJsr->setText(e->name);
//
// Tests drive it as the trading-unit chooser (UnitChooser.h).

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

#include "masterdata/MasterChooser.h"

namespace qm::ui {

// The employee the operator chose: the columns of the ZLEMPLOYEE row, trimmed.
struct EmployeeChoice {
  QString code;              // EMPCODE  "工号"
  QString name;              // EMPNAME  "姓名"
  QString sex;               // EMPSEX   "男性" / "女性"
  QString phone;             // EMPPHONE "电话"
  QString address;           // EMPADDR  "地址"
  QDate joined;              // EMPINDATE "入职日期"
  QString note;              // EMPNOTE  "备注"
  QString imCode;            // IMCODE   "拼音简码"
  std::int64_t classId = 0;  // the department
};

class TfrmSelectEmp : public MasterChooser {
  Q_OBJECT
 public:
  explicit TfrmSelectEmp(data::Tdm& dm, QWidget* parent = nullptr, const QString& searchText = {});
  ~TfrmSelectEmp() override;

  // Runs the chooser modally: the chosen employee, or nullopt.
  static std::optional<EmployeeChoice> pick(data::Tdm& dm, QWidget* parent = nullptr,
                                            const QString& searchText = {});

  // Valid when FIsSelect().
  const EmployeeChoice& choice() const { return choice_; }

 protected:
  std::unique_ptr<data::RowSource> query(const QString& text, qint64 classId) override;
  void takeChoice(const data::Row& row, const QueryModel& model) override;
  void runNewRecordDialog() override;

 private:
  EmployeeChoice choice_;
};

}  // namespace qm::ui
