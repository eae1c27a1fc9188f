/*
 * Builds the report page bases. The query manager adds toolbar buttons for 查看, 刷新, 导出, 打印, a "更多"
 * button that pops up moreMenu, and 退出, and places the grid in a horizontal body layout. 查看, 导出
 * and 打印 first check that the grid has rows, warning otherwise. The left variant puts a fixed
 * 200-pixel tab with a date range and a "生成报表" button left of the grid; that button refreshes the
 * report.
 */
#include "forms/base/ReportPages.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Messages.h"
#include "engine/common/Periods.h"
#include "forms/base/DataGrid.h"

namespace qm::ui {

TfrmBaseQueryManager::TfrmBaseQueryManager(const PageEnv& env, const QString& formName,
                                           QWidget* parent)
    : TfrmBaseManager(env, formName, parent) {
  btnView = addButton(QStringLiteral("btnView"), QStringLiteral("查看"),
                      QStringLiteral("document-open"), [this] {
                        // An empty grid shows the warning, and ViewRecord is not called.
                        if (requireRows(QStringLiteral("没有数据可查看。"))) ViewRecord();
                      });
  btnRefresh = addButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"),
                         QStringLiteral("view-refresh"), [this] { RefreshRecord(); });
  addToolbarSeparator();
  btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("导出"),
                       QStringLiteral("x-office-spreadsheet"), [this] {
                         if (requireRows(QStringLiteral("没有数据可导出。"))) ExportGridToExcel();
                       });
  btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"),
                       QStringLiteral("document-print"), [this] {
                         if (requireRows(QStringLiteral("没有数据可打印。"))) PrintRecord();
                       });
  btnSet = addButton(QStringLiteral("btnSet"), QStringLiteral("更多"),
                     QStringLiteral("preferences-system"), nullptr);
  btnSet->setMenu(moreMenu());
  btnSet->setPopupMode(QToolButton::InstantPopup);
  btnClose = addButton(QStringLiteral("btnClose"), QStringLiteral("退出"),
                       QStringLiteral("application-exit"), [this] { close(); });
  addToolbarStretch();

  auto* body = new QWidget(this);
  body_ = new QHBoxLayout(body);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(2);
  DBGrid = new DataGrid(body);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  // Odd rows are shaded with the master data colour.
  DBGrid->setOddRowColor(colorFromTColor(kMasterDataShade));
  body_->addWidget(DBGrid, 1);
  pageLayout()->addWidget(body, 1);
  setMainGrid(DBGrid);
  // Activating a row runs the command named btnView, the same name as the 查看 button.
  connect(DBGrid, &DataGrid::rowActivated, this, [this] { runCommand(QStringLiteral("btnView")); });
}

bool TfrmBaseQueryManager::requireRows(const QString& message) {
  if (!DBGrid->isEmpty()) return true;
  ShowWarning(message);
  return false;
}

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(const PageEnv& env, const QString& formName,
                                                   QWidget* parent)
    : TfrmBaseQueryManager(env, formName, parent) {
  pnlLeft = new QTabWidget(this);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  auto* page = new QWidget(pnlLeft);
  pnlLeft->addTab(page, QStringLiteral("查询信息"));
  pnlLeft->setFixedWidth(200);
  left_ = new QVBoxLayout(page);
  auto* dates = new QFormLayout;
  // The date range starts as the begin and end of the current month.
  const Period month = currentMonthPeriod(QDate::currentDate());
  const auto dateEdit = [page](const QString& name, const QDate& d) {
    auto* e = new QDateEdit(d, page);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
  };
  dDate1 = dateEdit(QStringLiteral("dDate1"), month.begin);
  dDate2 = dateEdit(QStringLiteral("dDate2"), month.end);
  dates->addRow(QStringLiteral("开始日期"), dDate1);
  dates->addRow(QStringLiteral("结束日期"), dDate2);
  left_->addLayout(dates);
  btnCount = new QPushButton(QStringLiteral("生成报表"), page);
  btnCount->setObjectName(QStringLiteral("btnCount"));
  left_->addWidget(btnCount);
  left_->addStretch(1);
  // Index 0 places the panel left of the grid in the body layout.
  bodyLayout()->insertWidget(0, pnlLeft);
  connect(btnCount, &QPushButton::clicked, this, [this] {
    // The busy state lasts until the guarded refresh returns.
    BusyScope busy;
    runGuarded([this] { RefreshRecord(); });
  });
}

}  // namespace qm::ui
