/*
 * Routes every operator message through one replaceable Messenger. The free functions ask
 * messenger(), which gives the installed one or, when none is installed, a function-local
 * WindowMessenger built on first use. WindowMessenger shows modal dialogs parented to the top
 * window. It keeps a stack of progress texts and shows the innermost one in a single TfrmProcess,
 * which it creates on demand and deletes when the stack empties. Warnings and errors go to
 * standard error before their box is shown. ProgressScope keeps the messenger it was built with,
 * so begin and end pair on one object, and ProgressFeed opens its scope only at the first text.
 */
#include "ui/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <cstdio>

#include "ui/InputBox.h"
#include "ui/MsgDialog.h"
#include "ui/ProcessWindow.h"

namespace qm::ui {

namespace {

// The window a message belongs to: the modal window on top, else the active
// one (never the progress window).
QWidget* dialogParent() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  // With no parent the dialog stands alone rather than belonging to the progress window, which
  // endProgress deletes.
  if (w && qobject_cast<TfrmProcess*>(w)) w = nullptr;
  return w;
}

// The program's own windows.
class WindowMessenger : public Messenger {
 public:
  bool message(MessageKind kind, const QString& text, const QString& title) override {
    TfrmMsgDialog dialog(kind, text, title, dialogParent());
    return dialog.run();
  }

  std::optional<QString> inputText(const QString& title, const QString& prompt,
                                   const QString& initial, bool secret) override {
    TfrmInputBox box(title, prompt, initial, secret, dialogParent());
    return box.run();
  }

  QString openFileName(const QString& title, const QString& dir, const QString& filter) override {
    return QFileDialog::getOpenFileName(dialogParent(), title, dir, filter);
  }

  QString saveFileName(const QString& title, const QString& dir, const QString& filter) override {
    return QFileDialog::getSaveFileName(dialogParent(), title, dir, filter);
  }

  void beginProgress(const QString& text) override {
    texts_.push_back(text);
    showTop();
  }

  void setProgressText(const QString& text) override {
    // A text given while no scope is open is dropped, so no window appears outside a scope.
    if (texts_.isEmpty()) return;
    texts_.last() = text;
    showTop();
  }

  void endProgress() override {
    // An endProgress with nothing open is ignored. Example: begin "A", begin "B", end shows "A"
    // again; the next end deletes the window.
    if (!texts_.isEmpty()) texts_.removeLast();
    if (texts_.isEmpty()) {
      // If the window is already gone, the QPointer gives null and the delete does nothing.
      delete window_.data();
      return;
    }
    showTop();
  }

 private:
  void showTop() {
    // The QPointer is null again after the window is deleted, so a later scope builds a fresh
    // window.
    if (!window_) window_ = new TfrmProcess;
    window_->showText(texts_.last());
  }

  QStringList texts_;  // one per open progress scope, innermost last
  QPointer<TfrmProcess> window_;
};

WindowMessenger& windows() {
  static WindowMessenger instance;
  return instance;
}

// Null means nothing is installed and the window messenger answers.
Messenger* installed = nullptr;

// Errors and warnings also go to standard error, one line each: a start
// without anyone at the screen (or from a script) still leaves its reason.
void toStandardError(const QString& title, const QString& text) {
  QString line = text.simplified();
  // simplified() folds newlines and runs of spaces into one space, so title "系统警告" with text "a\n
  // b" prints "系统警告：a b" on one line.
  if (!title.isEmpty()) line = title + QStringLiteral("：") + line;
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace

Messenger& messenger() { return installed ? *installed : windows(); }

Messenger* setMessenger(Messenger* m) {
  Messenger* previous = installed;
  installed = m;
  return previous;
}

void ShowInfo(const QString& text, const QString& title) {
  messenger().message(MessageKind::Info, text, title);
}

void ShowWarning(const QString& text, const QString& title) {
  toStandardError(title, text);
  messenger().message(MessageKind::Warning, text, title);
}

void ShowError(const QString& text, const QString& title) {
  toStandardError(title, text);
  messenger().message(MessageKind::Error, text, title);
}

bool AskYesNo(const QString& text, const QString& title) {
  return messenger().message(MessageKind::Question, text, title);
}

void ShowYesNo(const QString& text, const QString& title) {
  messenger().message(MessageKind::YesNo, text, title);
}

QString InputText(const QString& title, const QString& prompt, const QString& initial,
                  bool secret) {
  // A cancelled prompt (nullopt) becomes an empty string here.
  return messenger().inputText(title, prompt, initial, secret).value_or(QString());
}

// The messenger is fixed at construction; the destructor and setText use this same pointer.
ProgressScope::ProgressScope(const QString& text) : messenger_(&messenger()) {
  messenger_->beginProgress(text);
}

ProgressScope::~ProgressScope() { messenger_->endProgress(); }

void ProgressScope::setText(const QString& text) { messenger_->setProgressText(text); }

void ProgressFeed::show(const QString& text) {
  // The first text opens the scope and later texts only replace it. The window closes when the
  // feed is destroyed.
  if (scope_)
    scope_->setText(text);
  else
    scope_.emplace(text);
}

}  // namespace qm::ui
