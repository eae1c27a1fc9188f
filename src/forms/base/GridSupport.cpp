/*
 * Connects the data module's column-layout and caption services to a Qt header view and model.
 * headerLayout reads the header into a data::GridLayout in display order, and applyHeaderLayout
 * writes one back, matching columns by field name. GetDBGridCol reads the current layout, passes
 * it to data::GetDBGridCol and applies the result; SaveDBGridCol stores the read layout. Both
 * swallow exceptions. GetFieldInfo gives the data module one title-setting callback per model
 * column.
 */
#include "forms/base/GridSupport.h"

#include <QAbstractItemModel>
#include <QHeaderView>

#include "engine/data/Tdm.h"
#include "forms/base/GridRoles.h"

namespace qm::ui {

namespace {
// The field name role comes first, so a column keeps its identity when its shown title is changed
// to a custom caption.
QString fieldOf(const QAbstractItemModel* model, int logical) {
  const QVariant field = model->headerData(logical, Qt::Horizontal, kFieldNameRole);
  if (field.isValid() && !field.toString().isEmpty()) return field.toString();
  return model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}
}  // namespace

data::GridLayout headerLayout(const QHeaderView* header) {
  data::GridLayout layout;
  if (!header || !header->model()) return layout;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    data::GridColumn c;
    c.field = fieldOf(header->model(), logical);
    c.visible = !header->isSectionHidden(logical);
    // Hidden columns are recorded with width 0; applyHeaderLayout never resizes a hidden column,
    // so that 0 is never applied.
    c.width = c.visible ? header->sectionSize(logical) : 0;
    layout.push_back(c);
  }
  return layout;
}

void applyHeaderLayout(QHeaderView* header, const data::GridLayout& layout) {
  if (!header || !header->model()) return;
  const QAbstractItemModel* model = header->model();
  // target is the next display slot; a layout entry the header lacks uses no slot: for layout [A,
  // X, B] without X, A goes to 0 and B to 1.
  int target = 0;
  for (const data::GridColumn& c : layout) {
    int logical = -1;
    // Linear search by field name; when two columns share a name, the first one wins.
    for (int i = 0; i < header->count(); ++i)
      if (fieldOf(model, i).compare(c.field, Qt::CaseInsensitive) == 0) {
        logical = i;
        break;
      }
    if (logical < 0) continue;
    const int from = header->visualIndex(logical);
    if (from != target) header->moveSection(from, target);
    ++target;
    header->setSectionHidden(logical, !c.visible);
    if (c.visible) header->resizeSection(logical, c.width);
  }
}

void GetDBGridCol(const QString& appDir, const QString& name, QHeaderView* header, bool dataOpen) {
  try {
    const data::GridLayout current = headerLayout(header);
    applyHeaderLayout(header, data::GetDBGridCol(appDir, name, current, dataOpen));
  } catch (...) {
    // a layout never stops a page
  }
}

bool SaveDBGridCol(const QString& appDir, const QString& name, const QHeaderView* header,
                   bool dataOpen) {
  try {
    return data::SaveDBGridCol(appDir, name, headerLayout(header), dataOpen);
  } catch (...) {
    return false;
  }
}

int GetFieldInfo(const data::Tdm& dm, const data::FieldCaptionFilter& filter,
                 QAbstractItemModel* model) {
  if (!model) return 0;
  std::vector<data::CaptionTarget> columns;
  for (int i = 0; i < model->columnCount(); ++i)
    columns.emplace_back(fieldOf(model, i), [model, i](const QString& title) {
      model->setHeaderData(i, Qt::Horizontal, title, Qt::DisplayRole);
    });
  return dm.GetFieldInfo(filter, columns);
}

}  // namespace qm::ui
