/*
 * Checks the message window, the prompt box, the progress window and the message recorder, running
 * two test classes in one process. TestMessages builds TfrmMsgDialog, TfrmInputBox and TfrmProcess
 * directly, or reaches them through the free functions AskYesNo, InputText, ShowError and
 * ProgressScope. It checks their sizes, colours, pixels and answers to keys and clicks. Modal
 * windows are answered by pressInNextModal, which queues a key press that runs inside the modal's
 * own event loop. TestRecorder installs a MessageRecorder with MessageRecorderGuard, scripts
 * answers and checks what the free functions recorded, including calls that had no scripted
 * answer.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "app/Application.h"
#include "ui/InputBox.h"
#include "ui/MessageRecorder.h"
#include "ui/Messages.h"
#include "ui/MsgDialog.h"
#include "ui/ProcessWindow.h"

using namespace qm::ui;

// Registers MessageKind as a metatype so QTest::addColumn and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(qm::ui::MessageKind)

namespace {

// Renders the whole widget again on each call and reads one pixel; `at` is in the widget's own
// coordinates.
QColor pixel(QWidget& w, QPoint at) { return w.grab().toImage().pixelColor(at); }

QColor centreColour(QWidget& window, QWidget* control) {
  // Aims at the horizontal centre of the control, 3 pixels above its bottom edge: for a 31-pixel
  // control at y 100, the centre y is 115, plus 15 minus 3 gives 127, three pixels above the
  // bottom row 130.
  return pixel(window, control->geometry().center() + QPoint(0, control->height() / 2 - 3));
}

// The visible progress window, or nullptr.
TfrmProcess* visibleProcessWindow() {
  // Only a visible window counts, so a TfrmProcess that still exists but is hidden is reported as
  // absent.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TfrmProcess*>(w); p && p->isVisible()) return p;
  return nullptr;
}

// Presses `key` in the modal window that is about to open.
void pressInNextModal(Qt::Key key, const QString& typed = {}) {
  // A zero-delay timer fires only once an event loop runs; the caller goes on to open a modal
  // dialog, whose exec loop then delivers the keys to it. If no modal is active, QVERIFY records a
  // failure and the lambda returns.
  QTimer::singleShot(0, [key, typed] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    // Keys go to the focused child, such as a prompt's line edit, so typed text fills it;
    // otherwise they go to the dialog itself.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    if (!typed.isEmpty()) QTest::keyClicks(target, typed);
    QTest::keyClick(target, key);
  });
}

}  // namespace

// The message window: its size follows the message, its buttons and colours
// the kind of message; Enter answers "是", Esc and "X" answer "否".
class TestMessages : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { setupApplication(*qApp); }

  void oneLineMessageHasTheSmallestSize() {
    TfrmMsgDialog d(MessageKind::Info, QStringLiteral("建立账套成功。"), kTitleInfo);
    // 399 x 187 is the smallest window, kept for a single short line.
    QCOMPARE(d.size(), QSize(399, 187));
  }

  // Expected width is the text's advance plus 120, while the height stays at the minimum 187.
  void longMessageWidensToTextWidthPlus120() {
    const QString text = QStringLiteral("连接到账套管理文件失败。").repeated(3);
    TfrmMsgDialog d(MessageKind::Warning, text, kTitleWarning);
    const int textWidth = QFontMetrics(d.lbMsg()->font()).horizontalAdvance(text);
    // Makes sure the text really exceeds the minimum, so the width check cannot pass merely
    // because the window is at its smallest.
    QVERIFY2(textWidth + 120 > 399, "the message must be wider than the smallest window");
    // One pixel of slack allows for rounding in the text width.
    QVERIFY2(qAbs(d.width() - (textWidth + 120)) <= 1,
             qPrintable(QStringLiteral("width %1, text %2").arg(d.width()).arg(textWidth)));
    QCOMPARE(d.height(), 187);
    // The whole text is inside the label.
    QVERIFY(d.lbMsg()->width() >= textWidth);
  }

  void manyLinesMakeItHigher() {
    const QString text = QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行\n第六行\n第七行");
    TfrmMsgDialog d(MessageKind::Error, text, kTitleError);
    const QFontMetrics fm(d.lbMsg()->font());
    // The expected height lies between 7 * height + 100 and 7 * (lineSpacing + 1) + 100; with
    // height 17 and lineSpacing 18 that is 219 to 233 pixels. The width stays at 399.
    QVERIFY(7 * fm.height() + 100 > 187);
    // Message height + 100: seven lines of the message's font (line heights
    // are rounded per line).
    QVERIFY2(d.height() >= 7 * fm.height() + 100 && d.height() <= 7 * (fm.lineSpacing() + 1) + 100,
             qPrintable(QString::number(d.height())));
    QCOMPARE(d.width(), 399);
  }

  // A message of 200,000 lines (a file's faults) fits the screen: the
  // window stands on it whole, its first lines shown and the count of all.
  void hugeMessageFitsTheScreen() {
    QStringList lines;
    for (int i = 1; i <= 200000; ++i) lines << QStringLiteral("第%1行不能分成条码和数量两列").arg(i);
    // The dialog cuts the text down: the label starts with the first lines and ends with a summary
    // carrying the total count of 200000.
    TfrmMsgDialog d(MessageKind::Warning, lines.join('\n'), kTitleWarning);
    const QRect screen = d.screen()->availableGeometry();
    QVERIFY2(d.height() <= screen.height() && d.width() <= screen.width(),
             qPrintable(QStringLiteral("%1 x %2").arg(d.width()).arg(d.height())));
    QVERIFY(d.lbMsg()->text().startsWith(QStringLiteral("第1行不能分成条码和数量两列\n第2行")));
    QVERIFY2(d.lbMsg()->text().contains(QStringLiteral("……（共200000行，以上是前")),
             qPrintable(d.lbMsg()->text().right(80)));
    d.show();
    // After show() the frame geometry includes the window border, and all of it must lie inside
    // the screen's available area.
    QVERIFY(screen.contains(d.frameGeometry()));
  }

  void buttonsByKind_data() {
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<bool>("twoButtons");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QColor>("titleBar");
    QTest::addColumn<QColor>("titleText");
    const QColor grey(0xE1, 0xE1, 0xE1), red(0xFF, 0x1C, 0x1C);
    const QColor dark(0x28, 0x28, 0x28), white(0xFD, 0xFD, 0xFD);
    // Only Question and YesNo show a second button and label the first "是"; only Error has a red
    // title bar with light text.
    QTest::newRow("info") << MessageKind::Info << false << "关闭" << grey << dark;
    QTest::newRow("warning") << MessageKind::Warning << false << "关闭" << grey << dark;
    QTest::newRow("error") << MessageKind::Error << false << "关闭" << red << white;
    QTest::newRow("question") << MessageKind::Question << true << "是" << grey << dark;
    QTest::newRow("yes-no") << MessageKind::YesNo << true << "是" << grey << dark;
  }

  void buttonsByKind() {
    QFETCH(MessageKind, kind);
    QFETCH(bool, twoButtons);
    QFETCH(QString, okText);
    QFETCH(QColor, titleBar);
    QFETCH(QColor, titleText);
    TfrmMsgDialog d(kind, QStringLiteral("消息"), QStringLiteral("标题"));
    d.show();
    QCOMPARE(d.titleLabel()->text(), QString("标题"));
    QCOMPARE(d.btnOK()->text(), okText);
    QCOMPARE(d.btnCancel()->isVisible(), twoButtons);
    QCOMPARE(d.btnOK()->size(), QSize(85, 31));
    QCOMPARE(d.btnCancel()->size(), QSize(85, 31));
    // Anchored bottom right, 20 pixels from the right edge; "否" rightmost.
    QWidget* rightmost = twoButtons ? d.btnCancel() : d.btnOK();
    // geometry().right() is the last pixel inside the button, so adding 1 gives the first x past
    // it; equal to width minus 20 means a 20-pixel margin.
    QCOMPARE(rightmost->geometry().right() + 1, d.width() - 20);
    if (twoButtons) {
      QCOMPARE(d.btnCancel()->text(), QString("否"));
      QVERIFY(d.btnOK()->geometry().right() < d.btnCancel()->x());
      QCOMPARE(d.btnOK()->y(), d.btnCancel()->y());
    }
    // The button ends above the last row, leaving the bottom border visible.
    QVERIFY(d.btnOK()->geometry().bottom() < d.height() - 1);

    // What the operator sees: the border, the fill, the title bar.
    const QImage img = d.grab().toImage();
    // Both corners show the 0x838383 border, (5, height - 5) lies in the body fill, and (width /
    // 2, 3) lies in the title bar.
    QCOMPARE(img.pixelColor(0, 0), QColor(0x83, 0x83, 0x83));
    QCOMPARE(img.pixelColor(d.width() - 1, d.height() - 1), QColor(0x83, 0x83, 0x83));
    QCOMPARE(img.pixelColor(5, d.height() - 5), QColor(0xFD, 0xFD, 0xFD));
    QCOMPARE(img.pixelColor(d.width() / 2, 3), titleBar);
    QCOMPARE(d.titleBar()->height(), 29);
    QCOMPARE(d.titleLabel()->palette().color(QPalette::WindowText), titleText);
    QCOMPARE(d.lbMsg()->palette().color(QPalette::WindowText), QColor(0x19, 0x19, 0x19));
    QVERIFY(d.closeButton()->isVisible());
    QCOMPARE(d.closeButton()->text(), QString("X"));
  }

  // The buttons are drawn in the desktop's palette (the popup's own
  // colours are for its text area): the face is the palette's button
  // colour and the caption stands out from it, as an enabled button's does.
  void buttonsFollowTheDesktopPalette() {
    TfrmMsgDialog d(MessageKind::Question, QStringLiteral("是否继续？"), kTitleQuestion);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Relative luminance of an sRGB colour: each channel is linearised, then weighted 0.2126,
    // 0.7152 and 0.0722.
    const auto luminance = [](const QColor& c) {
      const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
             0.0722 * channel(c.blueF());
    };
    for (QPushButton* b : {d.btnOK(), d.btnCancel()}) {
      const QImage img = b->grab().toImage();
      QHash<QRgb, int> counts;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
      // The face is taken as the most frequent colour; counts.value(face) is 0 while face is still
      // an unseen key, so the first colour replaces it at once.
      QRgb face = 0;
      for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(face)) face = it.key();
      // The face: near the palette's button colour (styles shade it a
      // little); a style may fill the default button ("是") with the
      // palette's highlight instead.
      const QPalette pal = QApplication::palette();
      const auto near = [&](QPalette::ColorRole role) {
        const QColor c = pal.color(role);
        // Lightness and HSL hue must each be within 30; hslHue gives -1 for greys, so two greys
        // differ by 0 in hue.
        return std::abs(QColor(face).lightness() - c.lightness()) < 30 &&
               std::abs(QColor(face).hslHue() - c.hslHue()) % 360 < 30;
      };
      QVERIFY2(near(QPalette::Button) || (b->isDefault() && near(QPalette::Highlight)),
               qPrintable(b->text() + ": " + QColor(face).name()));
      // Contrast ratio is (lighter + 0.05) / (darker + 0.05), taken as the best over every colour
      // in the button against the face, starting at 1. For example, a face of 0.8 and a text of
      // 0.1 give 0.85 / 0.15 = 5.67, which clears 4.5.
      double best = 1;
      for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double a = luminance(QColor(face)), c = luminance(QColor(it.key()));
        best = std::max(best, (std::max(a, c) + 0.05) / (std::min(a, c) + 0.05));
      }
      QVERIFY2(best >= 4.5, qPrintable(b->text() + ": contrast " + QString::number(best)));
    }
    QVERIFY(d.btnOK()->font().bold());
    QVERIFY(!d.btnCancel()->font().bold());
  }

  void answers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("keypad Enter") << "keypad-enter" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("是") << "yes" << true;
    QTest::newRow("否") << "no" << false;
    QTest::newRow("X") << "x" << false;
  }

  void answers() {
    QFETCH(QString, action);
    QFETCH(bool, answer);
    TfrmMsgDialog d(MessageKind::Question, QStringLiteral("是否真的要删除？"), kTitleQuestion);
    d.show();
    // The flag is false until the operator answers; every action must also leave the window
    // hidden.
    QVERIFY(!d.bFlag());
    if (action == "enter") QTest::keyClick(&d, Qt::Key_Return);
    if (action == "keypad-enter") QTest::keyClick(&d, Qt::Key_Enter, Qt::KeypadModifier);
    if (action == "esc") QTest::keyClick(&d, Qt::Key_Escape);
    if (action == "yes") QTest::mouseClick(d.btnOK(), Qt::LeftButton);
    if (action == "no") QTest::mouseClick(d.btnCancel(), Qt::LeftButton);
    if (action == "x") QTest::mouseClick(d.closeButton(), Qt::LeftButton);
    QCOMPARE(d.bFlag(), answer);
    QVERIFY(!d.isVisible());
  }

  void draggingTheTitleBarMovesTheWindow() {
    TfrmMsgDialog d(MessageKind::Info, QStringLiteral("消息"), kTitleInfo);
    d.show();
    const QPoint before = d.pos();
    QWidget* bar = d.titleBar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 10));
    // The move carries LeftButton among the held buttons, as a drag does. Pressing at (40, 10) and
    // moving to (90, 40) must shift the window by (50, 30).
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 40), bar->mapToGlobal(QPointF(90, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(90, 40));
    QCOMPARE(d.pos(), before + QPoint(50, 30));
  }

  // The free functions reach the real window when no recorder is installed.
  void realQuestionBoxAnswersWithTheKeyboard() {
    // Each press is queued before the call that opens the modal, because that call blocks until
    // the window closes.
    pressInNextModal(Qt::Key_Return);
    QVERIFY(AskYesNo(QStringLiteral("是否继续？")));
    pressInNextModal(Qt::Key_Escape);
    QVERIFY(!AskYesNo(QStringLiteral("是否继续？")));
    pressInNextModal(Qt::Key_Return);
    ShowError(QStringLiteral("错误"));  // returns once closed
  }

  void realPromptReturnsTheTypedText() {
    pressInNextModal(Qt::Key_Return, QStringLiteral("586"));
    // Typing 586 and pressing Return yields the text; the same typing followed by Esc yields an
    // empty string.
    QCOMPARE(InputText(QStringLiteral("账套密码"), QStringLiteral("输入账套密码:"), {}, true),
             QString("586"));
    pressInNextModal(Qt::Key_Escape, QStringLiteral("586"));
    QCOMPARE(InputText(QStringLiteral("账套密码"), QStringLiteral("输入账套密码:")), QString());
  }

  void promptHidesSecrets() {
    TfrmInputBox secret(QStringLiteral("账套密码"), QStringLiteral("请输入新密码："), {}, true);
    QCOMPARE(secret.edtInput()->echoMode(), QLineEdit::Password);
    TfrmInputBox plain(QStringLiteral("名称"), QStringLiteral("名称："), QStringLiteral("初值"),
                       false);
    QCOMPARE(plain.edtInput()->echoMode(), QLineEdit::Normal);
    QCOMPARE(plain.edtInput()->text(), QString("初值"));
    plain.show();
    QTest::mouseClick(plain.btnCancel(), Qt::LeftButton);
    // Cancel leaves no answer at all, which differs from answering with an empty text.
    QVERIFY(!plain.answer().has_value());
  }

  void progressWindowShowsItsTextAtOnce() {
    {
      // Scopes nest: an inner scope shows its own text, and setText changes it at once. Leaving
      // the inner scope restores the outer text, and the window closes when the last scope ends.
      // It is centred within 2 pixels of the primary screen's available area.
      ProgressScope outer;
      TfrmProcess* w = visibleProcessWindow();
      QVERIFY(w);
      QCOMPARE(w->text(), QString("正在获取数据...请稍后！"));
      // Passes either without a title-bar hint or with a frameless window.
      QVERIFY(!w->windowFlags().testFlag(Qt::WindowTitleHint) ||
              w->windowFlags().testFlag(Qt::FramelessWindowHint));
      QScreen* screen = QGuiApplication::primaryScreen();
      QVERIFY((w->geometry().center() - screen->availableGeometry().center()).manhattanLength() <=
              2);
      {
        ProgressScope inner(QStringLiteral("正在连接到账套..."));
        QCOMPARE(visibleProcessWindow()->text(), QString("正在连接到账套..."));
        inner.setText(QStringLiteral("正在连接到账套文件..."));
        QCOMPARE(visibleProcessWindow()->text(), QString("正在连接到账套文件..."));
      }
      QCOMPARE(visibleProcessWindow()->text(), QString("正在获取数据...请稍后！"));
    }
    QVERIFY(!visibleProcessWindow());
  }

  void progressClosesWhenAnExceptionPasses() {
    try {
      ProgressScope scope(QStringLiteral("正在连接到账套..."));
      throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    // The scope's destructor runs while the exception unwinds, so the window must be gone by the
    // time the catch completes.
    QVERIFY(!visibleProcessWindow());
  }
};

// The recorder answers from its script and says when the script ran short.
class TestRecorder : public QObject {
  Q_OBJECT
 private slots:
  void recordsMessagesWithTheirTitles() {
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    ShowInfo(QStringLiteral("信息"));
    ShowWarning(QStringLiteral("警告"));
    ShowError(QStringLiteral("错误"));
    ShowYesNo(QStringLiteral("知道了"));
    QCOMPARE(rec.messages().size(), size_t(4));
    QCOMPARE(rec.messages()[0].title, kTitleInfo);
    QCOMPARE(rec.messages()[1].title, kTitleWarning);
    QCOMPARE(rec.messages()[2].title, kTitleError);
    QCOMPARE(rec.messages()[2].kind, MessageKind::Error);
    QCOMPARE(rec.messageTexts(), (QStringList{"信息", "警告", "错误", "知道了"}));
    QVERIFY(rec.unexpected().isEmpty());
  }

  void answersQuestionsAndPromptsInOrder() {
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    // Answers are consumed in call order: true, false, "a", then a cancel. pendingAnswers reads 0
    // once all four have been used.
    rec.answerQuestion(true).answerQuestion(false).answerPrompt("a").cancelPrompt();
    QVERIFY(AskYesNo(QStringLiteral("一")));
    QVERIFY(!AskYesNo(QStringLiteral("二")));
    QCOMPARE(InputText(QStringLiteral("t"), QStringLiteral("p1"), {}, true), QString("a"));
    QCOMPARE(InputText(QStringLiteral("t"), QStringLiteral("p2")), QString());
    QCOMPARE(rec.prompts().size(), size_t(2));
    QVERIFY(rec.prompts()[0].secret);
    QVERIFY(!rec.prompts()[1].answer.has_value());
    QCOMPARE(rec.pendingAnswers(), 0);
    QVERIFY(rec.unexpected().isEmpty());
  }

  void unscriptedQuestionFailsLoudly() {
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    // ignoreMessage expects the warning and fails the test if it is not emitted. An unscripted
    // call returns false or an empty string and adds its text to unexpected().
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no scripted answer"));
    QVERIFY(!AskYesNo(QStringLiteral("是否真的要删除？")));
    QCOMPARE(rec.unexpected().size(), 1);
    QVERIFY(rec.unexpected().first().contains(QStringLiteral("是否真的要删除？")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no scripted answer"));
    QCOMPARE(messenger().openFileName("打开", {}, {}), QString());
    QCOMPARE(rec.unexpected().size(), 2);
  }

  void recordsProgressTextsInOrder() {
    MessageRecorder rec;
    MessageRecorderGuard guard(rec);
    {
      // The feed opens a progress only with its first text, so the depth stays at 1 after two
      // reports. It drops back to 0 when the feed is destroyed, and no real window appears while
      // the recorder is installed.
      ProgressFeed feed;
      auto report = feed.callback();
      QCOMPARE(rec.progressDepth(), 0);  // opens with the first text
      report(QStringLiteral("正在连接到账套列表..."));
      report(QStringLiteral("正在连接到账套..."));
      QCOMPARE(rec.progressDepth(), 1);
    }
    QCOMPARE(rec.progressDepth(), 0);
    QCOMPARE(rec.progressTexts(), (QStringList{"正在连接到账套列表...", "正在连接到账套..."}));
    QVERIFY(!visibleProcessWindow());
  }

  void guardPutsThePreviousMessengerBack() {
    MessageRecorder outer, inner;
    MessageRecorderGuard g1(outer);
    {
      // Guards nest; destroying g2 brings back the outer recorder, so each message lands in the
      // recorder active when it was shown.
      MessageRecorderGuard g2(inner);
      ShowInfo(QStringLiteral("内"));
    }
    ShowInfo(QStringLiteral("外"));
    QCOMPARE(inner.messageTexts(), QStringList{"内"});
    QCOMPARE(outer.messageTexts(), QStringList{"外"});
  }
};

// Runs both classes with the same arguments, each in its own block so one is destroyed before the
// next starts. The statuses are OR'ed, so any failure gives a nonzero exit.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    TestMessages t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    TestRecorder t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "tst_messages.moc"
