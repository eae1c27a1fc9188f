/*
 * Asks the data module for the next automatic code; when that fails, shows the result's message in
 * an information box, and returns the result's code either way.
 */
#include "forms/base/AutoCode.h"

#include "ui/Messages.h"
#include "engine/data/Tdm.h"

namespace qm::ui {

QString GetAutoCode(data::Tdm& dm, const QString& table, const QString& column,
                    const QString& prefix) {
  const data::AutoCodeResult r = dm.GetAutoCode(table, column, prefix);
  if (r.failed()) ShowInfo(r.message, kTitleInfo);
  return r.code;
}

}  // namespace qm::ui
