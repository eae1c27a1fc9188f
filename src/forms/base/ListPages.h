#pragma once
// The list pages of the program, one include for a concrete page:
//   TfrmBaseManager                      BaseManager.h
//   TfrmBaseBaseInfoManager, …LeftManager, …NotLeftManager   BaseInfoPages.h
//   TfrmBaseDataManager, …LeftManager, …NotLeftManager       BillListPages.h
//   TfrmBaseQueryManager, …LeftManager, …NotLeftManager      ReportPages.h
// with the grid (DataGrid.h), the search types (SearchTypes.h) and the Qt
// widgets the bases show.
//
// A page is registered in PageRegistry::standard():
//     r.page("TfrmZlSp", [](const PageEnv& e) { return new TfrmZlSp(e); });

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include "forms/base/BaseInfoPages.h"
#include "forms/base/BaseManager.h"
#include "forms/base/BillListPages.h"
#include "forms/base/DataGrid.h"
#include "forms/base/ReportPages.h"
#include "forms/base/SearchTypes.h"
