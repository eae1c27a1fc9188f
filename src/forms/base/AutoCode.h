#pragma once
// GetAutoCode for the input dialogs: the next automatic code, or the
// information box "获取自动编码规则失效，…" and an empty code.

#include <QString>

namespace qm::data {
class Tdm;
}

namespace qm::ui {

QString GetAutoCode(data::Tdm& dm, const QString& table, const QString& column,
                    const QString& prefix);

}  // namespace qm::ui
