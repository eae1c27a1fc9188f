#pragma once
// Shows the message of an account-set operation in the box of its severity.

#include "ui/Messages.h"
#include "engine/data/AccountSets.h"

namespace qm::ui {

inline void showAccountSetResult(const data::AccountSetResult& r) {
  if (r.message.isEmpty()) return;
  switch (r.severity) {
    case data::Severity::Info:
      ShowInfo(r.message);
      break;
    case data::Severity::Warning:
      ShowWarning(r.message);
      break;
    case data::Severity::Error:
      ShowError(r.message);
      break;
  }
}

}  // namespace qm::ui
