#pragma once
// TfrmSysSet "系统设置": three pages, "公司信息" (the company header of the
// account set), "小数点设置" (the display formats of prices, quantities and
// amounts) and "系统参数" (the switches of SysSet.ini). A page's fields are
// loaded each time it shows; "保存(&S)" saves only the page showing, into the
// file and the run's settings at once, and closes the window; "关闭(&C)"
// closes without saving. The engine refuses a save by an operator without
// the right to "系统参数设置" (engine/admin/SystemSettings.h).

#include <QString>
#include <functional>

#include "ui/FormBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class TfrmSysSet : public TfrmBase {
  Q_OBJECT
 public:
  enum Page { CompanyPage = 0, DecimalPage = 1, ParameterPage = 2 };

  explicit TfrmSysSet(data::Tdm& dm, QWidget* parent = nullptr);

  // Which page was saved last; -1 when none.
  int savedPage() const { return savedPage_; }

  QTabWidget* pages() const { return tabs_; }
  QLineEdit* companyField(const QString& column) const;  // "CompanyName", …
  QComboBox* cbbPrice() const { return cbbPrice_; }
  QComboBox* cbbCount() const { return cbbCount_; }
  QComboBox* cbbMoney() const { return cbbMoney_; }
  // The check box of a SysSet key ("ManType", …); nullptr when none.
  QCheckBox* flagBox(const QString& key) const;
  QComboBox* cbbFontSize() const { return cbbFontSize_; }
  QComboBox* cbbIME() const { return cbbIME_; }
  QLineEdit* edtAutoDir() const { return edtAutoDir_; }
  QComboBox* cbbPageCount() const { return cbbPageCount_; }
  QComboBox* cbbDefaultUI() const { return cbbDefaultUI_; }
  QPushButton* btnSave() const { return btnSave_; }

  // The folder chooser of "..." (tests replace it).
  std::function<QString(const QString& current)> chooseFolder;

 public slots:
  void save();  // "保存(&S)"

 private:
  void loadPage(int page);
  bool saveCompany();
  bool saveDecimals();
  bool saveParameters();

  data::Tdm& dm_;
  int savedPage_ = -1;
  QTabWidget* tabs_;
  QList<QPair<QString, QLineEdit*>> company_;
  QPlainTextEdit* mmCompanyNote_;
  QComboBox* cbbPrice_;
  QComboBox* cbbCount_;
  QComboBox* cbbMoney_;
  QList<QPair<QString, QCheckBox*>> flags_;
  QComboBox* cbbFontSize_;
  QComboBox* cbbIME_;
  QLineEdit* edtAutoDir_;
  QComboBox* cbbPageCount_;
  QComboBox* cbbDefaultUI_;
  QPushButton* btnSave_;
};

}  // namespace qm::ui
