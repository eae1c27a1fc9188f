/*
 * Holds the fixed content of the home page as static tables: seven tabs of shortcut groups and
 * report rows, four pop-up menus and the two period choices. Small helpers turn UTF-8 literals
 * into the header's records. makeTabs runs once, on the first call to homeTabs, and every accessor
 * returns a reference to a function-local static that lives for the whole run. Captions are
 * display text only. Targets are the keys the home page resolves: component names against the main
 * menu, pop-up ids against popupEntries.
 */
#include "app/HomeCatalogue.h"

namespace qm::ui::home {

const QString kNoRightMessage =
    QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");
const QString kNotBuiltMessage = QStringLiteral("该功能尚在开发中，将在以后的版本中提供。");

namespace {

// Badge colours.
const QString kBlue = QStringLiteral("#2f80ed");
const QString kGreen = QStringLiteral("#27ae60");
const QString kOrange = QStringLiteral("#f2994a");
const QString kPurple = QStringLiteral("#9b51e0");
const QString kRed = QStringLiteral("#eb5757");
const QString kTeal = QStringLiteral("#2d9cdb");
const QString kSlate = QStringLiteral("#56657f");

// Builds a MenuItem shortcut. The initializer follows the field order of Shortcut: caption, kind,
// target, glyph, colour.
Shortcut item(const char* caption, const char* name, const char* glyph, const QString& colour) {
  return {QString::fromUtf8(caption), TargetKind::MenuItem, QString::fromUtf8(name),
          QString::fromUtf8(glyph), colour};
}

// Builds a Popup shortcut. Its id is a QString because it is one of the kPopup constants, not a
// literal.
Shortcut popup(const char* caption, const QString& id, const char* glyph, const QString& colour) {
  return {QString::fromUtf8(caption), TargetKind::Popup, id, QString::fromUtf8(glyph), colour};
}

// Builds a report row. Without a kind the row is a plain MenuItem, which reports a refused or
// unbuilt item with a message.
ReportRow row(const char* caption, const char* name, RowKind kind = RowKind::MenuItem) {
  return {QString::fromUtf8(caption), QString::fromUtf8(name), kind};
}

// The push_back order gives the tab positions 0 to 6. TfrmUI builds position 0 with the step
// layout, and firstTabFor clamps to this range.
std::vector<HomeTab> makeTabs() {
  std::vector<HomeTab> tabs;

  // Tab 0 is the quick-start page. Each group is one workflow step, and its shortcuts are drawn in
  // a row joined by arrows. The two trailing empty braces mean no report list and no list name.
  tabs.push_back({QStringLiteral("快速入门"),
                  QStringLiteral("三步上手：先建立基础资料，再开出入库单据，最后查询统计数据"),
                  {{QStringLiteral("第1步：建立基础资料"),
                    {item("1.录商品资料", "mmSpInfo", "package-x-generic", kBlue),
                     item("2.录客户供应商资料", "mmCustom", "x-office-address-book", kGreen),
                     item("3.录职员资料", "mmEmp", "system-users", kOrange),
                     item("4.仓库设置", "mmCkInfo", "go-home", kPurple),
                     item("5.结算帐户设置", "mmZlBank", "accessories-calculator", kTeal)}},
                   {QStringLiteral("第2步：开出入库单据"),
                    {item("录采购单", "mmCKJH", "folder-download", kBlue),
                     item("录销售单", "mmSXCH", "send-to", kGreen)}},
                   {QStringLiteral("第3步：查询统计数据"),
                    {item("查库存数据", "mmViewStock", "system-search", kTeal),
                     item("查采购明细", "mmCKJHDetail", "x-office-document", kBlue),
                     item("查销售明细", "mmSXCHDetail", "x-office-document", kGreen),
                     item("应收款查询", "mmYs", "x-office-spreadsheet", kOrange),
                     item("应付款查询", "mmYf", "x-office-spreadsheet", kPurple)}}},
                  {},
                  {}});

  // The 类型设置 shortcut opens the dictionary pop-up, not a menu item.
  tabs.push_back({QStringLiteral("基础信息"),
                  QStringLiteral("商品、客户供应商、职员、仓库、结算帐户与各类类型设置"),
                  {{QStringLiteral("基础资料"),
                    {item("商品管理", "mmSpInfo", "package-x-generic", kBlue),
                     item("客户供应商", "mmCustom", "x-office-address-book", kGreen),
                     item("职员资料", "mmEmp", "system-users", kOrange),
                     item("仓库设置", "mmCkInfo", "go-home", kPurple),
                     popup("类型设置", kPopupDictionary, "preferences-other", kSlate),
                     item("结算帐户", "mmZlBank", "accessories-calculator", kTeal)}}},
                  {},
                  {}});

  // The three Period rows name the same sub-menus that the sales pop-up flags as subMenu. A click
  // on one of them shows the shared period choice. The two Silent rows stay quiet when their item
  // is refused.
  tabs.push_back({QStringLiteral("销售管理"),
                  QStringLiteral("销售送货单、销售退货单的录入，销售明细与统计报表"),
                  {{QStringLiteral("业务单据"),
                    {item("销售送货单", "mmSXCH", "send-to", kGreen),
                     item("销售退货单", "mmSXTH", "edit-undo", kOrange)}},
                   {QStringLiteral("查询统计"),
                    {popup("查询统计", kPopupSales, "x-office-presentation", kPurple),
                     item("查看库存", "mmViewStock", "system-search", kTeal),
                     item("销售明细表", "mmSXCHDetail", "x-office-document", kBlue),
                     item("销退明细表", "mmSXTHDetail", "view-list", kSlate)}}},
                  {row("销售送货明细报表", "mmSXCHDetail"), row("销售退货明细报表", "mmSXTHDetail"),
                   row("销售送货退货统计表", "mmXSCount"), row("客户应收款统计表", "mmYs"),
                   row("商品利润明细报表", "mmSpLR"), row("整张送货单利润表", "mmBillLR"),
                   row("每日商品销售统计", "mmDaySaleReport", RowKind::Period),
                   row("每月商品销售统计", "mmMonthSaleReport", RowKind::Period),
                   row("年终商品销售统计", "mmYearSaleReport", RowKind::Period),
                   row("按客户统计销售报表", "mmkhsum", RowKind::Silent),
                   row("按经手人统计销售报表", "mmEmpSum", RowKind::Silent)},
                  QStringLiteral("lstSale")});

  // Here the popup comes second in its group, unlike the sales tab, so its button sits after 查看库存.
  tabs.push_back({QStringLiteral("采购管理"),
                  QStringLiteral("采购进货单、采购退货单的录入，采购明细与统计报表"),
                  {{QStringLiteral("业务单据"),
                    {item("采购进货单", "mmCKJH", "folder-download", kBlue),
                     item("采购退货单", "mmCKTH", "mail-reply-sender", kOrange)}},
                   {QStringLiteral("查询统计"),
                    {item("查看库存", "mmViewStock", "system-search", kTeal),
                     popup("查询统计", kPopupPurchase, "x-office-presentation", kPurple),
                     item("退货明细表", "mmCKTHDetail", "view-list", kSlate),
                     item("进货明细表", "mmCKJHDetail", "x-office-document", kBlue)}}},
                  {row("采购进货明细报表", "mmCKJHDetail"), row("采购退货明细报表", "mmCKTHDetail"),
                   row("采购进货退货统计报表", "mmCKCount"), row("供应商应付款统计报表", "mmYf")},
                  QStringLiteral("lstBuy")});

  // The 查询统计 group holds a single pop-up shortcut. The report rows carry the detail reports
  // instead.
  tabs.push_back(
      {QStringLiteral("仓库管理"),
       QStringLiteral("其它入库、其它出库、仓库盘点与仓库调货，库存报表"),
       {{QStringLiteral("业务单据"),
         {item("其它入库单", "mmSPRK", "document-save", kGreen),
          item("其它出库单", "mmSPCK", "mail-send", kOrange),
          item("仓库盘点单", "mmCKPD", "emblem-default", kBlue),
          item("仓库调货单", "mmCKDB", "object-flip-horizontal", kPurple)}},
        {QStringLiteral("查询统计"),
         {popup("查询统计", kPopupStock, "x-office-presentation", kTeal)}}},
       {row("其它入库单明细表", "mmSPRKDetail"), row("其它出库单明细表", "mmSPCKDetail"),
        row("库存盘点单明细表", "mmKCPDDetail"), row("仓库调货单明细表", "mmCKDBDetail"),
        row("其它出库入库统计表", "mmOtherCount"), row("库存出入库明细表", "mmJXCDetail"),
        row("库存进出存汇总表", "mmJXCSUM"), row("往来单位出入明细表", "mmInOutDetailByUnit"),
        row("查看商品库存表", "mmViewStock")},
       QStringLiteral("lstStock")});

  // Glyphs written as "text:" followed by characters show those characters on the badge instead of
  // an icon.
  tabs.push_back({QStringLiteral("财务管理"),
                  QStringLiteral("销售收款、采购付款、预收预付、期初应收应付与日常收支"),
                  {{QStringLiteral("收款付款"),
                    {item("销售收款单", "mmSXSK", "text:收", kGreen),
                     item("采购付款单", "mmJHFK", "text:付", kOrange),
                     item("预收款单", "mmYsMoney", "text:预收", kBlue),
                     item("预付款单", "mmYfMoney", "text:预付", kPurple)}},
                   {QStringLiteral("期初与日常"),
                    {item("期初应收款", "mmInitGetMoney", "x-office-calendar", kTeal),
                     item("期初应付款", "mmInitPayMoney", "x-office-calendar", kRed),
                     item("日常收支", "mmSZMoney", "accessories-calculator", kGreen),
                     item("帐户明细", "mmBankDetail", "view-list", kSlate)}}},
                  {},
                  {}});

  // Like tabs 0, 1 and 5, this tab has no report list, so its shortcut cards take the full width.
  tabs.push_back({QStringLiteral("系统管理"),
                  QStringLiteral("系统参数、操作员与权限、登录密码，数据的备份、恢复与清除"),
                  {{QStringLiteral("系统设置"),
                    {item("系统设置", "mmSysSet", "preferences-system", kSlate),
                     item("操作员", "mmOperMan", "avatar-default", kBlue),
                     item("修改密码", "mmModPas", "dialog-password", kOrange)}},
                   {QStringLiteral("数据维护"),
                    {item("备份数据", "mmBackup", "drive-harddisk", kGreen),
                     item("恢复数据", "mmRest", "document-revert", kPurple),
                     item("清除数据", "mmClean", "user-trash", kRed)}}},
                  {},
                  {}});
  // The vector is built only once, because homeTabs stores it in a static.
  return tabs;
}

// subMenu defaults to false. Only the three sales period entries pass true.
PopupEntry entry(const char* caption, const char* target, bool subMenu = false) {
  return {QString::fromUtf8(caption), QString::fromUtf8(target), subMenu};
}

}  // namespace

// A function-local static is initialized once, and that is thread-safe under C++11. Callers may
// keep the returned reference.
const std::vector<HomeTab>& homeTabs() {
  static const std::vector<HomeTab> tabs = makeTabs();
  return tabs;
}

// All four tables are built on the first call, whichever id is asked for.
const std::vector<PopupEntry>& popupEntries(const QString& id) {
  static const std::vector<PopupEntry> dictionary = {
      entry("商品颜色设置", "mmColor"),     entry("品牌名称设置", "mmPinPai"),
      entry("计量单位设置", "mmDW"),        entry("规格型号设置", "mmSpKG"),
      entry("结算方式设置", "mmMoneyType"), entry("送货方式设置", "mmShType"),
      entry("出库类型设置", "mmOutType"),   entry("入库类型设置", "mmInType")};
  // Each entry flagged true names a main-menu sub-menu. TfrmUI::buildPopup fills it with that
  // sub-menu's children, labelled by periodChoices.
  static const std::vector<PopupEntry> sales = {
      entry("客户应收款统计", "mmYs"),
      entry("销售送货退货统计", "mmXSCount"),
      entry("销售送货商品利润明细", "mmSpLR"),
      entry("整张销售送货单利润统计", "mmBillLR"),
      entry("每日商品销售送货统计", "mmDaySaleReport", true),
      entry("每月商品销售送货统计", "mmMonthSaleReport", true),
      entry("年终商品销售送货统计", "mmYearSaleReport", true),
      entry("按客户统计销售送货", "mmkhsum"),
      entry("按经手人统计销售送货", "mmEmpSum")};
  static const std::vector<PopupEntry> purchase = {entry("供应商应付款统计", "mmYf"),
                                                   entry("采购进货退货统计", "mmCKCount")};
  static const std::vector<PopupEntry> stock = {entry("查看商品库存表", "mmViewStock"),
                                                entry("商品出入明细表", "mmJXCDetail"),
                                                entry("商品进出存汇总表", "mmJXCSUM"),
                                                entry("往来单位出入明细表", "mmInOutDetailByUnit"),
                                                entry("其它出库单明细表", "mmSPCKDetail"),
                                                entry("其它入库单明细表", "mmSPRKDetail"),
                                                entry("仓库盘点明细表", "mmKCPDDetail"),
                                                entry("仓库调货明细表", "mmCKDBDetail"),
                                                entry("其它出库入库统计表", "mmOtherCount")};
  // Returned for an unknown id, so callers can loop over the result without a null check and get
  // an empty menu.
  static const std::vector<PopupEntry> none;
  // Ids are compared by string value, so any QString equal to a constant matches.
  if (id == kPopupDictionary) return dictionary;
  if (id == kPopupSales) return sales;
  if (id == kPopupPurchase) return purchase;
  if (id == kPopupStock) return stock;
  return none;
}

// The order matters. TfrmUI labels the n-th child of a period sub-menu with the n-th caption, and
// its period menu runs the i-th child for the i-th caption.
QStringList periodChoices() { return {QStringLiteral("按整单统计"), QStringLiteral("按商品统计")}; }

// Any value outside 0 to 6 falls back to tab 1. For example, 3 gives 3, while 7 or -1 give 1.
int firstTabFor(int iDefaultUI) { return iDefaultUI >= 0 && iDefaultUI <= 6 ? iDefaultUI : 1; }

}  // namespace qm::ui::home
