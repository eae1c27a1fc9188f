#pragma once
// The bill lists besides the sales delivery list (SalesListPage.h), each the
// bill list of its kind (BillListPage.h) with its bill form:
//   TfrmSXTH 销售退货单管理, TfrmCKJH 采购进货管理, TfrmCKTH 采购退货管理,
//   TfrmSPRK 其它入库管理, TfrmSPCK 其它出库管理,
//   TfrmCKDB 仓库调货管理, TfrmKCPD 仓库盘点管理.

#include "bills/BillListPage.h"

namespace qm::ui {

class TfrmSXTH : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmSXTH(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmCKJH : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmCKJH(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmCKTH : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmCKTH(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmSPRK : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmSPRK(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmSPCK : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmSPCK(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmCKDB : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmCKDB(const PageEnv& env, QWidget* parent = nullptr);
};
class TfrmKCPD : public TfrmBillList {
  Q_OBJECT
 public:
  explicit TfrmKCPD(const PageEnv& env, QWidget* parent = nullptr);
};

}  // namespace qm::ui
