#pragma once
// Small pieces the trading-unit, employee and warehouse dialogs share: the
// code row with its extra controls, the fixed-choice drop-downs, the labels
// that follow the list page's column titles, and the save context of the
// current operator.

#include <QString>
#include <QStringList>
#include <exception>
#include <utility>
#include <vector>

#include "masterdata/MasterData.h"

class QComboBox;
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

// The text of a failure for a message box (a database failure's own text).
QString errorText(const std::exception& e);

}  // namespace qm::ui
