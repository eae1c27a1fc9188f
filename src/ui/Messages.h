#pragma once
// Every message of the program to the operator goes through here: the
// information, warning, error and question boxes, the text prompt, the file
// dialogs and the progress window. The windows call the free functions
// (ShowInfo, ShowWarning, ShowError, AskYesNo, ShowYesNo, InputText, …);
// what answers them is a Messenger: the real message windows in the program,
// a recorder with scripted answers in tests (no test may block on a modal
// window).

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qm::ui {

// The fixed titles used throughout the program.
inline const QString kTitleInfo = QStringLiteral("友情提示");
inline const QString kTitleWarning = QStringLiteral("系统警告");
inline const QString kTitleError = QStringLiteral("错误提示");
inline const QString kTitleQuestion = QStringLiteral("系统询问");

enum class MessageKind { Info, Warning, Error, Question, YesNo };

class Messenger {
 public:
  virtual ~Messenger() = default;

  // Shows a message box; returns true only for "是" (Enter). Info, Warning
  // and Error boxes have one button and their answer is not used.
  virtual bool message(MessageKind kind, const QString& text, const QString& title) = 0;

  // A one-line text prompt; nullopt when cancelled. `secret` hides the text.
  virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                           const QString& initial, bool secret) = 0;

  // File dialogs; empty when cancelled. `filter` as Qt writes it.
  virtual QString openFileName(const QString& title, const QString& dir, const QString& filter) = 0;
  virtual QString saveFileName(const QString& title, const QString& dir, const QString& filter) = 0;

  // The borderless progress window with one line of text. Nested calls
  // stack: the window closes when the outermost one ends.
  virtual void beginProgress(const QString& text) = 0;
  virtual void setProgressText(const QString& text) = 0;
  virtual void endProgress() = 0;
};

// The messenger in use. The program installs the real windows at start;
// tests install a recorder. Never null: until one is installed, messages
// go to the real windows.
Messenger& messenger();
// Installs `m` (not owned) and returns the previous one; nullptr restores the
// real windows.
Messenger* setMessenger(Messenger* m);

void ShowInfo(const QString& text, const QString& title = kTitleInfo);
void ShowWarning(const QString& text, const QString& title = kTitleWarning);
void ShowError(const QString& text, const QString& title = kTitleError);
bool AskYesNo(const QString& text, const QString& title = kTitleQuestion);
void ShowYesNo(const QString& text, const QString& title = kTitleInfo);
// Cancelling gives an empty text (the program's prompts treat both alike).
QString InputText(const QString& title, const QString& prompt, const QString& initial = {},
                  bool secret = false);

// Shows the progress window for the lifetime of the object; it closes on
// every path out of the scope, also when an exception passes.
class ProgressScope {
 public:
  explicit ProgressScope(const QString& text = QStringLiteral("正在获取数据...请稍后！"));
  ~ProgressScope();
  void setText(const QString& text);
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  // The messenger that opened the window closes it, even when another one
  // was installed in the meantime.
  Messenger* messenger_;
};

// A progress window that opens at the first text it is given: hand
// callback() to the engine's steps that report their progress texts
// ("正在连接到账套...", …). Closes with the object.
class ProgressFeed {
 public:
  ProgressFeed() = default;
  ProgressFeed(const ProgressFeed&) = delete;
  ProgressFeed& operator=(const ProgressFeed&) = delete;
  void show(const QString& text);
  std::function<void(const QString&)> callback() {
    return [this](const QString& text) { show(text); };
  }

 private:
  std::optional<ProgressScope> scope_;
};

}  // namespace qm::ui
