#pragma once
// The text of a failure for the operator, one rule for every layer: a
// database failure's own text, else what() (the engine's errors carry their
// message there, UTF-8).

#include <QString>
#include <exception>

namespace qm::db {

QString errorText(const std::exception& e);

}  // namespace qm::db
