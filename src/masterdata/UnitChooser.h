#pragma once
// The trading-unit chooser "往来单位选择" (`TfrmSelectCustom`): the class
// tree of ZlCustomClass, a search box and the units in use (stopped units
// are never offered), with "选择", "新增" and "关闭". Bills, money documents
// and report filters open it to pick the customer or supplier; nothing in
// a unit marks it as one or the other, so there is no such filter.
//
//   TfrmSelectCustom chooser(dm, this, edtCustom->text());
//   if (chooser.exec() == QDialog::Accepted) {   // same as FIsSelect()
//     const CustomChoice& c = chooser.choice();
//     ...
//   }
//   // or: if (std::optional<CustomChoice> c = TfrmSelectCustom::pick(dm, this)) ...
//
// Tests drive it without blocking: make it, call search()/selectRow()/
// choose() (or type into edtSearch() and press Enter) and read choice();
// when it runs modally, drive it from a QTimer::singleShot.

#include <QString>
#include <cstdint>
#include <optional>

#include "engine/common/Money.h"
#include "masterdata/MasterChooser.h"

namespace qm::ui {

// The unit the operator chose: the columns of its ZLCUSTOM row, trimmed.
struct CustomChoice {
  QString code;       // CUSCODE  "编码"
  QString name;       // CUSNAME  "名称"
  QString contact;    // CUSMAN   "联系人"
  QString phone;      // CUSPHONE "电话"
  QString fax;        // CUSFAX   "传真"
  QString email;      // CUSEMAIL "邮箱"
  QString address;    // CUSADDR  "联系地址"
  QString url;        // CUSURL   "网站"
  QString bank;       // CUSBANK  "开户行"
  QString accountNo;  // CUSACCNO "开户帐号"
  QString taxNo;      // CUSTAXNO "税号"
  QString note;       // CUSNOTE  "备注说明"
  QString imCode;     // IMCODE   "拼音简码"
  std::int64_t classId = 0;
  Money advanceReceived;  // YSMONEY "预收款余额"
  Money advancePaid;      // YFMONEY "预付款余额"
};

class TfrmSelectCustom : public MasterChooser {
  Q_OBJECT
 public:
  // Loads the class tree and the units in use; a non-empty `searchText`
  // goes into the search box and the first list is searched with it.
  explicit TfrmSelectCustom(data::Tdm& dm, QWidget* parent = nullptr,
                            const QString& searchText = {});
  ~TfrmSelectCustom() override;

  // Runs the chooser modally: the chosen unit, or nullopt when it was
  // closed without a choice.
  static std::optional<CustomChoice> pick(data::Tdm& dm, QWidget* parent = nullptr,
                                          const QString& searchText = {});

  // Valid when FIsSelect().
  const CustomChoice& choice() const { return choice_; }

 protected:
  std::unique_ptr<data::RowSource> query(const QString& text, qint64 classId) override;
  void takeChoice(const data::Row& row, const QueryModel& model) override;
  void runNewRecordDialog() override;

 private:
  CustomChoice choice_;
};

}  // namespace qm::ui
