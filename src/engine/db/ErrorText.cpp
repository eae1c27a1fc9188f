/*
 * Gives an exception's operator text: a DbError's own text, otherwise what() as UTF-8.
 */
#include "engine/db/ErrorText.h"

#include "engine/db/Database.h"

namespace qm::db {

QString errorText(const std::exception& e) {
  if (const auto* d = dynamic_cast<const DbError*>(&e)) return d->text();
  return QString::fromUtf8(e.what());
}

}  // namespace qm::db
