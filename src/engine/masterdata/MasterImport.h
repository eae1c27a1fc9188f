#pragma once
// Bulk import of goods, trading units and employees from a workbook sheet
// (Workbook.h): what each of the three import dialogs offers (the mapping
// boxes, the fixed choices, the messages) and the import itself, all rows
// in one transaction: either every row is stored or none.
//
//   const ImportTargetInfo& info = importTargetInfo(ImportTarget::Goods);
//   ImportMapping map{{"SPCODE", "编码"}, {"SPNAME", "名称"}};
//   ImportOutcome r = importSheet(conn, ImportTarget::Goods, sheet, map,
//                                 {classId, true, {}}, ctx);
//   if (r.status != ImportStatus::Done) show r.message (r.level)
//
// A row that cannot be stored is named by its sheet row and column in the
// message: an empty code or name refuses the sheet; a cell that is not a
// number (price, limit), a number out of range or not a date, a text longer
// than its column (in characters), a code with control or invisible
// characters, a code repeated in the sheet or already stored fails it; a
// class that does not exist refuses it. Cell texts are quoted in messages
// as short excerpts. A number of 16 or more digits in a text column is
// stored as read and named in the message of the finished import (the
// spreadsheet has already lost its last digits). Rows with no cell at all
// are no rows (Workbook.h leaves them out).

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/data/AccountSetRef.h"
#include "engine/masterdata/MasterData.h"
#include "engine/masterdata/Workbook.h"

namespace qm::masterdata {

enum class ImportTarget { Goods, TradingUnits, Employees };

// How a mapped cell becomes the stored value.
enum class ImportValue {
  Text,   // trimmed text; null when unmapped or empty
  Price,  // exact decimal rounded by the price format; 0 when unmapped or empty
  Count,  // the same by the quantity format
  Date,   // the date of the cell; today when unmapped or empty
};

struct ImportField {
  QString column;   // target column, SPCODE
  QString label;    // "商品编码"
  QString boxName;  // the mapping box's object name, cbbSpCode
  ImportValue value = ImportValue::Text;
  bool required = false;  // the code and the name
};

struct ImportTargetInfo {
  ImportTarget target;
  QString dialogClass;   // TfrmExcelToSp
  QString caption;       // "商品资料导入"
  QString table;         // ZLSPINFO
  QString classTable;    // ZlSpClass
  QString codeColumn;    // SPCODE
  QString nameColumn;    // SPNAME
  std::vector<ImportField> fields;  // the mapping boxes, in the dialog's order
  QString classLabel;    // "所属类别" / "所属分类"
  QString classBox;      // cbbSpClass / cbbClass
  QString stateLabel;    // "使用状态" / "在职状态"
  QString stateBox;      // cbbSpState / cbbState
  QStringList stateChoices;  // first = default = true
  QString sexLabel;      // employees: "姓别"; empty otherwise
  QStringList sexChoices;
  // The warnings of the required choices, in the order they are checked:
  // code column, name column, then the others as each dialog orders them.
  QString needCode, needName, needClass, needState, needSex;
  // The order of the last three checks: "class,state" or "state,class" or
  // "sex,state,class".
  QStringList choiceOrder;
  QString emptyName;      // the warning of an empty name cell
  QString failurePrefix;  // "导入商品资料失败："
  QString helpText;       // "导入帮助"
  QString templateFile;   // relative to the program folder
  QString fileFilter;     // for the open dialog, as Qt writes it
};

const ImportTargetInfo& importTargetInfo(ImportTarget target);

// The information box of an empty code cell (all three dialogs).
inline const QString kImportEmptyCode =
    QStringLiteral("编码列有空值，不能导入，请打开EXCEL文件填写好编码列的内容。");
inline const QString kImportDone = QStringLiteral("本次导入操作已完成。");
// Appended to kImportDone when text columns got numbers of 16 or more
// digits (bank accounts, barcodes typed as numbers), followed by the cells.
inline const QString kImportLostDigits = QStringLiteral(
    "请注意：有%1个单元格是16位以上的数字，EXCEL只保存15位有效数字，其后的数字可能已经丢失，"
    "请核对（在EXCEL中把这些列设为文本格式后重新输入）：");
inline const QString kImportNeedClass =
    QStringLiteral("请选择本次导入的分类，如没有选择，请新建好对应的分类再导。");

// Target column (SPCODE) → sheet column name. A target without an entry
// (or with an empty name) is not mapped.
using ImportMapping = QMap<QString, QString>;

struct ImportChoices {
  std::int64_t classId = 0;  // CLASSID of every row
  bool inUse = true;         // SPSTATE / CUSSTATE / EMPSTATE
  QString sex;               // EMPSEX, employees only
};

enum class ImportStatus { Done, Refused, Failed };
// Which message box the outcome is shown in.
enum class ImportLevel { Info, Warning, Error };

struct ImportOutcome {
  ImportStatus status = ImportStatus::Done;
  ImportLevel level = ImportLevel::Info;
  int rows = 0;       // rows stored (0 unless Done)
  QString message;    // the whole text for the operator
  int sheetRow = 0;   // the row at fault (1-based, as the sheet shows it); 0 = none
  QString column;     // the sheet column at fault ("C"); empty = none
};

// Imports every row of `sheet` in one transaction. Never throws: a failure
// of the database is an outcome with the target's failure prefix.
// `progress` (optional) is called with (rows done, rows in all) now and then.
ImportOutcome importSheet(data::AccountSetRef conn, ImportTarget target,
                          const WorkbookSheet& sheet, const ImportMapping& mapping,
                          const ImportChoices& choices, const SaveContext& ctx,
                          const std::function<void(int, int)>& progress = {});

}  // namespace qm::masterdata
