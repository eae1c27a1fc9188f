#pragma once
// The run the main window works in (RunContext, beside the page bases) and
// how the start-up fills it from the data module.

#include "forms/base/PageHost.h"

namespace qm::data {
class Tdm;
}

namespace qm::ui {

using MainContext = RunContext;

// The context of the logged-in run of `dm`.
MainContext mainContextOf(data::Tdm& dm);

}  // namespace qm::ui
