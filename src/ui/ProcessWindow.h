#pragma once
// The progress window `TfrmProcess`: borderless, in the middle of the
// desktop, one centred line of text (default "正在获取数据...请稍后！").
// It is painted at once when shown or changed, so the text is visible
// before the long step that follows blocks the interface thread.

#include <QWidget>

class QLabel;

namespace qm::ui {

class TfrmProcess : public QWidget {
  Q_OBJECT
 public:
  static QString defaultText() { return QStringLiteral("正在获取数据...请稍后！"); }

  explicit TfrmProcess(QWidget* parent = nullptr);

  QString text() const;
  // Sets the text, shows the window centred on the desktop and paints it.
  void showText(const QString& text);

  QLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitAndCentre();
  QLabel* label_;
};

}  // namespace qm::ui
