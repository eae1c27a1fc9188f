#pragma once
// Trading units (ZLCUSTOM): customers and suppliers in one table. The
// record, the dialog's checks, insert and change (the advance balances are
// never touched here), the code change over the bills and money documents,
// the delete rule, the pinyin codes, the list page's conditions and the
// chooser's.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/common/Money.h"
#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/masterdata/ClassTrees.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/masterdata/MasterData.h"

namespace qm::data {
class Tdm;
}

namespace qm::masterdata {

struct TradingUnit {
  QString code;                          // CUSCODE
  QString name;                          // CUSNAME
  QString contact;                       // CUSMAN
  QString phone;                         // CUSPHONE
  QString fax;                           // CUSFAX
  QString email;                         // CUSEMAIL
  QString address;                       // CUSADDR
  QString url;                           // CUSURL
  QString bank;                          // CUSBANK
  QString account;                       // CUSACCNO
  QString taxNo;                         // CUSTAXNO
  QString note;                          // CUSNOTE
  std::int64_t classId = 0;              // CLASSID; 0 = none
  bool inUse = true;                     // CUSSTATE
  QString imCode;                        // IMCODE
  Money advanceReceived;                 // YSMONEY (read only here: money documents keep it)
  Money advancePaid;                     // YFMONEY (read only here)
  QString inputDate, lastDate, operMan;  // read only
};

std::optional<TradingUnit> loadTradingUnit(data::AccountSetRef conn, const QString& code);

// The next automatic unit code ("K" and five digits) through GetAutoCode.
QString nextTradingUnitCode(data::Tdm& dm, QString* failureMessage = nullptr);

// The dialog's checks in order: empty code "编码不能为空。" (CUSCODE), empty
// name "名称不能为空。" (CUSNAME), no class "所属分类不能为空。" (CLASSID),
// new only (and not autoCode): the code exists "系统已存在相同的编码，请重新录入。"
// (CUSCODE, selected). No test on names.
std::optional<InputProblem> checkTradingUnit(data::AccountSetRef conn, const TradingUnit& u,
                                             EditMode mode, bool autoCode = false);

// Inserts the unit with both advance balances 0 and returns the code used
// (a fresh "K" code in the same transaction when `autoCode`). Throws
// MasterDataError / db::DbError as insertGoods.
QString insertTradingUnit(data::AccountSetRef conn, const TradingUnit& u, const SaveContext& ctx,
                          bool autoCode = false);
// Saves every column of u.code except INPUTDATE, YSMONEY and YFMONEY. False
// when the unit no longer exists. Nothing outside ZLCUSTOM changes.
bool updateTradingUnit(data::AccountSetRef conn, const TradingUnit& u, const SaveContext& ctx);

// "修改编码" over BUSBILL, RKBILL, INITMONEY, YSYFMONEY, SKFKBILL and ZLCUSTOM.
CodeChangeOutcome changeTradingUnitCode(data::AccountSetRef conn, const QString& oldCode,
                                        const QString& newCode);

bool isTradingUnitInUse(data::AccountSetRef conn, const QString& code);
DeleteOutcome deleteTradingUnit(data::AccountSetRef conn, const QString& code);
BatchDeleteResult deleteTradingUnitBatch(data::AccountSetRef conn, const QStringList& codes);

// "生成拼音简码" for the given codes / for every unit; one transaction.
int generateTradingUnitShortCodes(data::AccountSetRef conn, const QStringList& codes);
int generateAllTradingUnitShortCodes(data::AccountSetRef conn);

// The list page (named query "fdZlCustom").
const std::vector<SearchField>& tradingUnitSearchFields();
data::QueryCondition tradingUnitSearchCondition(const QString& column, const QString& text,
                                                bool exact);

// The chooser (named query "fdSelectCustom"): " WHERE CUSSTATE=TRUE " (stopped
// units are never offered) with the class filter, or with the search
// " AND (CusCode LIKE :key OR CusName LIKE :key OR CusMan LIKE :key OR
// CusPhone LIKE :key OR CusAddr LIKE :key OR UPPER(IMCode) LIKE UPPER(:key))".
inline const QString kTradingUnitChooserQuery = QStringLiteral("fdSelectCustom");
data::QueryCondition tradingUnitChooserCondition(const ClassTree& tree, std::int64_t classId = 0);
data::QueryCondition tradingUnitChooserSearch(const QString& text);
std::vector<TradingUnit> searchTradingUnitsForChooser(data::AccountSetRef conn,
                                                      const QString& text);

inline const QString kTradingUnitCodeEmpty = QStringLiteral("编码不能为空。");
inline const QString kTradingUnitNameEmpty = QStringLiteral("名称不能为空。");
inline const QString kTradingUnitStateEmpty = QStringLiteral("使用状态不能为空。");
inline const QString kTradingUnitClassEmpty = QStringLiteral("所属分类不能为空。");
inline const QString kTradingUnitCodeExists = QStringLiteral("系统已存在相同的编码，请重新录入。");
inline const QString kTradingUnitAskStop =
    QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？");
inline const QString kTradingUnitInUse =
    QStringLiteral("该往来位已经开始使用，不能删除，如不使用请修改为停用状态。");
inline const QString kTradingUnitCodeChanged =
    QStringLiteral("编码修改成功，刷新客户供应商资料窗口将会看到已修改的编码。");
inline const QString kTradingUnitChooserHint =
    QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

}  // namespace qm::masterdata
