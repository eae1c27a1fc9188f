#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolTip>

#include "app/Application.h"

// The windowed program starts with Chinese texts in Qt's own dialogs, a
// Simplified Chinese face and formats that ignore the system's locale.
class TestApplication : public QObject {
  Q_OBJECT
 private slots:
  void setupGivesChineseProgram() {
    auto result = qm::ui::setupApplication(*qApp);
    QCOMPARE(QApplication::applicationDisplayName(), QString("Quillmar进销存普及版"));

    QVERIFY(result.translationLoaded);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("取消"));

    QVERIFY2(!result.fontFamily.isEmpty(), "no Simplified Chinese font installed");
    QCOMPARE(QApplication::font().family(), result.fontFamily);

    QLocale l;
    QCOMPARE(l.toString(1234567), QString("1,234,567"));
    QCOMPARE(l.decimalPoint(), QString("."));
  }

  // Hints are drawn red and stay ten seconds.
  void hintsAreRedAndStayTenSeconds() {
    qm::ui::setupApplication(*qApp);
    QWidget w;
    w.setToolTip("提示文字");
    w.resize(200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&w, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("提示文字"));
    QCOMPARE(w.toolTipDuration(), 10000);
    QWidget* label = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->inherits("QTipLabel") && top->isVisible()) label = top;
    QVERIFY(label);
    QCOMPARE(label->palette().color(QPalette::ToolTipText), QColor(Qt::red));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::red));
    // A widget with a time of its own keeps it.
    QWidget own;
    own.setToolTip("x");
    own.setToolTipDuration(3000);
    own.show();
    QHelpEvent ownHelp(QEvent::ToolTip, QPoint(1, 1), own.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&own, &ownHelp);
    QCOMPARE(own.toolTipDuration(), 3000);
  }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
