#pragma once
// Warehouses (ZLCKINFO). A warehouse is known by its name: bills hold it in
// CKNAME (BUSBILL, RKBILL, PDBILL), transfers in INCK and OUTCK (DBBILL),
// stock rows in STOCKINFO.CKNAME. The rename runs over all of them in one
// transaction. The default warehouse of new bills is the DefaultCK setting
// (read back through Tdm::GetDefaultCK).

#include <QString>
#include <QStringList>
#include <optional>

#include "engine/data/AccountSetRef.h"
#include "engine/db/Database.h"
#include "engine/masterdata/CodeCascade.h"
#include "engine/masterdata/MasterData.h"

namespace qm::data {
class Tdm;
}

namespace qm::masterdata {

struct Warehouse {
  QString name;                          // CKNAME, the key
  QString address;                       // ADDR
  QString keeper;                        // CKMAN: an employee's name
  QString phone;                         // CKPHONE
  bool inUse = true;                     // CKSTATE
  QString note;                          // CKNOTE
  QString inputDate, lastDate, operMan;  // read only
};

std::optional<Warehouse> loadWarehouse(data::AccountSetRef conn, const QString& name);

// The dialog's checks in order: empty name "仓库名称不能为空。" (CKNAME),
// empty keeper "仓管员不能为空。" (CKMAN), new only: the name exists
// "已存在该仓库名称，请重新输入一个。" (CKNAME, selected). The state drop-down
// belongs to the dialog ("请选择使用状态。").
std::optional<InputProblem> checkWarehouse(data::AccountSetRef conn, const Warehouse& w,
                                           EditMode mode);

// Inserts the warehouse (texts trimmed). Throws db::DbError (a duplicate
// name: isUniqueViolation()).
void insertWarehouse(data::AccountSetRef conn, const Warehouse& w, const SaveContext& ctx);
// Saves every column of w.name except INPUTDATE. False when it no longer
// exists.
bool updateWarehouse(data::AccountSetRef conn, const Warehouse& w, const SaveContext& ctx);

// "修改名称": renames the warehouse in BUSBILL, RKBILL, PDBILL, DBBILL (INCK
// and OUTCK), STOCKINFO and ZLCKINFO in one transaction. The configured
// default warehouse keeps its old name.
CodeChangeOutcome renameWarehouse(data::AccountSetRef conn, const QString& oldName,
                                  const QString& newName);

// In use when a bill, a transfer (either side) or a stock row names it.
bool isWarehouseInUse(data::AccountSetRef conn, const QString& name);
DeleteOutcome deleteWarehouse(data::AccountSetRef conn, const QString& name);

// "设为默认仓库": stores the trimmed name as DefaultCK in SysSet.ini and in
// the run's settings.
bool setDefaultWarehouse(data::Tdm& dm, const QString& name, QString* error = nullptr);
bool isDefaultWarehouse(const data::Tdm& dm, const QString& name);
// The warehouse new bills propose (Tdm::GetDefaultCK).
QString defaultWarehouse(data::Tdm& dm);

// The warehouses a bill may choose: those in use, in the database's order
// ("SELECT CKName FROM ZlCKInfo where CKState=true"); with a text, only
// those whose name contains it or whose pinyin initials start with it
// (letters compared without regard to case).
QStringList warehouseNamesForChoice(data::AccountSetRef conn, const QString& text = {});
// Every warehouse name (report filters).
QStringList allWarehouseNames(data::AccountSetRef conn);

inline const QString kWarehouseNameEmpty = QStringLiteral("仓库名称不能为空。");
inline const QString kWarehouseKeeperEmpty = QStringLiteral("仓管员不能为空。");
inline const QString kWarehouseStateEmpty = QStringLiteral("请选择使用状态。");
inline const QString kWarehouseNameExists = QStringLiteral("已存在该仓库名称，请重新输入一个。");
inline const QString kWarehouseTaken = QStringLiteral("系统已存在相同仓库，请重新输入。");
inline const QString kWarehouseInUse = QStringLiteral("该仓库已使用，不有删除");
inline const QString kWarehouseRenamed =
    QStringLiteral("名称修改成功，刷新仓库资料窗口将会看到已修改的名称。");
inline const QString kWarehouseNoRows = QStringLiteral("当前没有仓库信息。");

}  // namespace qm::masterdata
