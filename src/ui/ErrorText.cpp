/*
 * Turns an exception into the operator's text by testing its type against the engine's error
 * classes in turn; only a connection failure drops `prefix`, and any other type falls back to
 * what().
 */
#include "ui/ErrorText.h"

#include "engine/bills/BillService.h"
#include "engine/data/Connect.h"
#include "engine/db/Database.h"
#include "engine/masterdata/MasterData.h"

namespace qm::ui {

QString errorText(const std::exception& e, const QString& prefix) {
  if (const auto* c = dynamic_cast<const data::ConnectError*>(&e)) return c->message();
  if (const auto* d = dynamic_cast<const db::DbError*>(&e)) return prefix + d->text();
  if (const auto* r = dynamic_cast<const bills::BillRefused*>(&e)) return prefix + r->message();
  if (const auto* m = dynamic_cast<const masterdata::MasterDataError*>(&e))
    return prefix + m->message();
  return prefix + QString::fromUtf8(e.what());
}

}  // namespace qm::ui
