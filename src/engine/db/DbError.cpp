// DbError and the translation of Firebird status vectors into it.

#include "engine/db/FbApi.h"

#include <ibase.h>

#include <algorithm>

namespace qm::db {

namespace {

// Network failures: the server went away or cannot be reached.
constexpr std::intptr_t kConnectionLostCodes[] = {
    335544721,  // isc_network_error
    335544722,  // isc_net_connect_err
    335544726,  // isc_net_read_err
    335544727,  // isc_net_write_err
    335544741,  // isc_lost_db_connection
    335544648,  // isc_conn_lost
    335544856,  // isc_att_shutdown
    335544528,  // isc_shutdown
};

}  // namespace

// Only a non-zero gdsCode enters codes_, so an error made without a code has an empty code list,
// and hasGdsCode(0) is then false.
DbError::DbError(const QString& text, std::intptr_t gdsCode, const QString& sqlState)
    : std::runtime_error(text.toStdString()),
      text_(text),
      gdsCode_(gdsCode),
      sqlState_(sqlState) {
  if (gdsCode != 0) codes_.push_back(gdsCode);
}

DbError::DbError(const QString& text, std::intptr_t gdsCode, const QString& sqlState,
                 std::vector<std::intptr_t> allCodes)
    : std::runtime_error(text.toStdString()),
      text_(text),
      gdsCode_(gdsCode),
      sqlState_(sqlState),
      codes_(std::move(allCodes)) {
  // When the caller's list lacks gdsCode, it is inserted at the front so codes_ starts with the
  // primary code. A code already in the list is not added twice.
  if (gdsCode != 0 && std::find(codes_.begin(), codes_.end(), gdsCode) == codes_.end())
    codes_.insert(codes_.begin(), gdsCode);
}

// Searches every code of the vector, not only the first. A cause that follows a generic code is
// still found.
bool DbError::hasGdsCode(std::intptr_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isUniqueViolation() const {
  return hasGdsCode(gds::kUniqueKeyViolation) || hasGdsCode(gds::kNoDup);
}

// True when any of the four conflict codes appears anywhere in the vector. This is the test
// inTransaction uses to decide on a retry.
bool DbError::isLockConflict() const {
  return hasGdsCode(gds::kDeadlock) || hasGdsCode(gds::kLockConflict) ||
         hasGdsCode(gds::kUpdateConflict) || hasGdsCode(gds::kLockTimeout);
}

// True when any code of the vector is one of the network or shutdown codes listed above.
bool DbError::isConnectionLost() const {
  return std::any_of(std::begin(kConnectionLostCodes), std::end(kConnectionLostCodes),
                     [this](std::intptr_t c) { return hasGdsCode(c); });
}

namespace fb {

// Each Status takes its own status object from the master, and the destructor disposes of it. The
// wrapper gives it the check-and-throw behaviour.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

// Builds a DbError from a failed call's status vector.
DbError errorFrom(Firebird::IStatus* status) {
  const std::intptr_t* v = status->getErrors();
  std::vector<std::intptr_t> codes;
  // The vector is a run of tag/argument pairs ended by isc_arg_end. Only isc_arg_gds arguments are
  // collected as codes. An isc_arg_cstring entry carries a length and a pointer, so it spans three
  // slots instead of two.
  for (int i = 0; v[i] != isc_arg_end;) {
    if (v[i] == isc_arg_gds) codes.push_back(v[i + 1]);
    i += (v[i] == isc_arg_cstring) ? 3 : 2;
  }
  // The formatted message is cut to fit this buffer. Surrounding whitespace is trimmed before it
  // becomes the text.
  char buffer[4096];
  util()->formatStatus(buffer, sizeof buffer, status);
  // fb_sqlstate writes five characters. The zeroed array keeps a terminator and yields "\0"
  // characters when nothing is written.
  char state[6] = {};
  fb_sqlstate(state, v);
  // With no gds entry the primary code is 0, and the DbError constructor then leaves the list
  // empty.
  const std::intptr_t first = codes.empty() ? 0 : codes.front();
  return DbError(QString::fromUtf8(buffer).trimmed(), first, QString::fromLatin1(state, 5),
                 std::move(codes));
}

}  // namespace fb

}  // namespace qm::db
