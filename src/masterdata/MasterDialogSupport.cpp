/*
 * Helpers that the master-data dialogs call while building and running their forms. putBesideCode
 * rebuilds the form's code row so that extra controls sit to the right of the code box.
 * fixedChoiceBox sets up drop-downs, followPageTitles sets label text from the page grid, and
 * saveContextOf fills in the operator. autoCodeClicked stores the tick, then either runs the
 * caller's fill or empties and unlocks the code box. fillAutoCode is the step that asks nextCode
 * for a code, then either locks the box or backs out.
 */
#include "masterdata/MasterDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "forms/base/DataGrid.h"
#include "forms/base/InputDialogs.h"
#include "ui/Messages.h"

namespace qm::ui {

// If the code box is not in the form, the row stays -1 and nothing changes. takeRow removes the
// row without deleting its widgets, so edtCode can move into the holder and lblCode can be reused
// as the new row's label.
void putBesideCode(TfrmBaseInput& dialog, const std::vector<QWidget*>& extras) {
  QFormLayout* form = dialog.form();
  int row = -1;
  QFormLayout::ItemRole role;
  form->getWidgetPosition(dialog.edtCode, &row, &role);
  if (row < 0) return;
  const QFormLayout::TakeRowResult taken = form->takeRow(row);
  auto* holder = new QWidget(&dialog);
  holder->setObjectName(QStringLiteral("pnlCode"));
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(dialog.edtCode, 1);
  for (QWidget* w : extras) line->addWidget(w);
  // Focus given to the holder passes on to the code box.
  holder->setFocusProxy(dialog.edtCode);
  form->insertRow(row, dialog.lblCode, holder);
  // The taken items no longer hold widgets in use, so deleting them frees only the layout items.
  delete taken.labelItem;
  delete taken.fieldItem;
}

QComboBox* fixedChoiceBox(const char* objectName, const QStringList& entries) {
  auto* box = new QComboBox;
  box->setObjectName(QString::fromLatin1(objectName));
  box->setEditable(false);
  box->addItems(entries);
  box->setCurrentIndex(0);
  return box;
}

// A label keeps its own text when it is null, when its field is not in the grid, or when the
// grid's title is blank after trimming.
void followPageTitles(const DataGrid* pageGrid,
                      const std::vector<std::pair<QString, QLabel*>>& labels) {
  if (!pageGrid) return;
  for (const auto& [field, label] : labels) {
    if (!label || !pageGrid->hasField(field)) continue;
    const QString title = pageGrid->columnTitle(field).trimmed();
    if (!title.isEmpty()) label->setText(title);
  }
}

masterdata::SaveContext saveContextOf(const data::Tdm& dm) {
  masterdata::SaveContext ctx;
  ctx.operatorName = dm.CurUserName();
  return ctx;
}

void fillAutoCode(QCheckBox* box, QLineEdit* code, QWidget* next,
                  const std::function<QString(QString* failure)>& nextCode) {
  if (!box->isChecked()) {
    code->setEnabled(true);
    return;
  }
  QString failure;
  const QString made = nextCode(&failure);
  // An empty result means no code could be made. The failure is shown only when nextCode filled it
  // in; either way the box is unticked and the focus returns to the code box.
  if (made.isEmpty()) {
    if (!failure.isEmpty()) ShowInfo(failure);
    box->setChecked(false);
    code->setEnabled(true);
    code->setFocus();
    return;
  }
  code->setEnabled(false);
  code->setText(made);
  next->setFocus();
}

void autoCodeClicked(data::Tdm& dm, const QString& settingKey, bool ticked, QLineEdit* code,
                     const std::function<void()>& fill) {
  // The setting is written before fill runs, whatever fill then does to the box.
  dm.saveSetting(settingKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
  if (ticked) {
    fill();
  } else {
    code->clear();
    code->setEnabled(true);
    code->setFocus();
  }
}

}  // namespace qm::ui
