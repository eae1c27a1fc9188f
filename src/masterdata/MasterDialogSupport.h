#pragma once
// Small pieces the trading-unit, employee and warehouse dialogs share: the
// code row with its extra controls, the fixed-choice drop-downs, the labels
// that follow the list page's column titles, and the save context of the
// current operator.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "ui/ErrorText.h"
#include "engine/masterdata/MasterData.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QWidget;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class DataGrid;
class TfrmBaseInput;

// Puts `extras` (a "修改编码" button, an automatic-code box) to the right of
// the dialog's code box, in the code row.
void putBesideCode(TfrmBaseInput& dialog, const std::vector<QWidget*>& extras);

// A drop-down of fixed entries whose text cannot be typed; the first entry
// is chosen.
QComboBox* fixedChoiceBox(const char* objectName, const QStringList& entries);

// The labels take the titles the page's grid shows for the same columns
// (a caption the operator changed in "表格列设置" shows in the dialog too).
// Nothing when there is no page.
void followPageTitles(const DataGrid* pageGrid,
                      const std::vector<std::pair<QString, QLabel*>>& labels);

// Who saves: the data module's current operator.
masterdata::SaveContext saveContextOf(const data::Tdm& dm);

// The automatic-code box beside a dialog's code box. Ticked: the code box
// takes `nextCode` and is locked, the focus goes to `next`; when no code can
// be made, the failure is shown and the box is unticked. Unticked: the code
// box is open for typing.
void fillAutoCode(QCheckBox* box, QLineEdit* code, QWidget* next,
                  const std::function<QString(QString* failure)>& nextCode);
// A click on that box: the choice is stored under `settingKey` of SysSet.ini
// (AutoCusCode, AutoEmpCode), then the code is made or the code box emptied.
void autoCodeClicked(data::Tdm& dm, const QString& settingKey, bool ticked, QLineEdit* code,
                     const std::function<void()>& fill);

}  // namespace qm::ui
