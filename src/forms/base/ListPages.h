#pragma once
// The list pages of the program, one include for a concrete page:
//   TfrmBaseManager                      BaseManager.h
//   TfrmBaseBaseInfoManager, …LeftManager, …NotLeftManager   BaseInfoPages.h
//   TfrmBaseDataManager, …LeftManager, …NotLeftManager       BillListPages.h
//   TfrmBaseQueryManager, …LeftManager, …NotLeftManager      ReportPages.h
// with the grid (DataGrid.h) and the search types (SearchTypes.h).
//
// A page is registered in PageRegistry::standard():
//     r.page("TfrmZlSp", [](const PageEnv& e) { return new TfrmZlSp(e); });

#include "forms/base/BaseInfoPages.h"
#include "forms/base/BaseManager.h"
#include "forms/base/BillListPages.h"
#include "forms/base/DataGrid.h"
#include "forms/base/ReportPages.h"
#include "forms/base/SearchTypes.h"
