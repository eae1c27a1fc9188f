/*
 * Fills the program's menu table and answers lookups for the main window. Commands are keyed by
 * component name, dialogs and pages by class name, and one exit-backup runner is kept apart.
 * Almost every factory and runner first checks the data module and produces nothing without it, so
 * frame tests can build the registry. Lookups are case-insensitive through the NoCase maps, an
 * empty key finds nothing, and provides maps each MenuAction to its table, walking the menu
 * catalogue recursively for sub-menus.
 */
#include "app/PageRegistry.h"

#include "admin/AdminDialogs.h"
#include "admin/BackupCommands.h"
#include "admin/OperatorDialogs.h"
#include "admin/SysSetDialog.h"
#include "admin/UserManager.h"
#include "forms/base/InputDialogs.h"
#include "app/AboutDialog.h"
#include "app/HelpFile.h"
#include "app/MainWindow.h"
#include "bills/BillListPages.h"
#include "bills/SalesListPage.h"
#include "engine/data/Tdm.h"
#include "finance/MoneyBillListPage.h"
#include "finance/MoneyDocListPage.h"
#include "masterdata/GroupPage.h"
#include "masterdata/ZlBankPage.h"
#include "masterdata/ZlCkInfoPage.h"
#include "masterdata/ZlCustomPage.h"
#include "masterdata/ZlEmployeePage.h"
#include "masterdata/ZlSpPage.h"
#include "reports/BankDetailPage.h"
#include "reports/ReportPage.h"
#include "reports/ViewStockPage.h"

namespace qm::ui {

namespace {
// The main window behind the host of a menu command: the registry's
// commands run only from TfrmMain::runMenuItem.
TfrmMain& shell(const PageEnv& e) { return static_cast<TfrmMain&>(e.host); }

// The factory returns nullptr without a data module, and PageArea::showPage then opens nothing.
template <typename Page>
void reportPage(PageRegistry& r, const char* name) {
  // Report pages need the data module (frame tests run without).
  r.page(QString::fromLatin1(name),
         [](const PageEnv& e) -> QWidget* { return e.ctx.dm ? new Page(e) : nullptr; });
}

// The stock, movement and bill detail reports, and the stock warning
// window (shown after start when iShowWarning asks for it).
void registerReportPages(PageRegistry& r) {
  reportPage<TfrmViewStock>(r, "TfrmViewStock");
  reportPage<TfrmInOutSum>(r, "TfrmInOutSum");
  reportPage<TfrmInOutDetail>(r, "TfrmInOutDetail");
  reportPage<TfrmInOutDetailByUnit>(r, "TfrmInOutDetailByUnit");
  reportPage<TfrmSXCHDetail>(r, "TfrmSXCHDetail");
  reportPage<TfrmSXTHDetail>(r, "TfrmSXTHDetail");
  reportPage<TfrmCKJHDetail>(r, "TfrmCKJHDetail");
  reportPage<TfrmCKTHDetail>(r, "TfrmCKTHDetail");
  reportPage<TfrmSPRKDetail>(r, "TfrmSPRKDetail");
  reportPage<TfrmSPCKDetail>(r, "TfrmSPCKDetail");
  reportPage<TfrmKCPDDetail>(r, "TfrmKCPDDetail");
  reportPage<TfrmCKDBDetail>(r, "TfrmCKDBDetail");
  reportPage<TfrmCKCount>(r, "TfrmCKCount");
  reportPage<TfrmXSCount>(r, "TfrmXSCount");
  reportPage<TfrmOtherCount>(r, "TfrmOtherCount");
  reportPage<TfrmSpLR>(r, "TfrmSpLR");
  reportPage<TfrmBillLRSum>(r, "TfrmBillLRSum");
  reportPage<TfrmDaySaleBill>(r, "TfrmDaySaleBill");
  reportPage<TfrmDaySale>(r, "TfrmDaySale");
  reportPage<TfrmMonthSaleBill>(r, "TfrmMonthSaleBill");
  reportPage<TfrmMonthSale>(r, "TfrmMonthSale");
  reportPage<TfrmYearSaleBill>(r, "TfrmYearSaleBill");
  reportPage<TfrmYearSale>(r, "TfrmYearSale");
  reportPage<TfrmKhSum>(r, "TfrmKhSum");
  reportPage<TfrmEmpSum>(r, "TfrmEmpSum");
  reportPage<TfrmYsGetCount>(r, "TfrmYsGetCount");
  reportPage<TfrmYfGetCount>(r, "TfrmYfGetCount");
  reportPage<TfrmBankDetail>(r, "TfrmBankDetail");
  // The stock warning is a modal on the stack; load() fills it before exec() shows it.
  r.dialog(QStringLiteral("TfrmShowStockWarning"), [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmShowStockWarning w(*e.ctx.dm, e.host.hostWindow());
    w.load();
    w.exec();
  });
}
}  // namespace

// page, dialog and command assign through operator[], so a second registration under the same key,
// in any letter case, replaces the first.
PageRegistry PageRegistry::standard() {
  PageRegistry r;
  // ---- commands of the main window ----
  r.command("mmClose", [](const PageEnv& e) { shell(e).closeAllPages(); });
  r.command("N9", [](const PageEnv& e) { shell(e).restart(); });
  r.command("mmOut", [](const PageEnv& e) { shell(e).close(); });
  r.command("mmHelp", [](const PageEnv&) { openHelp(); });

  // Backup and restore need the data module (frame tests run without).
  r.command("mmBackup", [](const PageEnv& e) {
    if (e.ctx.dm) MenuBackup(*e.ctx.dm, e.ctx.appDir);
  });
  r.command("mmRest", [](const PageEnv& e) {
    if (e.ctx.dm) MenuRestore(*e.ctx.dm, e.ctx.appDir);
  });
  // The runner forwards the exit dialog's progress callback unchanged to ExitBackup; any exception
  // it throws reaches the caller as the failure report.
  r.exitBackup([](const MainContext& ctx, const std::function<void(qint64, qint64)>& progress) {
    ExitBackup(ctx, progress);
  });

  // ---- dialogs ----
  // Operators, own password and question, system settings.
  r.dialog("TfrmSysSet", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmSysSet set(*e.ctx.dm, e.host.hostWindow());
    runModal(set);
    // settingsChanged runs only when savedPage() is non-negative; a dialog closed without saving
    // leaves the main window untouched.
    if (set.savedPage() >= 0) shell(e).settingsChanged();
  });
  r.dialog("TfrmModPWD", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmModPWD pwd(*e.ctx.dm, e.host.hostWindow());
    runModal(pwd);
  });
  r.dialog("TfrmModWenTi", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmModWenTi wenTi(*e.ctx.dm, e.host.hostWindow());
    runModal(wenTi);
  });
  r.dialog("TfrmSQL", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmSQL sql(*e.ctx.dm, e.host.hostWindow());
    sql.exec();
  });
  r.dialog("TfrmInitSys", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    TfrmInitSys clear(*e.ctx.dm, e.host.hostWindow());
    clear.exec();
  });
  r.dialog("TfrmLockSys", [](const PageEnv& e) {
    if (!e.ctx.dm) return;
    // The callbacks capture the data module and main window by pointer: the first checks the typed
    // password, the second closes the account set and then quits without the exit dialog.
    data::Tdm* dm = e.ctx.dm;
    TfrmMain* main = &shell(e);
    TfrmLockSys lock([dm](const QString& typed) { return dm->verifyCurrentPassword(typed); },
                     [dm, main] {
                       dm->closeAccountSet();
                       main->quitWithoutDialog();
                     },
                     e.host.hostWindow());
    lock.exec();
  });
  // The about box is the one dialog here that runs without a data module.
  r.dialog("TfrmAbout", [](const PageEnv& e) {
    TfrmAbout about(e.host.hostWindow());
    about.exec();
  });

  // The dictionaries of the menu: TfrmGroup with the item's list number.
  r.dialog("TfrmGroup", [](const PageEnv& e) {
    // Needs the menu item as well as the data module, because the dictionary's list number comes
    // from the item.
    if (!e.ctx.dm || !e.item) return;
    TfrmGroup group(*e.ctx.dm, e.host.hostWindow());
    group.ShowME(e.item->dictionaryList);
  });

  // ---- pages ----
  // The master-data pages need the data module (frame tests run without).
  r.page("TfrmZlSp", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmZlSp(e) : nullptr;
  });
  r.page("TfrmSXCH", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmSXCH(e) : nullptr;
  });
  r.page("TfrmSXTH", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmSXTH(e) : nullptr;
  });
  r.page("TfrmCKJH", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmCKJH(e) : nullptr;
  });
  r.page("TfrmCKTH", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmCKTH(e) : nullptr;
  });
  r.page("TfrmSPRK", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmSPRK(e) : nullptr;
  });
  r.page("TfrmSPCK", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmSPCK(e) : nullptr;
  });
  r.page("TfrmCKDB", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmCKDB(e) : nullptr;
  });
  r.page("TfrmKCPD", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmKCPD(e) : nullptr;
  });
  r.page("TfrmZlBank", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmZlBank(e) : nullptr;
  });
  r.page("TfrmZlCustom", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmZlCustom(e) : nullptr;
  });
  r.page("TfrmZlEmployee", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmZlEmployee(e) : nullptr;
  });
  r.page("TfrmZlCkInfo", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmZlCkInfo(e) : nullptr;
  });
  // The report pages are registered in the middle of the table; position has no effect on lookups.
  registerReportPages(r);
  r.page("TfrmSXSK", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmSXSK(e) : nullptr;
  });
  r.page("TfrmJHFK", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmJHFK(e) : nullptr;
  });
  r.page("TfrmUserManager", [](const PageEnv& e) -> QWidget* {
    return e.ctx.dm ? new TfrmUserManager(e) : nullptr;
  });
  // Advances, income and expense, opening balances.
  reportPage<TfrmYsMoney>(r, "TfrmYsMoney");
  reportPage<TfrmYfMoney>(r, "TfrmYfMoney");
  reportPage<TfrmSZMoney>(r, "TfrmSZMoney");
  reportPage<TfrmInitGetMoney>(r, "TfrmInitGetMoney");
  reportPage<TfrmInitPayMoney>(r, "TfrmInitPayMoney");
  // (each page kind adds its line here as it is built)
  return r;
}

// Returns *this so registrations can be chained.
PageRegistry& PageRegistry::page(const QString& className, PageFactory create) {
  pages_[className] = std::move(create);
  return *this;
}

PageRegistry& PageRegistry::dialog(const QString& className, DialogRunner run) {
  dialogs_[className] = std::move(run);
  return *this;
}

PageRegistry& PageRegistry::command(const QString& componentName, CommandRunner run) {
  commands_[componentName] = std::move(run);
  return *this;
}

// There is one exit-backup runner; a later call replaces it.
PageRegistry& PageRegistry::exitBackup(ExitBackupRunner run) {
  exitBackup_ = std::move(run);
  return *this;
}

namespace {
// Serves all three maps. The returned pointer points into the map and stays valid while that map
// is not changed; an empty key returns nullptr before any search.
template <typename Map>
const typename Map::mapped_type* lookup(const Map& map, const QString& key) {
  if (key.isEmpty()) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

const PageFactory* PageRegistry::pageFactory(const QString& className) const {
  return lookup(pages_, className);
}

const DialogRunner* PageRegistry::dialogRunner(const QString& className) const {
  return lookup(dialogs_, className);
}

const CommandRunner* PageRegistry::commandRunner(const QString& componentName) const {
  return lookup(commands_, componentName);
}

// Dialog and Dictionary share the dialog table because dictionary items are looked up by their
// className; commands are matched by item.name instead.
bool PageRegistry::provides(const data::MenuItem& item) const {
  using data::MenuAction;
  switch (item.action) {
    case MenuAction::Page:
      return pageFactory(item.className) != nullptr;
    case MenuAction::Dialog:
    case MenuAction::Dictionary:
      return dialogRunner(item.className) != nullptr;
    case MenuAction::Command:
      return commandRunner(item.name) != nullptr;
    case MenuAction::SubMenu:
      // Recursive: a sub-menu counts as providing when any item under it, at any depth, does; one
      // holding only separators or unregistered items returns false.
      for (const data::MenuItem& child : data::mainMenu())
        if (child.parentName.compare(item.name, Qt::CaseInsensitive) == 0 && provides(child))
          return true;
      return false;
    case MenuAction::Separator:
      // Separators never do anything when chosen.
      return false;
  }
  // Reached only for an action value outside the listed cases.
  return false;
}

}  // namespace qm::ui
