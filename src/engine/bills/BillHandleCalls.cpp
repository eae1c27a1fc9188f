// The bill services over the account-set handle: the calls a window makes.

#include "engine/bills/BillFormSupport.h"
#include "engine/bills/BillService.h"

namespace qm::bills {

// Copies the operator name and number formats from the handle. The save, audit and un-audit
// wrappers below pass this context to the connection-level services.
BillContext billContextOf(const data::AccountSetHandle& set) {
  BillContext ctx;
  ctx.operatorName = set.operatorName();
  ctx.formats = set.formats();
  return ctx;
}

BillCheckResult checkBeforeSave(const data::AccountSetHandle& set, const Bill& bill) {
  BillCheckResult r;
  // Both checks run inside this one transaction, opened with the handle's read options.
  db::Transaction tx(set.connection(), set.readOptions());
  r.faults = CheckBillInput(tx, bill);
  // Shortages are looked up only when the input has no faults and the iStockTip setting is on;
  // otherwise r.shortages keeps its default value.
  if (r.faults.empty() && set.settings().iStockTip) r.shortages = stockShortages(tx, bill);
  tx.commit();
  return r;
}

// This wrapper and the ones below add nothing but the handle's connection and, where the service
// needs one, the context from billContextOf.
QString SaveNewBill(const data::AccountSetHandle& set, Bill& bill) {
  return SaveNewBill(set.connection(), bill, billContextOf(set));
}

std::vector<int> SaveEditedBill(const data::AccountSetHandle& set, Bill& bill) {
  return SaveEditedBill(set.connection(), bill, billContextOf(set));
}

std::optional<Bill> LoadBill(const data::AccountSetHandle& set, BillKind kind,
                             const QString& billCode) {
  return LoadBill(set.connection(), kind, billCode);
}

void DeleteBill(const data::AccountSetHandle& set, BillKind kind, const QString& billCode) {
  DeleteBill(set.connection(), kind, billCode);
}

bool DeleteBillLine(const data::AccountSetHandle& set, BillKind kind, const QString& billCode,
                    int sh) {
  return DeleteBillLine(set.connection(), kind, billCode, sh);
}

AuditResult AuditBill(const data::AccountSetHandle& set, BillKind kind, const QString& billCode,
                      AuditOrigin origin) {
  return AuditBill(set.connection(), kind, billCode, billContextOf(set), origin);
}

AuditResult UnauditBill(const data::AccountSetHandle& set, BillKind kind,
                        const QString& billCode) {
  return UnauditBill(set.connection(), kind, billCode, billContextOf(set));
}

std::vector<std::optional<BillLine>> linesForGoods(const data::AccountSetHandle& set,
                                                   BillKind kind, const QString& ckName,
                                                   const QStringList& spCodes) {
  // These two settings decide the price of a new line. For CK, and for RK and DB, the line takes
  // the warehouse stock price instead of the goods' out or in price.
  LineFillSettings fill;
  fill.outPriceInCost = set.settings().iOutPriceInCos;
  fill.inPriceInCost = set.settings().iInPriceInCos;
  db::Transaction tx(set.connection(), set.readOptions());
  std::vector<std::optional<BillLine>> lines =
      linesForGoods(tx, kind, ckName.trimmed(), spCodes, set.formats(), fill);
  tx.commit();
  return lines;
}

QStringList goodsCodesWithBarcode(const data::AccountSetHandle& set, const QString& barcode) {
  return goodsCodesWithBarcode(set.connection(), barcode);
}

}  // namespace qm::bills
