// The lookup field: what it shows and holds, when it asks for its chooser,
// and that emptying a dialog's inputs leaves it as it is.

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "forms/base/InputDialogs.h"
#include "forms/base/LookupField.h"

using namespace qm::ui;

// Each test builds its own LookupField and watches its signals with QSignalSpy.
class TestLookupField : public QObject {
  Q_OBJECT
 private slots:
  void showsAndHoldsTheValue() {
    LookupField f;
    QSignalSpy changed(&f, &LookupField::valueChanged);
    QVERIFY(f.isEmpty());
    QVERIFY(f.edit()->isReadOnly());
    // Code and name are shown as code, then ")", then name; the name alone is shown when the code
    // is empty.
    f.setValue("K00001", "长城商贸");
    QCOMPARE(f.text(), QString("K00001)长城商贸"));
    QCOMPARE(f.edit()->text(), QString("K00001)长城商贸"));
    QCOMPARE(f.code(), QString("K00001"));
    QCOMPARE(f.name(), QString("长城商贸"));
    f.setValue("K00001", "长城商贸");  // the same value: no signal
    f.setValue(QString(), "张三");     // a name alone
    QCOMPARE(f.edit()->text(), QString("张三"));
    f.clear();
    QVERIFY(f.isEmpty());
    QCOMPARE(f.edit()->text(), QString());
    // Three changes are counted: the first value, the name-only value and clear(); setting the
    // same value again emits nothing.
    QCOMPARE(changed.count(), 3);
    // The second emission carries the name as its second argument.
    QCOMPARE(changed.at(1).at(1).toString(), QString("张三"));
  }

  void asksForItsChooser() {
    LookupField f;
    QSignalSpy asked(&f, &LookupField::chooseRequested);
    f.show();
    QTest::mouseClick(f.button(), Qt::LeftButton);
    QTest::keyClick(f.edit(), Qt::Key_F2);
    QTest::keyClick(f.edit(), Qt::Key_Down, Qt::AltModifier);
    QTest::mouseDClick(f.edit(), Qt::LeftButton);
    // Four ways ask for the chooser: the button, F2, Alt+Down and a double click.
    QCOMPARE(asked.count(), 4);
    f.setEnabled(false);
    QTest::keyClick(f.edit(), Qt::Key_F2);
    // F2 on a disabled field asks nothing.
    QCOMPARE(asked.count(), 4);
    QCOMPARE(f.button()->text(), QString("…"));
  }

  void keptWhenADialogIsEmptied() {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* edit = new QLineEdit("x");
    auto* f = new LookupField;
    l->addWidget(edit);
    l->addWidget(f);
    f->setValue("3", "华东");
    // ClearInputs empties the plain QLineEdit but leaves the field's value, even though the field
    // holds an edit of its own.
    ClearInputs(&w);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(f->text(), QString("3)华东"));
  }
};

QTEST_MAIN(TestLookupField)
#include "tst_lookupfield.moc"
