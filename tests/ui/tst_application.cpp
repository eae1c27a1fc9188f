#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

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
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
