/*
 * Runs the start-up steps of data-module creation and login. Both createDataModule overloads send
 * the module's progress texts to one progress display, which opens at the first text. They catch
 * DataModuleError and show its message only after that display has closed, then return null.
 * runLogin shows the login dialog modally and reports whether an operator logged in.
 * runDataModuleAndLogin chains the two steps.
 */
#include "app/LoginFlow.h"

#include <optional>

#include "app/LoginDialog.h"
#include "ui/Messages.h"

namespace qm::ui {

namespace {
// Opens the progress window at the first text and follows the texts after.
struct ProgressTexts {
  // Stays empty until the first text arrives. The callback captures this, so the struct must
  // outlive every call of it.
  std::optional<ProgressScope> scope;
  data::ProgressText callback() {
    return [this](const QString& text) {
      if (scope)
        scope->setText(text);
      else
        scope.emplace(text);
    };
  }
};
}  // namespace

std::unique_ptr<data::Tdm> createDataModule(const data::TdmParams& params, bool* connectionFailed) {
  if (connectionFailed) *connectionFailed = false;
  QString failure;
  {
    ProgressTexts progress;
    data::TdmParams p = params;
    const data::ProgressText outer = params.progress;
    const data::ProgressText shown = progress.callback();
    // The combined callback captures locals of this block by reference, so it is valid only while
    // the block runs. The display gets each text before the caller's own callback.
    p.progress = [&](const QString& t) {
      shown(t);
      if (outer) outer(t);
    };
    try {
      return data::Tdm::create(p);
    } catch (const data::DataModuleError& e) {
      // connectionFailed is changed only here on failure; it was set to false first, so success
      // reports false.
      if (connectionFailed) *connectionFailed = e.connectionFailed();
      failure = e.message();
    }
  }  // the progress window closes before the error box
  ShowError(failure);
  return nullptr;
}

std::unique_ptr<data::Tdm> createDataModule(const QString& appDir, ConnectionMode mode,
                                            const QString& curDbName,
                                            std::unique_ptr<db::Connection> accountSet,
                                            std::unique_ptr<db::Connection> catalogue) {
  QString failure;
  {
    ProgressTexts progress;
    try {
      return data::Tdm::adopt(appDir, mode, curDbName, std::move(accountSet), std::move(catalogue),
                              progress.callback());
    } catch (const data::DataModuleError& e) {
      failure = e.message();
    }
  }
  ShowError(failure);
  return nullptr;
}

bool runLogin(data::Tdm& dm, QWidget* parent, const std::function<void(TfrmLogin&)>& prepare) {
  TfrmLogin login(dm, parent);
  if (prepare) prepare(login);
  // The exec() result is ignored; CanLogin() tells a real login apart from a closed or cancelled
  // dialog.
  login.exec();
  return login.CanLogin();
}

bool runDataModuleAndLogin(const data::TdmParams& params, std::unique_ptr<data::Tdm>& out,
                           bool* connectionFailed, QWidget* parent) {
  // out is assigned before the login, so it holds the module even when the login is abandoned, and
  // holds null when creation failed.
  out = createDataModule(params, connectionFailed);
  if (!out) return false;
  return runLogin(*out, parent);
}

}  // namespace qm::ui
