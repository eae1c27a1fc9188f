#pragma once
// What each of the eight bill list pages shows and says: its caption, named
// query, line table, custom-caption filters, right, print kind, the columns
// of its main and detail grids with their titles and footer sums, its
// search fields and the texts of its commands. One row per kind in
// BillLists.cpp; the list page base is configured from it, so a list page
// of a kind holds no list of its own.
//
//   const BillListDef& d = billListDef(BillKind::JH);
//   d.caption           // "采购进货管理"
//   d.mainColumns       // {"BILLCODE", "单据编号"}, …, {"NOGET", "未付金额", sum}
//   d.searchFields      // {"CKNAME", "仓库名称"}, …

#include <QString>
#include <vector>

#include "engine/bills/BillKinds.h"

namespace qm::bills {

struct BillListColumn {
  QString field;  // column of the named query (upper case)
  QString title;
  bool sum = false;     // footer sum
  bool hidden = false;  // present but not shown (SH on the sales page)
};

struct BillSearchField {
  QString field;    // column searched (fixed in code; never typed by the operator)
  QString caption;  // entry of the search-field box
};

struct BillListDef {
  BillKind kind;
  QString pageClass;  // "TfrmSXCH": the page kind the main window opens
  QString formName;   // "frmSXCH": the name its layouts are stored under
  QString caption;    // "销售送货单管理"
  QString module;     // "mmSXCH": the menu item whose rights apply
  QString query;      // "fdSXCH1": the named query of the main grid
  QString lineTable;  // "BUSBILL_2"
  // Custom captions (GetFieldInfo): the main grid's table and FLAG (empty
  // FLAG: the table alone), the detail grid's table.
  QString fieldInfoTable, fieldInfoFlag, detailFieldInfoTable;
  QString printKind;  // "btSXCH"
  // The head of the search condition: the kind's code is bound as :kind
  // where the table holds several kinds; else the table holds one kind.
  bool filtersByKind = true;
  // The radio buttons "已结算单据" / "未结算单据" (sales and purchase).
  bool settledOptions = false;
  // Warning of 查看 when the current bill code is blank.
  QString viewBlankText;
  // Information of 审核 and 去审 on an empty list.
  QString noRowText;
  // The kind's bill form exists in this program; until it does, 新建, 修改
  // and 查看 stay disabled on the page.
  bool hasBillForm = true;
  std::vector<BillListColumn> mainColumns;
  std::vector<BillListColumn> detailColumns;
  std::vector<BillSearchField> searchFields;
};

const BillListDef& billListDef(BillKind kind);
// The definition of a page kind ("TfrmCKJH"); nullptr for another page.
const BillListDef* billListDefOfPage(const QString& pageClass);

// Texts of every list page.
inline const QString kMsgListNoRecord = QStringLiteral("当前没有记录。");
inline const QString kMsgListChooseToEdit = QStringLiteral("请选择一张单据后点修改。");
inline const QString kMsgListAskDelete = QStringLiteral("是否真的要删除当前选中的单据？");
inline const QString kMsgListNothingToPrint = QStringLiteral("没有数据可打印。");
inline const QString kMsgListOpenFormFailed = QStringLiteral("打开窗体失败。");
inline const QString kMsgListDeleteFailed = QStringLiteral("单据删除失败。错误信息：");
inline const QString kMsgListAuditDone = QStringLiteral("审核成功");
inline const QString kMsgListAuditFailed = QStringLiteral("单据审核失败。");
inline const QString kMsgListUnauditDone = QStringLiteral("去审成功。");
inline const QString kMsgListUnauditFailed = QStringLiteral("单据去审失败。");

}  // namespace qm::bills
