#pragma once
// TfrmUI, the home page "软件首页": the first page of the main window, open
// for the whole run (it refuses every close request). Seven tab pages of
// shortcut buttons, pop-up menus and report lists; every one of them acts
// through its main-menu item, so the operator's rights apply as in the
// menu: an enabled item is chosen, a disabled one gives the no-right
// message (some report rows stay silent).

#include <QString>
#include <QWidget>

class QAbstractButton;
class QListWidget;
class QMenu;
class QTabWidget;

namespace qm::ui {

class TfrmMain;
class ReportChartPane;
namespace home {
struct Shortcut;
}

class TfrmUI : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmUI(TfrmMain& main);

  QTabWidget* tabs() const { return tabs_; }
  // The shortcut button of that caption on tab page `tab`; nullptr if none.
  QAbstractButton* shortcut(int tab, const QString& caption) const;
  // The report list of tab page `tab` (sales 2, purchase 3, warehouse 4).
  QListWidget* reportList(int tab) const;
  // The small chart of the last 30 days' sales, on the tab page the home
  // page opens on; nullptr without a data module.
  ReportChartPane* salesChart() const { return salesChart_; }
  // A pop-up menu by id (home::kPopupDictionary, …); the period choice is
  // "pmPeriod".
  QMenu* popupMenu(const QString& id) const;

  // Acts through a main-menu item as a shortcut does. `silent`: a disabled
  // item does nothing at all.
  void actThroughMenu(const QString& componentName, bool silent = false);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildTab(int index);
  QWidget* buildQuickStart();
  QWidget* buildSalesChart();
  QWidget* buildGroup(int tab, int group);
  QWidget* buildReportList(int index);
  QAbstractButton* makeShortcut(int tab, const home::Shortcut& def);
  QMenu* buildPopup(const QString& id);
  void buildPeriodMenu();
  void showPopup(const QString& id);
  void onReportRow(int tab, int row);
  void showPeriodChoice(const QString& subMenuName);

  TfrmMain& main_;
  QTabWidget* tabs_;
  QMenu* periodMenu_ = nullptr;
  QString periodSubMenu_;  // the sub-menu the period choice is for
  ReportChartPane* salesChart_ = nullptr;
  int firstTab_ = 1;  // the tab shown first (iDefaultUI), which holds the chart
};

}  // namespace qm::ui
