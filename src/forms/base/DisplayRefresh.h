#pragma once
// After the settings dialog changed the display formats: every list open on
// the data module shows its rows again in the new formats at once.

namespace qm::data {
class Tdm;
}

namespace qm::ui {

// Reloads every open DataGrid of `dm` (its query and condition as they
// were); a grid whose reload fails keeps what it showed. Returns the number
// of grids reloaded.
int refreshDisplayFormats(data::Tdm& dm);

}  // namespace qm::ui
