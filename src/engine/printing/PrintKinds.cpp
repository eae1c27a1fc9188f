/*
 * Holds the fixed table of print kinds and answers lookups on it: by kind, by a typed name or
 * number, by bill code prefix and by report page class. printKindInfo indexes the table by the
 * enum's number, while the other lookups scan it from the top. allPrintKinds builds its list once,
 * on first use.
 */
#include "engine/printing/PrintKinds.h"

#include <stdexcept>

namespace qm::printing {

namespace {

using T = TBillType;
using S = PrintSource;

// Row i must describe TBillType value i, because printKindInfo returns rows[int(type)] without
// checking the row's type. Kinds with source None still get a row so the numbering has no gaps.
const std::vector<PrintKindInfo>& table() {
  static const std::vector<PrintKindInfo> rows = {
      {T::btSXCH, "btSXCH", "销售送货单", S::Bill, "XS", "fdSXCH1", "BUSBILL_2", true},
      {T::btSXSK, "btSXSK", "销售收款单", S::MoneyBill, "SK", "fdSXSK", "SKFKBILL_2", false},
      {T::btNotGetMoney, "btNotGetMoney", "应收款统计", S::Report, "", "fdCountNoGet", "", false},
      {T::btDaySale, "btDaySale", "销售日报表", S::Report, "", "fdDaySale", "", false},
      {T::btMonthSale, "btMonthSale", "销售月报表", S::Report, "", "fdMonthSale", "", false},
      {T::btYearSale, "btYearSale", "销售年报表", S::Report, "", "fdYearSale", "", false},
      {T::btEmpSum, "btEmpSum", "业务员销售统计", S::Report, "", "fdEmpSum", "", false},
      {T::btKhSum, "btKhSum", "客户销售统计", S::Report, "", "fdKHSum", "", false},
      {T::btBillLRSum, "btBillLRSum", "单据利润统计", S::Report, "", "fdBillLR", "", false},
      {T::btSpLRSum, "btSpLRSum", "商品利润统计", S::Report, "", "fdSPLR", "", false},
      {T::btBarCodeBySn, "btBarCodeBySn", "商品条码标签", S::Labels, "", "fmPrintBarCode", "",
       false},
      {T::btSXTH, "btSXTH", "销售退货单", S::Bill, "XT", "fdSXTH", "BUSBILL_2", true},
      {T::btCKJH, "btCKJH", "采购进货单", S::Bill, "JH", "fdCKJH", "BUSBILL_2", true},
      {T::btCKTH, "btCKTH", "采购退货单", S::Bill, "TH", "fdCKTH", "BUSBILL_2", true},
      {T::btLRCH, "btLRCH", "零售出货单", S::None, "", "", "", false},
      {T::btLRTH, "btLRTH", "零售退货单", S::None, "", "", "", false},
      {T::btSCRK, "btSCRK", "生产入库单", S::None, "", "", "", false},
      {T::btSPRK, "btSPRK", "其它入库单", S::Bill, "RK", "fdSPRK", "RKBILL_2", true},
      {T::btSPCK, "btSPCK", "其它出库单", S::Bill, "CK", "fdSPCK", "RKBILL_2", true},
      {T::btKCPD, "btKCPD", "库存盘点单", S::Bill, "PD", "fdKCPD", "PDBILL_2", true},
      {T::btCKDB, "btCKDB", "仓库调拨单", S::Bill, "DB", "fdCKDB", "DBBILL_2", true},
      {T::btViewStock, "btViewStock", "库存报表", S::Report, "", "fdViewStock", "", false},
      {T::btInOutDetail, "btInOutDetail", "商品出入库明细", S::Report, "", "fdInOutDetail", "",
       false},
      {T::btInOutDetailByUnit, "btInOutDetailByUnit", "往来单位出入库明细", S::Report, "",
       "fdInOutDetailByUnit", "", false},
      {T::btInOutDetailByDept, "btInOutDetailByDept", "部门出入库明细", S::None, "", "", "",
       false},
      {T::btNotPayMoney, "btNotPayMoney", "应付款统计", S::Report, "", "fdCountNotPay", "",
       false},
      {T::btSXCHD, "btSXCHD", "销售订单", S::None, "", "", "", false},
      {T::btCKJHD, "btCKJHD", "采购订单", S::None, "", "", "", false},
      {T::btJHFK, "btJHFK", "采购付款单", S::MoneyBill, "FK", "fdJHFK", "SKFKBILL_2", false},
  };
  return rows;
}

}  // namespace

const PrintKindInfo& printKindInfo(TBillType type) {
  const int i = int(type);
  const auto& rows = table();
  // A value outside the table's rows, 0 to 28, such as a stored Reports.TYPE beyond the table,
  // throws std::out_of_range.
  if (i < 0 || i >= int(rows.size())) throw std::out_of_range("print kind");
  return rows[size_t(i)];
}

const std::vector<TBillType>& allPrintKinds() {
  // Built on the first call as a function-local static and kept; its order is the table's, which
  // is numeric order.
  static const std::vector<TBillType> all = [] {
    std::vector<TBillType> v;
    for (const PrintKindInfo& k : table()) v.push_back(k.type);
    return v;
  }();
  return all;
}

// A fresh vector on each call, without the rows whose source is None.
std::vector<TBillType> printedKinds() {
  std::vector<TBillType> v;
  for (const PrintKindInfo& k : table())
    if (k.source != PrintSource::None) v.push_back(k.type);
  return v;
}

std::optional<TBillType> printKindFromName(const QString& text) {
  const QString t = text.trimmed();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  // A whole number is taken as the kind's number: " 3 " gives btDaySale, while "29" or "-1" gives
  // nullopt. Any other text is matched against the names ignoring letter case, so "BTDAYSALE" also
  // gives btDaySale.
  if (isNumber) {
    if (n >= 0 && n < int(table().size())) return TBillType(n);
    return std::nullopt;
  }
  for (const PrintKindInfo& k : table())
    if (t.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.type;
  return std::nullopt;
}

std::optional<TBillType> printKindOfPage(const QString& pageClass) {
  // Several page classes share a kind; matching ignores letter case.
  static const std::pair<const char*, TBillType> pages[] = {
      {"TfrmDaySale", T::btDaySale},         {"TfrmMonthSale", T::btMonthSale},
      {"TfrmYearSale", T::btYearSale},       {"TfrmEmpSum", T::btEmpSum},
      {"TfrmKhSum", T::btKhSum},             {"TfrmBillLR", T::btBillLRSum},
      {"TfrmSPLR", T::btSpLRSum},            {"TfrmViewStock", T::btViewStock},
      {"TfrmInOutDetail", T::btInOutDetail}, {"TfrmInOutDetailByUnit", T::btInOutDetailByUnit},
      {"TfrmCountNoGet", T::btNotGetMoney},  {"TfrmCountNotPay", T::btNotPayMoney},
      // The page class of the bill profit page; the bill-total sales pages
      // print their own rows with the kinds of their goods pages.
      {"TfrmBillLRSum", T::btBillLRSum},     {"TfrmDaySaleBill", T::btDaySale},
      {"TfrmMonthSaleBill", T::btMonthSale}, {"TfrmYearSaleBill", T::btYearSale},
      {"TfrmYsGetCount", T::btNotGetMoney},  {"TfrmYfGetCount", T::btNotPayMoney},
  };
  for (const auto& [page, type] : pages)
    if (pageClass.compare(QLatin1String(page), Qt::CaseInsensitive) == 0) return type;
  return std::nullopt;
}

std::optional<TBillType> printKindOfBillCode(const QString& billCode) {
  const QString c = billCode.trimmed().toUpper();
  for (const PrintKindInfo& k : table()) {
    // Report, label and unprinted kinds have an empty prefix and are never matched.
    if (!*k.billPrefix) continue;
    // After trimming and upper-casing, the prefix must be followed by a dot: "xs.001" gives btSXCH
    // and "XS001" gives nullopt.
    if (c.startsWith(QLatin1String(k.billPrefix) + u'.')) return k.type;
  }
  return std::nullopt;
}

}  // namespace qm::printing
