#pragma once
// A Messenger for tests: records every message, prompt, file dialog and
// progress text, and answers questions, prompts and file dialogs from a
// script (queues of answers, used in order). Nothing is shown, so no test
// blocks on a modal window.
//
// A question, prompt or file dialog with no scripted answer is recorded in
// unexpected(), answered "no" / cancelled, and reported with qWarning: a
// test asserts that unexpected() is empty.
//
//   MessageRecorder rec;
//   MessageRecorderGuard guard(rec);   // installed until the guard goes
//   rec.answerQuestion(true).answerPrompt("586");
//   ... click ...
//   QCOMPARE(rec.messageTexts(), QStringList{...});

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "ui/Messages.h"

namespace qm::ui {

struct RecordedMessage {
  MessageKind kind;
  QString text;
  QString title;
  bool answer = false;  // what the caller got
};

struct RecordedPrompt {
  QString title;
  QString prompt;
  QString initial;
  bool secret = false;
  std::optional<QString> answer;  // nullopt: cancelled
};

struct RecordedFileDialog {
  bool save = false;
  QString title;
  QString dir;
  QString filter;
  QString answer;  // empty: cancelled
};

class MessageRecorder : public Messenger {
 public:
  // The script. Questions (AskYesNo) take the next answer of their queue;
  // ShowYesNo's answer is not used and takes none.
  MessageRecorder& answerQuestion(bool yes);
  MessageRecorder& answerPrompt(const QString& text);
  MessageRecorder& cancelPrompt();
  MessageRecorder& answerFile(const QString& path);  // empty: cancelled
  // Scripted answers not asked for yet.
  int pendingAnswers() const;

  const std::vector<RecordedMessage>& messages() const { return messages_; }
  const std::vector<RecordedPrompt>& prompts() const { return prompts_; }
  const std::vector<RecordedFileDialog>& fileDialogs() const { return files_; }
  // The texts of the messages, in order.
  QStringList messageTexts() const;
  // Every text the progress window showed, in order (opening and changes).
  const QStringList& progressTexts() const { return progressTexts_; }
  // Progress scopes still open (0 when every scope closed).
  int progressDepth() const { return progressDepth_; }
  // Everything in order, one line each ("Warning 系统警告: text",
  // "Prompt 账套密码: prompt", "Progress: text", …), for failure output.
  const QStringList& log() const { return log_; }
  // Calls that found no scripted answer.
  const QStringList& unexpected() const { return unexpected_; }

  // Forgets what was recorded and the unused script.
  void clear();

  // Messenger
  bool message(MessageKind kind, const QString& text, const QString& title) override;
  std::optional<QString> inputText(const QString& title, const QString& prompt,
                                   const QString& initial, bool secret) override;
  QString openFileName(const QString& title, const QString& dir, const QString& filter) override;
  QString saveFileName(const QString& title, const QString& dir, const QString& filter) override;
  void beginProgress(const QString& text) override;
  void setProgressText(const QString& text) override;
  void endProgress() override;

 private:
  QString fileDialog(bool save, const QString& title, const QString& dir, const QString& filter);
  void missing(const QString& what);

  std::deque<bool> questionAnswers_;
  std::deque<std::optional<QString>> promptAnswers_;
  std::deque<QString> fileAnswers_;
  std::vector<RecordedMessage> messages_;
  std::vector<RecordedPrompt> prompts_;
  std::vector<RecordedFileDialog> files_;
  QStringList progressTexts_;
  int progressDepth_ = 0;
  QStringList log_;
  QStringList unexpected_;
};

// Installs a messenger for its lifetime and puts the previous one back.
class MessageRecorderGuard {
 public:
  explicit MessageRecorderGuard(Messenger& m) : previous_(setMessenger(&m)) {}
  ~MessageRecorderGuard() { setMessenger(previous_); }
  MessageRecorderGuard(const MessageRecorderGuard&) = delete;
  MessageRecorderGuard& operator=(const MessageRecorderGuard&) = delete;

 private:
  Messenger* previous_;
};

QString kindName(MessageKind kind);

}  // namespace qm::ui
