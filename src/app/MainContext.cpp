/*
 * Copies the logged-in run's values out of the data module into a context, and adds callbacks that
 * reach back into the module.
 */
#include "app/MainContext.h"

#include "engine/data/Tdm.h"

namespace qm::ui {

MainContext mainContextOf(data::Tdm& dm) {
  MainContext ctx;
  ctx.appDir = dm.AppDir();
  ctx.settings = dm.settings();
  ctx.companyName = dm.company().CompanyName;
  ctx.curDbName = dm.CurDBName();
  ctx.curUserCode = dm.CurUserCode();
  ctx.curUserName = dm.CurUserName();
  ctx.mode = dm.connectionMode();
  ctx.rights = dm.rights();
  ctx.dm = &dm;
  // Both callbacks hold a reference to dm, so the context must not be used after the module is
  // gone.
  ctx.saveSetting = [&dm](const QString& key, const QString& value) {
    return dm.saveSetting(key, value);
  };
  ctx.ifShowStockWarning = [&dm] {
    // A failing warning list must not keep the operator from working.
    try {
      return !dm.IfShowStockWarning().empty();
    } catch (const std::exception&) {
      return false;
    }
  };
  return ctx;
}

}  // namespace qm::ui
