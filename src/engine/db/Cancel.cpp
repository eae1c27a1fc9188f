#include "engine/db/Cancel.h"

#include "engine/db/FbApi.h"

namespace qm::db {

bool cancelOperation(Connection& conn) noexcept {
  Connection::Impl* impl = conn.impl();
  Firebird::IAttachment* att = impl ? impl->core->att : nullptr;
  if (!att) return false;
  // A status of its own: the attachment's is in use by the other thread.
  fb::Status st;
  att->cancelOperation(st.get(), fb_cancel_raise);
  return !st.failed();
}

bool isCancelled(const DbError& e) {
  constexpr std::intptr_t kCancelled = 335544794;  // isc_cancelled
  return e.hasGdsCode(kCancelled);
}

}  // namespace qm::db
