/*
 * Holds the main menu as one static table of rows and exposes it as MenuItem values built once on
 * first use. Each row gives its top menu as a number indexing the caption list, plus component
 * name, caption, action, opened class, tab caption, dictionary list and rights kind. Separators
 * are rows with empty names. Period sub-menu items follow their SubMenu row and point back to it
 * by name. findMenuItem searches the built menu, and pageControls maps a rights kind to the
 * toolbar buttons those rights govern.
 */
#include "engine/data/MenuCatalogue.h"

namespace qm::data {

namespace {

using A = MenuAction;
using R = PageRights;

// One menu entry as plain C strings, so the whole table can be a constant array; makeMenu turns
// each into a MenuItem field for field.
struct Row {
  // One of the top-menu numbers below. MenuItem::top uses it as an index into topMenuCaptions(),
  // whose nine captions follow the same order kSys..kHelp.
  int top;
  // Component name that operator rights and findMenuItem go by; empty on separators.
  const char* name;
  const char* caption;
  A action;
  // Class opened by Page and Dialog rows; empty for commands, sub-menus and separators. Every
  // Dictionary row shares TfrmGroup, and only the list number tells them apart.
  const char* className;
  // Fixed tab caption; empty where the menu leaves the caption to the page.
  const char* tabCaption;
  // ZLTYPE list number for Dictionary rows, 0 elsewhere. Rows need not follow number order:
  // mmOutType's 11 comes before mmInType's 10.
  int list;
  // Button set the operator's rights govern on the opened page; pageControls expands it.
  R rights;
  // Name of the SubMenu row this item belongs to. Such items sit right after that row, and the
  // non-empty value keeps them out of isMenuFunction.
  const char* parent;
};

// Top menu numbers, in order.
enum : int { kSys, kBase, kBuy, kSell, kStock, kMoney, kDetail, kCount, kHelp };

// Text for unused fields; utf8 turns it into an empty QString, which separators, isMenuFunction
// and findMenuItem test for.
constexpr const char* kNone = "";

// The menu in order. Separators are rows with no name.
const Row kRows[] = {
    {kSys, "mmSysSet", "系统参数设置", A::Dialog, "TfrmSysSet", kNone, 0, R::None, kNone},
    {kSys, "mmOperMan", "操作员管理", A::Page, "TfrmUserManager", "操作员权限管理", 0, R::None,
     kNone},
    {kSys, "mmModWenTi", "修改密码提示问题", A::Dialog, "TfrmModWenTi", kNone, 0, R::None, kNone},
    {kSys, "mmModPas", "修改我的登陆密码", A::Dialog, "TfrmModPWD", kNone, 0, R::None, kNone},
    {kSys, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kSys, "mmBackup", "备份当前账套", A::Command, kNone, kNone, 0, R::None, kNone},
    {kSys, "mmRest", "恢复旧的账套", A::Command, kNone, kNone, 0, R::None, kNone},
    {kSys, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kSys, "mmSQL", "SQL脚本维护工具", A::Dialog, "TfrmSQL", kNone, 0, R::None, kNone},
    {kSys, "mmClean", "清除系统数据", A::Dialog, "TfrmInitSys", kNone, 0, R::None, kNone},
    {kSys, "mmClose", "关闭所有页面", A::Command, kNone, kNone, 0, R::None, kNone},
    {kSys, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kSys, "N9", "重启软件", A::Command, kNone, kNone, 0, R::None, kNone},
    {kSys, "mmLock", "锁定系统", A::Dialog, "TfrmLockSys", kNone, 0, R::None, kNone},
    {kSys, "mmOut", "退出系统", A::Command, kNone, kNone, 0, R::None, kNone},

    {kBase, "mmSpInfo", "商品资料管理", A::Page, "TfrmZlSp", "商品资料管理", 0, R::MasterData,
     kNone},
    {kBase, "mmCustom", "客户资料管理", A::Page, "TfrmZlCustom", "客户供应商资料管理", 0,
     R::MasterData, kNone},
    {kBase, "mmEmp", "员工资料管理", A::Page, "TfrmZlEmployee", "员工资料管理", 0, R::MasterData,
     kNone},
    {kBase, "mmCkInfo", "仓库设置管理", A::Page, "TfrmZlCkInfo", "仓库设置", 0, R::MasterData,
     kNone},
    {kBase, "mmZlBank", "结算帐户管理", A::Page, "TfrmZlBank", "结算帐户管理", 0, R::MasterData,
     kNone},
    {kBase, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kBase, "mmColor", "商品颜色管理", A::Dictionary, "TfrmGroup", kNone, 1, R::None, kNone},
    {kBase, "mmPinPai", "商品品牌管理", A::Dictionary, "TfrmGroup", kNone, 2, R::None, kNone},
    {kBase, "mmSpKG", "规格型号管理", A::Dictionary, "TfrmGroup", kNone, 3, R::None, kNone},
    {kBase, "mmDW", "计量单位管理", A::Dictionary, "TfrmGroup", kNone, 6, R::None, kNone},
    {kBase, "mmMoneyType", "结算方式管理", A::Dictionary, "TfrmGroup", kNone, 7, R::None, kNone},
    {kBase, "mmShType", "送货方式管理", A::Dictionary, "TfrmGroup", kNone, 8, R::None, kNone},
    {kBase, "mmCarNO", "送货车号管理", A::Dictionary, "TfrmGroup", kNone, 9, R::None, kNone},
    {kBase, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kBase, "mmOutType", "出库类型管理", A::Dictionary, "TfrmGroup", kNone, 11, R::None, kNone},
    {kBase, "mmInType", "入库类型管理", A::Dictionary, "TfrmGroup", kNone, 10, R::None, kNone},

    {kBuy, "mmCKJH", "采购进货管理", A::Page, "TfrmCKJH", "采购进货管理", 0, R::BillList, kNone},
    {kBuy, "mmCKTH", "采购退货管理", A::Page, "TfrmCKTH", "采购退货管理", 0, R::BillList, kNone},

    {kSell, "mmSXCH", "销售送货管理", A::Page, "TfrmSXCH", "销售送货单管理", 0, R::BillList, kNone},
    {kSell, "mmSXTH", "销售退货管理", A::Page, "TfrmSXTH", "销售退货单管理", 0, R::BillList, kNone},

    {kStock, "mmCKPD", "仓库盘点管理", A::Page, "TfrmKCPD", "仓库盘点管理", 0, R::BillList, kNone},
    {kStock, "mmCKDB", "仓库调货管理", A::Page, "TfrmCKDB", "仓库调货管理", 0, R::BillList, kNone},
    {kStock, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kStock, "mmSPRK", "其它入库管理", A::Page, "TfrmSPRK", "其它入库管理", 0, R::BillList, kNone},
    {kStock, "mmSPCK", "其它出库管理", A::Page, "TfrmSPCK", "其它出库管理", 0, R::BillList, kNone},
    {kStock, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kStock, "mmViewStock", "查看库存报表", A::Page, "TfrmViewStock", "库存查看", 0, R::Report,
     kNone},
    {kStock, "mmJXCSUM", "进出存汇总表", A::Page, "TfrmInOutSum", "进出存汇总", 0, R::Report,
     kNone},
    {kStock, "mmJXCDetail", "库存出入明细表", A::Page, "TfrmInOutDetail", "库存出入明细报表", 0,
     R::Report, kNone},
    {kStock, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kStock, "mmInOutDetailByUnit", "往来单位出入明细", A::Page, "TfrmInOutDetailByUnit",
     "往来单位出入库明细", 0, R::Report, kNone},

    {kMoney, "mmInitGetMoney", "期初应收款管理", A::Page, "TfrmInitGetMoney", "期初应收款管理", 0,
     R::BillList, kNone},
    {kMoney, "mmInitPayMoney", "期初应付款管理", A::Page, "TfrmInitPayMoney", "期初应付款管理", 0,
     R::BillList, kNone},
    {kMoney, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kMoney, "mmYsMoney", "客户预收款管理", A::Page, "TfrmYsMoney", "客户预收款管理", 0,
     R::BillList, kNone},
    {kMoney, "mmYfMoney", "供应商预付款管理", A::Page, "TfrmYfMoney", "供应商预付款管理", 0,
     R::BillList, kNone},
    {kMoney, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kMoney, "mmSXSK", "销售收款单管理", A::Page, "TfrmSXSK", "销售收款单管理", 0, R::BillList,
     kNone},
    {kMoney, "mmJHFK", "采购付款单管理", A::Page, "TfrmJHFK", "采购付款单管理", 0, R::BillList,
     kNone},
    {kMoney, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kMoney, "mmSZMoney", "日常费用收支管理", A::Page, "TfrmSZMoney", "日常收支管理", 0,
     R::BillList, kNone},
    {kMoney, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kMoney, "mmYs", "客户应收款统计", A::Page, "TfrmYsGetCount", "客户应收款统计", 0, R::Report,
     kNone},
    {kMoney, "mmYf", "供应商应付款统计", A::Page, "TfrmYfGetCount", "供应商应付款统计", 0,
     R::Report, kNone},
    {kMoney, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kMoney, "mmBankDetail", "帐户余额明细表", A::Page, "TfrmBankDetail", "帐户余额明细表", 0,
     R::Report, kNone},

    {kDetail, "mmSXCHDetail", "销售送货明细表", A::Page, "TfrmSXCHDetail", "销售送货明细表", 0,
     R::Report, kNone},
    {kDetail, "mmSXTHDetail", "销售退货明细表", A::Page, "TfrmSXTHDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kDetail, "mmCKJHDetail", "采购进货明细表", A::Page, "TfrmCKJHDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, "mmCKTHDetail", "采购退货明细表", A::Page, "TfrmCKTHDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kDetail, "mmSPRKDetail", "其它入库明细表", A::Page, "TfrmSPRKDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, "mmSPCKDetail", "其它出库明细表", A::Page, "TfrmSPCKDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kDetail, "mmKCPDDetail", "仓库盘点明细表", A::Page, "TfrmKCPDDetail", kNone, 0, R::Report,
     kNone},
    {kDetail, "mmCKDBDetail", "仓库调货明细表", A::Page, "TfrmCKDBDetail", kNone, 0, R::Report,
     kNone},

    {kCount, "mmCKCount", "采购进货退货统计", A::Page, "TfrmCKCount", "采购进货退货统计表", 0,
     R::Report, kNone},
    {kCount, "mmXSCount", "销售送货退货统计", A::Page, "TfrmXSCount", "销售送货退货统计表", 0,
     R::Report, kNone},
    {kCount, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kCount, "mmOtherCount", "其它出入库统计", A::Page, "TfrmOtherCount", "其它入库出库统计表", 0,
     R::Report, kNone},
    {kCount, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kCount, "mmSpLR", "送货商品利润明细", A::Page, "TfrmSpLR", "商品利润明细", 0, R::Report,
     kNone},
    {kCount, "mmBillLR", "整张送货单利润统计", A::Page, "TfrmBillLRSum", "整张销售送货单利润统计",
     0, R::Report, kNone},
    {kCount, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    // The period reports: the rights belong to the sub-menu, whose goods page
    // applies them; the sub-menu items themselves are not rights functions.
    {kCount, "mmDaySaleReport", "每日商品销售送货统计", A::SubMenu, kNone, kNone, 0, R::Report,
     kNone},
    {kCount, "mmDaySaleBill", "按整单统计", A::Page, "TfrmDaySaleBill", kNone, 0, R::None,
     "mmDaySaleReport"},
    {kCount, "mmDaySale", "按商品统计", A::Page, "TfrmDaySale", kNone, 0, R::None,
     "mmDaySaleReport"},
    {kCount, "mmMonthSaleReport", "每月商品销售送货统计", A::SubMenu, kNone, kNone, 0, R::Report,
     kNone},
    {kCount, "mmMonthSaleBill", "按整单统计", A::Page, "TfrmMonthSaleBill", kNone, 0, R::None,
     "mmMonthSaleReport"},
    {kCount, "mmMonthSale", "按商品统计", A::Page, "TfrmMonthSale", kNone, 0, R::None,
     "mmMonthSaleReport"},
    {kCount, "mmYearSaleReport", "年终商品销售送货统计", A::SubMenu, kNone, kNone, 0, R::Report,
     kNone},
    {kCount, "mmYearSaleBill", "按整单统计", A::Page, "TfrmYearSaleBill", kNone, 0, R::None,
     "mmYearSaleReport"},
    {kCount, "mmYearSale", "按商品统计", A::Page, "TfrmYearSale", kNone, 0, R::None,
     "mmYearSaleReport"},
    {kCount, kNone, kNone, A::Separator, kNone, kNone, 0, R::None, kNone},
    {kCount, "mmkhsum", "按客户统计销售送货", A::Page, "TfrmKhSum", "按客户统计送货", 0, R::Report,
     kNone},
    {kCount, "mmEmpSum", "按经手人统计销售送货", A::Page, "TfrmEmpSum", "按经手人统计报表", 0,
     R::Report, kNone},

    {kHelp, "mmHelp", "操作说明", A::Command, kNone, kNone, 0, R::None, kNone},
    {kHelp, "mmAbout", "关于...", A::Dialog, "TfrmAbout", kNone, 0, R::None, kNone},
};

// The captions are UTF-8 literals, so they must be decoded as UTF-8 for the Chinese text to
// survive.
QString utf8(const char* s) { return QString::fromUtf8(s); }

// Copies kRows in array order, so mainMenu keeps menu order and each sub-menu's items stay
// directly after their SubMenu row.
std::vector<MenuItem> makeMenu() {
  std::vector<MenuItem> items;
  for (const Row& r : kRows) {
    MenuItem m;
    m.top = r.top;
    m.name = utf8(r.name);
    m.caption = utf8(r.caption);
    m.action = r.action;
    m.className = utf8(r.className);
    m.tabCaption = utf8(r.tabCaption);
    m.dictionaryList = r.list;
    m.rights = r.rights;
    m.parentName = utf8(r.parent);
    items.push_back(m);
  }
  return items;
}

}  // namespace

// Built once. The order must match kSys..kHelp because MenuItem::top indexes this vector; moving a
// caption would move every item under it.
const std::vector<QString>& topMenuCaptions() {
  static const std::vector<QString> captions = {
      QStringLiteral("系统管理"), QStringLiteral("基础资料"), QStringLiteral("采购管理"),
      QStringLiteral("销售管理"), QStringLiteral("仓库管理"), QStringLiteral("财务管理"),
      QStringLiteral("明细报表"), QStringLiteral("统计报表"), QStringLiteral("系统帮助")};
  return captions;
}

// A function-local static, built on first call (initialization is thread-safe in C++11) and never
// changed afterwards. References and pointers into it, such as findMenuItem's result, stay valid
// for the program's life.
const std::vector<MenuItem>& mainMenu() {
  static const std::vector<MenuItem> menu = makeMenu();
  return menu;
}

const MenuItem* findMenuItem(const QString& name) {
  // Without this guard, an empty name would match the first separator, whose name is also empty.
  if (name.isEmpty()) return nullptr;
  // Linear scan in menu order; the first case-insensitive match wins, so "MMSXCH" finds mmSXCH.
  for (const MenuItem& m : mainMenu())
    if (m.name.compare(name, Qt::CaseInsensitive) == 0) return &m;
  return nullptr;
}

// Builds a fresh vector on each call, in toolbar order as the rights tree lists the buttons.
std::vector<PageControl> pageControls(PageRights kind) {
  // Makes one control from UTF-8 name and caption literals.
  auto c = [](const char* name, const char* caption) {
    return PageControl{utf8(name), utf8(caption)};
  };
  switch (kind) {
    // Items whose page has no rights-controlled buttons: commands, dialogs, dictionaries,
    // separators and the period sub-menu items.
    case PageRights::None:
      return {};
    case PageRights::MasterData:
      // Master data and bill lists share btnAdd, btnMod, btnDel, btnExcel and btnPrint. btnAdd's
      // caption differs between the two sets.
      return {c("btnAdd", "新增"), c("btnMod", "修改"), c("btnDel", "删除"), c("btnExcel", "导出"),
              c("btnPrint", "打印")};
    case PageRights::BillList:
      // Bill lists add btnView before the export button and end with btnSh and btnNoSh.
      return {c("btnAdd", "新建"),  c("btnMod", "修改"),   c("btnDel", "删除"),
              c("btnView", "查看"), c("btnExcel", "导出"), c("btnPrint", "打印"),
              c("btnSh", "审核"),   c("btnNoSh", "去审")};
    case PageRights::Report:
      // Reports govern only export and print.
      return {c("btnExcel", "导出"), c("btnPrint", "打印")};
  }
  // Reached only for a value outside the four enumerators, which gets no controls.
  return {};
}

}  // namespace qm::data
