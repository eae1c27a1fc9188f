#pragma once
// The data module's grid services on a Qt grid: the saved column layout
// (GetDBGridCol / SaveDBGridCol) on a QHeaderView, and the custom captions
// (GetFieldInfo) on a model's column titles. Columns are known by their
// field name (kFieldNameRole of the model's header, else the title).

#include "engine/data/FieldCaptions.h"
#include "engine/data/GridLayouts.h"

class QAbstractItemModel;
class QHeaderView;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// The header's columns in display order: field name, width, visibility.
data::GridLayout headerLayout(const QHeaderView* header);
// Shows the columns in the layout's order with its widths and visibility;
// columns of the header the layout does not name stay where they are.
void applyHeaderLayout(QHeaderView* header, const data::GridLayout& layout);

// GetDBGridCol: restores the page's layout file onto the header (the rules
// of data::GetDBGridCol: widths over 800 become 100; no file or closed data:
// every column 100 wide). Errors are swallowed.
void GetDBGridCol(const QString& appDir, const QString& name, QHeaderView* header, bool dataOpen);
// SaveDBGridCol: stores the header's layout when the data is open.
bool SaveDBGridCol(const QString& appDir, const QString& name, const QHeaderView* header,
                   bool dataOpen);

// GetFieldInfo on a grid: sets the horizontal titles of the model's columns
// whose field names have a custom caption under the filter. Returns the
// number of titles set.
int GetFieldInfo(const data::Tdm& dm, const data::FieldCaptionFilter& filter,
                 QAbstractItemModel* model);

}  // namespace qm::ui
