/*
 * Builds the definitions of the eight bill list pages once, on first use, and serves look-ups by
 * kind or by page class. A few base column lists are written out in full. The other lists are
 * derived from them through retitle, which drops or renames columns while keeping the base order.
 * def fills what every page has, and makeDefs then adds each page's columns, search fields and
 * flags.
 */
#include "engine/bills/BillLists.h"

#include <stdexcept>

namespace qm::bills {

namespace {

// Field names are read as Latin-1 and titles as UTF-8. hidden always starts false, and sum is
// false unless passed.
BillListColumn col(const char* field, const char* title, bool sum = false) {
  return {QString::fromLatin1(field), QString::fromUtf8(title), sum, false};
}

constexpr bool kSum = true;

// Replaces the title (and sum) of a column, or drops it (title nullptr).
void retitle(std::vector<BillListColumn>& cols, const char* field, const char* title,
             bool sum = false) {
  // Only the first column with the field is changed. The loop returns right after erasing, so the
  // invalidated iterator is never advanced.
  for (auto it = cols.begin(); it != cols.end(); ++it) {
    if (it->field != QLatin1String(field)) continue;
    if (!title) {
      cols.erase(it);
      return;
    }
    it->title = QString::fromUtf8(title);
    // Sum is ORed, so retitle can turn a footer sum on but never off. For example, purchaseColumns
    // retitles NOGET without kSum, and NOGET stays summed.
    it->sum = it->sum || sum;
    return;
  }
  // A missing field throws. Because defs() is built on first use, the throw surfaces at the first
  // list look-up.
  throw std::logic_error("bill list: no such column");
}

// Base list of the four BUSBILL pages: XS uses it as is, and XT, JH and TH derive from it. It has
// 31 columns.
std::vector<BillListColumn> salesColumns() {
  return {col("BILLCODE", "单据编号"),      col("DDATE", "业务日期"),
          col("BILLMAN", "经手人"),         col("CUSCODE", "客户编码"),
          col("CUSNAME", "客户名称"),       col("CUSADDR", "联系地址"),
          col("CUSPHONE", "联系电话"),      col("CUSMAN", "联系人"),
          col("DBILLCODE", "订单号"),       col("BILLMONEY", "单据金额", kSum),
          col("BILLQTY", "单据数量", kSum), col("YHMONEY", "优惠金额", kSum),
          col("YSMONEY", "应收金额", kSum), col("GETEDMONEY", "已收金额", kSum),
          col("BILLNOTE", "摘要说明"),      col("ISSH", "审核状态"),
          col("ISPRINT", "打印状态"),       col("OPERMAN", "操作员"),
          col("INPUTDATE", "录入时间"),     col("LASTDATE", "最后修改时间"),
          col("FPCODE", "发票编码"),        col("SHMAN", "审核人"),
          col("MONEYTYPE", "结算方式"),     col("SHTYPE", "送货方式"),
          col("WLMONEY", "运输费用", kSum), col("BILLTYPE", "单据类型"),
          col("ISOVER", "结算状态"),        col("MYBILLCODE", "自定义单号"),
          col("CARNO", "送货车号"),         col("CKNAME", "发货仓库"),
          col("NOGET", "未收金额", kSum)};
}

// Drops the discount, amount-due, bill-type and settled columns, leaving 27. GETEDMONEY and NOGET
// were already summed in the base list.
std::vector<BillListColumn> salesReturnColumns() {
  std::vector<BillListColumn> c = salesColumns();
  for (const char* gone : {"YHMONEY", "YSMONEY", "BILLTYPE", "ISOVER"}) retitle(c, gone, nullptr);
  retitle(c, "WLMONEY", "物流费用");
  retitle(c, "FPCODE", "发票号码");
  retitle(c, "CKNAME", "收货仓库");
  retitle(c, "GETEDMONEY", "已退金额", kSum);
  retitle(c, "NOGET", "未退金额", kSum);
  return c;
}

// Keeps YHMONEY and ISOVER from the sales list but drops BILLTYPE, giving 30 columns.
std::vector<BillListColumn> purchaseColumns() {
  std::vector<BillListColumn> c = salesColumns();
  retitle(c, "CUSCODE", "供应商编码");
  retitle(c, "CUSNAME", "供应商");
  retitle(c, "YSMONEY", "应付金额");
  retitle(c, "GETEDMONEY", "已付金额");
  retitle(c, "WLMONEY", "物流运费");
  retitle(c, "CKNAME", "收货仓库");
  retitle(c, "NOGET", "未付金额");
  retitle(c, "BILLTYPE", nullptr);
  return c;
}

// Starts from the sales-return list rather than the purchase list. So, like XT, it lacks YHMONEY,
// YSMONEY and ISOVER, and only the partner and warehouse titles change.
std::vector<BillListColumn> purchaseReturnColumns() {
  std::vector<BillListColumn> c = salesReturnColumns();
  retitle(c, "CUSCODE", "供应商编码");
  retitle(c, "CUSNAME", "供应商");
  retitle(c, "CKNAME", "退货仓库");
  return c;
}

// Shared by RK (in true) and CK (in false). Only the BILLCODE, INOUTTYPE and CKNAME titles differ,
// and all 20 columns keep the same order.
std::vector<BillListColumn> stockInColumns(bool in) {
  return {col("BILLCODE", in ? "单据编码" : "单据编号"),
          col("DDATE", "业务日期"),
          col("BILLMAN", "经手人"),
          col("CUSCODE", "对方单位编码"),
          col("CUSNAME", "单位名称"),
          col("CUSPHONE", "联系电话"),
          col("CUSADDR", "联系地址"),
          col("CUSMAN", "联系人"),
          col("INOUTTYPE", in ? "入库类型" : "出库类型"),
          col("BILLMONEY", "单据金额", kSum),
          col("BILLQTY", "单据数量", kSum),
          col("BILLNOTE", "摘要说明"),
          col("ISSH", "审核状态"),
          col("ISPRINT", "打印状态"),
          col("OPERMAN", "操作员"),
          col("INPUTDATE", "录入时间"),
          col("LASTDATE", "最后修改时间"),
          col("SHMAN", "审核人"),
          col("MYBILLCODE", "自定义单号"),
          col("CKNAME", in ? "仓库名称" : "出货仓库")};
}

// Has no partner columns; the two warehouses are in OUTCK and INCK.
std::vector<BillListColumn> transferColumns() {
  return {col("BILLCODE", "单据编码"),     col("DDATE", "业务日期"),
          col("BILLMAN", "经手人"),        col("BILLNOTE", "摘要说明"),
          col("ISSH", "审核状态"),         col("ISPRINT", "打印状态"),
          col("OPERMAN", "操作员"),        col("INPUTDATE", "录入时间"),
          col("LASTDATE", "最后修改时间"), col("SHMAN", "审核人"),
          col("MYBILLCODE", "自定义单号"), col("OUTCK", "调出仓库"),
          col("INCK", "调入仓库"),         col("BILLMONEY", "单据金额", kSum),
          col("BILLQTY", "单据数量", kSum)};
}

// Removes the two warehouse columns and the two total columns, then appends CKNAME last. The
// transfer list's 15 columns become 12.
std::vector<BillListColumn> stocktakeColumns() {
  std::vector<BillListColumn> c = transferColumns();
  for (const char* gone : {"OUTCK", "INCK", "BILLMONEY", "BILLQTY"}) retitle(c, gone, nullptr);
  c.push_back(col("CKNAME", "盘点仓库"));
  return c;
}

// SH, the goods, quantity, price (and discount), amount, note.
std::vector<BillListColumn> detailColumns(bool discount, bool shVisible, const char* note) {
  // There are ten fixed columns. With discount, JK and JKPRICE go between SPPRICE and SPMONEY, so
  // SPNOTE is always the last column.
  std::vector<BillListColumn> c{col("SH", "序号"),          col("SPCODE", "商品编码"),
                                col("SPNAME", "商品名称"),  col("SPKG", "规格型号"),
                                col("SPDW", "计量单位"),    col("SPPINPAI", "品牌名称"),
                                col("SPCOLOR", "颜色"),     col("SPSN", "条形码"),
                                col("SPQTY", "数量", kSum), col("SPPRICE", "单价")};
  // SH stays in the list but is hidden when shVisible is false; only the XS page passes false.
  c.front().hidden = !shVisible;
  if (discount) {
    c.push_back(col("JK", "折扣"));
    c.push_back(col("JKPRICE", "折后价"));
  }
  c.push_back(col("SPMONEY", "金额", kSum));
  c.push_back(col("SPNOTE", note));
  return c;
}

std::vector<BillListColumn> stocktakeDetailColumns() {
  std::vector<BillListColumn> c = detailColumns(false, true, "备注说明");
  // SPQTY is removed here and comes back below under another title, after the two stock columns.
  for (const char* gone : {"SPQTY", "SPPRICE", "SPMONEY"}) retitle(c, gone, nullptr);
  // The iterator is taken after the erasures, so it points at SPNOTE. Inserting before it keeps
  // the note last and gives 12 columns.
  const auto note = c.end() - 1;
  c.insert(note,
           {col("SPSYSQTY", "系统库存"), col("SPPDQTY", "本次实际库存"), col("SPQTY", "损溢数量")});
  return c;
}

std::vector<BillSearchField> fields(
    std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<BillSearchField> out;
  for (const auto& [field, caption] : list)
    out.push_back({QString::fromLatin1(field), QString::fromUtf8(caption)});
  return out;
}

// Used by all four BUSBILL pages. supplier changes only the two partner captions; the searched
// columns stay the same.
std::vector<BillSearchField> salesFields(bool supplier) {
  return fields({{"CKNAME", "仓库名称"},
                 {"BillCode", "单据编号"},
                 {"BILLMan", "经手人"},
                 {"CusName", supplier ? "供应商名称" : "客户名称"},
                 {"CusCode", supplier ? "供应商编码" : "客户编码"},
                 {"CusMan", "联系人"},
                 {"CusPhone", "联系电话"},
                 {"CusAddr", "联系地址"},
                 {"DBillCode", "订单号"},
                 {"MyBillCode", "自定义单号"},
                 {"SHTYPE", "送货方式"},
                 {"CarNo", "送货车号"},
                 {"BillNote", "摘要说明"},
                 {"MoneyType", "结算方式"}});
}

std::vector<BillSearchField> stockFields(bool in) {
  return fields({{"CKNAME", "仓库名称"},
                 {"BillCode", "单据编号"},
                 {"BILLMan", "经手人"},
                 {"CUSCODE", "往来单位编码"},
                 {"CUSNAME", "往来单位名称"},
                 {"CUSPHONE", "联系电话"},
                 {"CUSADDR", "联系地址"},
                 {"CUSMAN", "联系人"},
                 {"INOUTTYPE", in ? "入库类型" : "出库类型"},
                 {"MyBillCode", "自定义单号"},
                 {"BillNote", "摘要说明"}});
}

// Fills the parts every page has; the caller sets the columns, search fields and settledOptions.
// filtersByKind follows hasBillType, so DB and PD, whose tables hold one kind, get false.
BillListDef def(BillKind kind, const char* page, const char* caption, const char* module,
                const char* query, const char* lineTable, const char* infoTable,
                const char* infoFlag, const char* printKind, const char* viewBlank,
                const char* noRow) {
  BillListDef d;
  d.kind = kind;
  d.pageClass = QString::fromLatin1(page);
  d.formName = d.pageClass.mid(1);  // "TfrmSXCH" → "frmSXCH"
  d.caption = QString::fromUtf8(caption);
  d.module = QString::fromLatin1(module);
  d.query = QString::fromLatin1(query);
  d.lineTable = QString::fromLatin1(lineTable);
  d.fieldInfoTable = QString::fromLatin1(infoTable);
  d.fieldInfoFlag = QString::fromLatin1(infoFlag);
  // Every page takes its detail captions from the goods table, whatever its own line table is.
  d.detailFieldInfoTable = QStringLiteral("ZLSPINFO");
  d.printKind = QString::fromLatin1(printKind);
  d.viewBlankText = QString::fromUtf8(viewBlank);
  d.noRowText = QString::fromUtf8(noRow);
  d.filtersByKind = billKindInfo(kind).hasBillType;
  return d;
}

std::vector<BillListDef> makeDefs() {
  const char* const chooseOne = "请选择一张单后点查看。";
  std::vector<BillListDef> all;

  BillListDef xs =
      def(BillKind::XS, "TfrmSXCH", "销售送货单管理", "mmSXCH", "fdSXCH1", "BUSBILL_2", "BUSBILL",
          "SXCH", "btSXCH", "请选择一张销售送货单后点查看。", "当前没有销售送货单据。");
  // Only XS and JH get the settled radio buttons, the same two kinds whose auditSetsSettled is
  // true.
  xs.settledOptions = true;
  xs.mainColumns = salesColumns();
  // XS is the only page with SH hidden. XS and JH are the only two pages with the discount
  // columns.
  xs.detailColumns = detailColumns(true, false, "备注说明");
  xs.searchFields = salesFields(false);
  all.push_back(xs);

  BillListDef xt =
      def(BillKind::XT, "TfrmSXTH", "销售退货单管理", "mmSXTH", "fdSXTH", "BUSBILL_2", "BUSBILL",
          "SXTH", "btSXTH", "请选择一张退货单后点查看。", "当前没有退货单据。");
  xt.mainColumns = salesReturnColumns();
  xt.detailColumns = detailColumns(false, true, "备注说明");
  xt.searchFields = salesFields(false);
  all.push_back(xt);

  BillListDef jh = def(BillKind::JH, "TfrmCKJH", "采购进货管理", "mmCKJH", "fdCKJH", "BUSBILL_2",
                       "BUSBILL", "CKJH", "btCKJH", "请选择一单后点查看。", "当前没有单据。");
  jh.settledOptions = true;
  jh.mainColumns = purchaseColumns();
  jh.detailColumns = detailColumns(true, true, "备注说明");
  jh.searchFields = salesFields(true);
  all.push_back(jh);

  BillListDef th =
      def(BillKind::TH, "TfrmCKTH", "采购退货管理", "mmCKTH", "fdCKTH", "BUSBILL_2", "BUSBILL",
          "CKTH", "btCKTH", "请选择一张退货单后点查看。", "当前没有退货单据。");
  th.mainColumns = purchaseReturnColumns();
  th.detailColumns = detailColumns(false, true, "备注");
  th.searchFields = salesFields(true);
  all.push_back(th);

  BillListDef rk = def(BillKind::RK, "TfrmSPRK", "其它入库管理", "mmSPRK", "fdSPRK", "RKBILL_2",
                       "RKBILL", "SPRK", "btSPRK", chooseOne, "当前没有单据。");
  rk.mainColumns = stockInColumns(true);
  rk.detailColumns = detailColumns(false, true, "备注说明");
  rk.searchFields = stockFields(true);
  all.push_back(rk);

  BillListDef ck = def(BillKind::CK, "TfrmSPCK", "其它出库管理", "mmSPCK", "fdSPCK", "RKBILL_2",
                       "RKBILL", "SPCK", "btSPCK", chooseOne, "当前没有单据。");
  ck.mainColumns = stockInColumns(false);
  ck.detailColumns = detailColumns(false, true, "备注说明");
  ck.searchFields = stockFields(false);
  all.push_back(ck);

  // With an empty FLAG, the caption look-up uses the DBBILL table alone; PD does the same with
  // PDBILL.
  BillListDef db = def(BillKind::DB, "TfrmCKDB", "仓库调货管理", "mmCKDB", "fdCKDB", "DBBILL_2",
                       "DBBILL", "", "btCKDB", chooseOne, "当前没有单据。");
  db.mainColumns = transferColumns();
  db.detailColumns = detailColumns(false, true, "备注说明");
  // DB searches by both warehouses instead of CKNAME, matching its INCK and OUTCK columns.
  db.searchFields = fields({{"INCK", "调入仓库"},
                            {"OUTCK", "调出仓库"},
                            {"BillCode", "单据编号"},
                            {"BILLMan", "经手人"},
                            {"MyBillCode", "自定义单号"},
                            {"BillNote", "摘要说明"}});
  all.push_back(db);

  BillListDef pd = def(BillKind::PD, "TfrmKCPD", "仓库盘点管理", "mmCKPD", "fdKCPD", "PDBILL_2",
                       "PDBILL", "", "btKCPD", chooseOne, "当前没有单据。");

  pd.mainColumns = stocktakeColumns();
  pd.detailColumns = stocktakeDetailColumns();
  pd.searchFields = fields({{"CKNAME", "仓库名称"},
                            {"BillCode", "单据编号"},
                            {"BILLMan", "经手人"},
                            {"MyBillCode", "自定义单号"},
                            {"BillNote", "摘要说明"}});
  all.push_back(pd);
  return all;
}

const std::vector<BillListDef>& defs() {
  // Built on the first call. If retitle throws, the exception propagates and the next call tries
  // again.
  static const std::vector<BillListDef> all = makeDefs();
  return all;
}

}  // namespace

// Every enum value has a definition here, so this throw is reached only for an out-of-range kind.
const BillListDef& billListDef(BillKind kind) {
  for (const BillListDef& d : defs())
    if (d.kind == kind) return d;
  throw std::invalid_argument("billListDef: unknown kind");
}

const BillListDef* billListDefOfPage(const QString& pageClass) {
  for (const BillListDef& d : defs())
    if (d.pageClass.compare(pageClass, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

}  // namespace qm::bills
