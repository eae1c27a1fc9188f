#pragma once
// "系统设置": the company header of the account set (ZlCompany) and the
// settings of SysSet.ini that its pages "小数点设置" and "系统参数" edit. Each
// page saves only its own keys, into the file and into the run's settings at
// once. Only an operator who may use the menu item "系统参数设置" (mmSysSet;
// the administrator always) may save; the check is made here against the
// stored rights, whatever the window shows.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "engine/common/SysSet.h"
#include "engine/data/AccountSetRef.h"
#include "engine/data/CompanyHeader.h"

namespace qm::data {
class Tdm;
}

namespace qm::admin {

namespace msg {
inline const QString kCompanyNameEmpty =
    QStringLiteral("公司名称不能为空，这里将作为所有报表的标题信息打印。");
inline const QString kCompanySaved = QStringLiteral("公司信息保存成功！");
inline const QString kCompanySaveFailed = QStringLiteral("保存失败，错误信息：");
inline const QString kDecimalsSaved = QStringLiteral("小数点设置成功！");
inline const QString kParametersSaved = QStringLiteral("参数已更改成功！");
inline const QString kNoSettingsRight =
    QStringLiteral("您没有系统参数设置的操作权限，请在系统管理-操作员选项分配操作权限。");
}  // namespace msg

// A key of SysSet.ini and its text as the file holds it.
using SettingText = std::pair<QString, QString>;

// Whether the operator may save settings: the administrator, or an operator
// whose rights row of "mmSysSet" is granted.
bool maySaveSettings(data::AccountSetRef set, const QString& userCode);

// ---- "公司信息" ----
// The header as the account set holds it now. Throws db::DbError.
data::CompanyHeader loadCompany(data::AccountSetRef set);
// Stores the nine trimmed fields into the ZlCompany row (a new row when the
// table is empty). Throws OperatorRefused (no right, empty name) or
// db::DbError.
void saveCompanyHeader(data::AccountSetRef set, const QString& actorCode,
                       const data::CompanyHeader& header);

// ---- "小数点设置" ----
// A digit count 0–4 as its display format: "0." and n zeros.
QString decimalFormat(int digits);
// The number of characters after the "." (0 when there is none), at most 4.
int decimalDigits(const QString& format);
struct DecimalPage {
  int price = 2, count = 0, money = 2;
};
DecimalPage decimalPageOf(const Settings& settings);
std::vector<SettingText> decimalPageKeys(const DecimalPage& page);

// ---- "系统参数" ----
struct ParameterPage {
  bool IfLogin = false;
  int FontSize = 8;
  bool AutoSpCode = true, AutoCusCode = true, AutoEmpCode = true;
  QString IME;
  QString AutoDir;
  bool SavedPopPrint = false, SaveAndSh = false, ManType = false;
  bool iOutPriceInCos = false, iInPriceInCos = false, iStockTip = false, iShowZero = false;
  bool iShowWarning = false, iPage = false;
  int PageCount = 100;
  int iDefaultUI = 1;
  bool SpState = false, SameSpName = false, SameSpKg = false;
};
// The page's values from the run's settings (AutoDir: AppDir + "Backup" when
// empty).
ParameterPage parameterPageOf(const Settings& settings, const QString& appDir);
std::vector<SettingText> parameterPageKeys(const ParameterPage& page);
// The choices of the lists.
QStringList fontSizeChoices();   // "8" … "22"
QStringList pageCountChoices();  // "100", "150" … "500"
QStringList defaultUiChoices();  // the seven home-page tabs, positions 0–6
// A font size text as stored: 8 when it is not a number.
int fontSizeOf(const QString& text);

// Writes the keys into SysSet.ini and the data module's run settings.
// Throws OperatorRefused without the right; false with `error` when the
// file could not be written (the keys written before stay).
bool saveSettingsPage(data::Tdm& dm, const std::vector<SettingText>& keys, QString* error);
// Saves the company header as the logged-in operator. Printing reads the
// header when it prints, so it uses the new one at once; the main window's
// caption keeps the name it was given at the start.
void saveCompany(data::Tdm& dm, const data::CompanyHeader& header);

}  // namespace qm::admin
