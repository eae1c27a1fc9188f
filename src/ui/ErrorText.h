#pragma once
// The text of a failure for the operator, the one rule every window uses:
// - a connection failure (data::ConnectError): its own message, complete;
// - a database error (db::DbError): `prefix` + the database's text;
// - a refusal by a rule of the engine (bills::BillRefused,
//   masterdata::MasterDataError): `prefix` + its message;
// - anything else: `prefix` + what the exception says.
//
//   catch (const std::exception& e) { ShowError(errorText(e, "单据删除失败。错误信息：")); }

#include <QString>
#include <exception>

namespace qm::ui {

QString errorText(const std::exception& e, const QString& prefix = {});

}  // namespace qm::ui
