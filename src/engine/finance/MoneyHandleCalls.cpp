// The money-bill services over the account-set handle: the calls a window
// makes.

#include "engine/finance/MoneyBillService.h"
#include "engine/finance/MoneyLookups.h"

namespace qm::finance {

// Forwards to the connection overload, adding the bill context taken from the set; `edited` passes
// through as given.
QString CheckAndSaveMoneyBill(const data::AccountSetHandle& set, MoneyBill& bill, bool edited) {
  return CheckAndSaveMoneyBill(set.connection(), bill, bills::billContextOf(set), edited);
}

std::optional<MoneyBill> LoadMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                       const QString& billCode) {
  return LoadMoneyBill(set.connection(), kind, billCode);
}

void DeleteMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                     const QString& billCode) {
  DeleteMoneyBill(set.connection(), kind, billCode);
}

bool DeleteMoneyBillLine(const data::AccountSetHandle& set, MoneyBillKind kind,
                         const QString& billCode, int sh) {
  return DeleteMoneyBillLine(set.connection(), kind, billCode, sh);
}

// Audit and reverse audit both take the set's bill context as well as its connection; load, delete
// and line delete take only the connection.
bills::AuditResult AuditMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                  const QString& billCode) {
  return AuditMoneyBill(set.connection(), kind, billCode, bills::billContextOf(set));
}

bills::AuditResult UnauditMoneyBill(const data::AccountSetHandle& set, MoneyBillKind kind,
                                    const QString& billCode) {
  return UnauditMoneyBill(set.connection(), kind, billCode, bills::billContextOf(set));
}

// Delegates to the connection overload, which runs in a read-only transaction of its own.
QStringList accountsInUse(const data::AccountSetHandle& set) {
  return accountsInUse(set.connection());
}

// The set's number formats go with the check. The bill is passed as a non-const reference, as the
// connection overload takes it.
std::vector<MoneyBillFault> CheckMoneyBillInput(const data::AccountSetHandle& set,
                                                MoneyBill& bill) {
  return CheckMoneyBillInput(set.connection(), bill, set.formats());
}

}  // namespace qm::finance
