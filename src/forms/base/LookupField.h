#pragma once
// A lookup field: a read-only box showing the chosen record as
// code + ")" + name ("3)华东区", "K00001)长城商贸"; the name alone when there
// is no code) and a chooser button "…" beside it. It holds the code and the
// name; the owner opens its chooser when chooseRequested() is emitted and
// puts the choice in with setValue. Used by the bill forms and the dialogs
// for trading units, employees, accounts and classes.
//
//   auto* fldCus = new LookupField(this);
//   fldCus->setObjectName("edtCus");
//   connect(fldCus, &LookupField::chooseRequested, this, [=] {
//     if (auto pick = chooseCustomer()) fldCus->setValue(pick->code, pick->name);
//   });
//
// ClearInputs leaves it as it is (an edit box with a button keeps its
// value); clear() empties it. Double click in the box and F2/Alt+Down also
// ask for the chooser.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qm::ui {

class LookupField : public QWidget {
  Q_OBJECT
 public:
  explicit LookupField(QWidget* parent = nullptr);

  // Sets the value; emits valueChanged when code or name changed.
  void setValue(const QString& code, const QString& name);
  void clear();
  QString code() const { return code_; }
  QString name() const { return name_; }
  // What the box shows.
  QString text() const;
  bool isEmpty() const { return code_.isEmpty() && name_.isEmpty(); }

  QLineEdit* edit() const { return edit_; }
  QToolButton* button() const { return button_; }

 signals:
  // The chooser button was pressed (or F2, Alt+Down, a double click).
  void chooseRequested();
  void valueChanged(const QString& code, const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showText();
  QLineEdit* edit_;
  QToolButton* button_;
  QString code_;
  QString name_;
};

}  // namespace qm::ui
