/*
 * Records every message, prompt, file dialog and progress text a window would show, and answers
 * questions, prompts and file dialogs from per-kind queues filled beforehand with answerQuestion,
 * answerPrompt, cancelPrompt and answerFile, each consumed first in, first out. log_ keeps one
 * line per call in call order. A call finding its queue empty is added to unexpected_ with a
 * warning and gets the default answer: false, nullopt or an empty path. pendingAnswers counts
 * answers still unused, and clear resets queues, records and progress depth together.
 */
#include "ui/MessageRecorder.h"

#include <QtGlobal>

namespace qm::ui {

QString kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info:
      return QStringLiteral("Info");
    case MessageKind::Warning:
      return QStringLiteral("Warning");
    case MessageKind::Error:
      return QStringLiteral("Error");
    case MessageKind::Question:
      return QStringLiteral("Question");
    case MessageKind::YesNo:
      return QStringLiteral("YesNo");
  }
  // Reached only for a value outside the enumerators.
  return QStringLiteral("?");
}

// Each answer* method returns the recorder so that answers can be chained in the order the dialogs
// will come.
MessageRecorder& MessageRecorder::answerQuestion(bool yes) {
  questionAnswers_.push_back(yes);
  return *this;
}

MessageRecorder& MessageRecorder::answerPrompt(const QString& text) {
  promptAnswers_.emplace_back(text);
  return *this;
}

MessageRecorder& MessageRecorder::cancelPrompt() {
  promptAnswers_.emplace_back(std::nullopt);
  return *this;
}

MessageRecorder& MessageRecorder::answerFile(const QString& path) {
  fileAnswers_.push_back(path);
  return *this;
}

// Non-zero after a run means fewer dialogs asked than answers were queued.
int MessageRecorder::pendingAnswers() const {
  return int(questionAnswers_.size() + promptAnswers_.size() + fileAnswers_.size());
}

QStringList MessageRecorder::messageTexts() const {
  QStringList texts;
  for (const RecordedMessage& m : messages_) texts << m.text;
  return texts;
}

void MessageRecorder::clear() {
  questionAnswers_.clear();
  promptAnswers_.clear();
  fileAnswers_.clear();
  messages_.clear();
  prompts_.clear();
  files_.clear();
  progressTexts_.clear();
  progressDepth_ = 0;
  log_.clear();
  unexpected_.clear();
}

void MessageRecorder::missing(const QString& what) {
  unexpected_ << what;
  qWarning("MessageRecorder: no scripted answer for %s", qUtf8Printable(what));
}

bool MessageRecorder::message(MessageKind kind, const QString& text, const QString& title) {
  // Only a Question takes a queued answer; every other kind, YesNo included, is recorded with
  // answer false and returns false.
  RecordedMessage m{kind, text, title, false};
  // A log line reads kind, title and text, as "Warning 提示: 保存失败".
  log_ << kindName(kind) + QLatin1Char(' ') + title + QStringLiteral(": ") + text;
  if (kind == MessageKind::Question) {
    if (questionAnswers_.empty()) {
      missing(QStringLiteral("question \"%1\"").arg(text));
    } else {
      m.answer = questionAnswers_.front();
      questionAnswers_.pop_front();
    }
  }
  messages_.push_back(m);
  return m.answer;
}

std::optional<QString> MessageRecorder::inputText(const QString& title, const QString& prompt,
                                                  const QString& initial, bool secret) {
  // The answer starts as nullopt, so a prompt with no queued answer reads to the caller as
  // cancelled.
  RecordedPrompt p{title, prompt, initial, secret, std::nullopt};
  log_ << QStringLiteral("Prompt ") + title + QStringLiteral(": ") + prompt;
  if (promptAnswers_.empty()) {
    missing(QStringLiteral("prompt \"%1\"").arg(prompt));
  } else {
    p.answer = promptAnswers_.front();
    promptAnswers_.pop_front();
  }
  prompts_.push_back(p);
  return p.answer;
}

// Open and save dialogs share one queue, so answers must be queued in the order both kinds are
// asked.
QString MessageRecorder::fileDialog(bool save, const QString& title, const QString& dir,
                                    const QString& filter) {
  RecordedFileDialog f{save, title, dir, filter, QString()};
  log_ << (save ? QStringLiteral("SaveFile ") : QStringLiteral("OpenFile ")) + title;
  if (fileAnswers_.empty()) {
    missing(QStringLiteral("file dialog \"%1\"").arg(title));
  } else {
    f.answer = fileAnswers_.front();
    fileAnswers_.pop_front();
  }
  files_.push_back(f);
  return f.answer;
}

QString MessageRecorder::openFileName(const QString& title, const QString& dir,
                                      const QString& filter) {
  return fileDialog(false, title, dir, filter);
}

QString MessageRecorder::saveFileName(const QString& title, const QString& dir,
                                      const QString& filter) {
  return fileDialog(true, title, dir, filter);
}

void MessageRecorder::beginProgress(const QString& text) {
  // The depth counts nested beginProgress calls; setProgressText records text without changing it.
  ++progressDepth_;
  progressTexts_ << text;
  log_ << QStringLiteral("Progress: ") + text;
}

void MessageRecorder::setProgressText(const QString& text) {
  progressTexts_ << text;
  log_ << QStringLiteral("Progress: ") + text;
}

void MessageRecorder::endProgress() {
  // Extra endProgress calls stop at zero instead of going negative.
  if (progressDepth_ > 0) --progressDepth_;
}

}  // namespace qm::ui
