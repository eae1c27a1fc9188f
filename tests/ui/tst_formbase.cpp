/*
 * Tests the shared form behaviour that TfrmBase gives to program windows. Return and keypad Enter
 * move focus to the next control instead of typing or closing, Return clicks a focused push
 * button, and a control passed to FormBehaviour::keepEnter receives the key itself. A plain
 * QDialog keeps its normal Enter. Push and tool buttons, even ones added after construction, get
 * the hand cursor. Windows open centred on the main window, or on the screen when there is none.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/FormBase.h"

using namespace qm::ui;

namespace {

// A window of the program with a few controls in tab order.
struct Form : TfrmBase {
  Form() {
    auto* l = new QVBoxLayout(this);
    // The controls are added in the same order as they are declared, and the Enter tests walk
    // focus through them in that order.
    for (QWidget* w :
         std::initializer_list<QWidget*>{first, combo, memo, second, button, tool, check})
      l->addWidget(w);
    resize(300, 260);
    connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
  }
  QLineEdit* first = new QLineEdit;
  QComboBox* combo = new QComboBox;
  QPlainTextEdit* memo = new QPlainTextEdit;
  QLineEdit* second = new QLineEdit;
  QPushButton* button = new QPushButton("保存");
  QToolButton* tool = new QToolButton;
  QCheckBox* check = new QCheckBox("选项");
  int clicks = 0;
};

// The window must be active, or key clicks do not move QApplication::focusWidget.
void showActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
}

void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

}  // namespace

class TestFormBase : public QObject {
  Q_OBJECT
 private slots:
  void enterMovesToTheNextControl() {
    Form f;
    showActive(&f);
    f.combo->setEditable(true);
    f.first->setFocus();
    f.first->setText("abc");
    enter(f.first);
    QCOMPARE(QApplication::focusWidget(), f.combo);
    enter(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget(), f.memo);
    enter(f.memo);
    QCOMPARE(QApplication::focusWidget(), f.second);
    // The memo stays empty, so Return moved focus and inserted no newline.
    QCOMPARE(f.memo->toPlainText(), QString());  // swallowed, not typed
    // Keypad Enter carries KeypadModifier and is treated like Return.
    QTest::keyClick(f.second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), f.button);
    QCOMPARE(f.first->text(), QString("abc"));
    QVERIFY(f.isVisible());  // Enter never closed the dialog
  }

  void enterPressesAFocusedButton() {
    Form f;
    showActive(&f);
    f.button->setFocus();
    enter(f.button);
    QCOMPARE(f.clicks, 1);
  }

  void aControlMayKeepEnter() {
    Form f;
    FormBehaviour::keepEnter(f.memo);
    showActive(&f);
    f.memo->setFocus();
    enter(f.memo);
    QCOMPARE(QApplication::focusWidget(), f.memo);
    // Once keepEnter is set, the memo inserts the newline and keeps the focus.
    QCOMPARE(f.memo->toPlainText(), QString("\n"));
  }

  void otherWindowsKeepTheirEnter() {
    QDialog plain;
    auto* edit = new QLineEdit(&plain);
    auto* next = new QLineEdit(&plain);
    new QVBoxLayout(&plain);
    plain.layout()->addWidget(edit);
    plain.layout()->addWidget(next);
    showActive(&plain);
    edit->setFocus();
    enter(edit);
    // A plain QDialog is not a TfrmBase, so Enter does not move focus to the next field.
    QVERIFY(QApplication::focusWidget() != next);
  }

  void buttonsShowTheHandCursor() {
    Form f;
    // This button is created after the constructor but before show, and it still gets the hand
    // cursor.
    auto* late = new QPushButton("后加", &f);  // made after construction
    f.show();
    QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.tool->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(late->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.first->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(f.check->cursor().shape(), Qt::ArrowCursor);
  }

  void opensCentredOnTheMainWindow() {
    QMainWindow main;
    main.setGeometry(20, 30, 700, 500);
    main.show();
    Form f;
    f.show();
    const QPoint offset = f.frameGeometry().center() - main.frameGeometry().center();
    // A rounding slack of 2 pixels: an offset of (1,1) passes, (2,1) fails.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
  }

  void opensCentredOnTheScreenWithoutMainWindow() {
    Form f;
    f.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY((f.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
  }
};

QTEST_MAIN(TestFormBase)
#include "tst_formbase.moc"
