# The layering of src/, checked as a test (docs/architecture.md):
#
#   cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
#
# 1. The engine (src/engine) includes no widgets header and nothing of the
#    windows: its own headers only ("engine/...").
# 2. Nothing below the shell includes it: src/ui, src/forms, src/masterdata,
#    src/bills, src/finance, src/reports, src/printing, src/admin never
#    include "app/...".
# 3. src/ui, the bottom of the windows, includes only "ui/..." and the
#    engine.
# 4. No window (src/ui, src/app and the folders of rule 2) opens a
#    transaction, prepares a statement or takes the raw connection: what a
#    window needs from the database is one engine call.
#
# Each breach is printed as "file:line: rule: text"; any breach fails.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR (the src folder) is required")
endif()

# Breaches still being removed by work in progress elsewhere: "file|rule".
# Empty this list as the work lands; an entry never hides another file.
set(PENDING
  "bills/BillGoodsFill.cpp|no raw database access in windows"
  "printing/BillReport.cpp|no raw database access in windows"
  "admin/AdminDialogs.cpp|no raw database access in windows"
)

set(BELOW_APP ui forms masterdata bills finance reports printing admin)
set(WINDOWS app ${BELOW_APP})

set(WIDGET_HEADERS
  "QtWidgets|QWidget|QDialog|QMainWindow|QApplication|QAbstractButton|QPushButton|QToolButton"
  "|QRadioButton|QCheckBox|QLabel|QLineEdit|QTextEdit|QPlainTextEdit|QComboBox|QSpinBox"
  "|QDoubleSpinBox|QDateEdit|QDateTimeEdit|QAbstractItemView|QTableView|QTreeView|QListView"
  "|QTableWidget|QTreeWidget|QListWidget|QHeaderView|QLayout|QBoxLayout|QHBoxLayout|QVBoxLayout"
  "|QGridLayout|QFormLayout|QStackedLayout|QMessageBox|QFileDialog|QInputDialog|QProgressDialog"
  "|QMenu|QMenuBar|QToolBar|QStatusBar|QSplitter|QTabWidget|QStackedWidget|QScrollArea|QFrame"
  "|QGroupBox|QProgressBar|QCompleter|QGraphicsView|QGraphicsScene|QGraphicsItem|QStyle"
  "|QStyleOption[A-Za-z]*|QStyledItemDelegate|QItemDelegate|QPrintDialog|QPrintPreviewDialog"
  "|QPrintPreviewWidget|QSystemTrayIcon|QCalendarWidget|QDockWidget|QMdiArea|QToolTip|QWizard")
string(JOIN "" WIDGET_HEADERS ${WIDGET_HEADERS})
set(WIDGETS_RE "^[ \t]*#[ \t]*include[ \t]*[<\"](QtWidgets/)?(${WIDGET_HEADERS})[>\"]")
set(QUOTED_RE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
set(RAW_DB_RE
  "(db::Transaction[^A-Za-z_]|db::Statement[^A-Za-z_]|inTransaction[ \t]*\\(|inReadOnlyTransaction[ \t]*\\(|fdCon[ \t]*\\(\\)|fdMutilCon[ \t]*\\(\\)|(tx|transaction|trans)[ \t]*(\\.|->)[ \t]*prepare[ \t]*\\(|executeImmediate[ \t]*\\()")

set(breaches 0)
set(report "")

function(check_file path layer)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${path}")
  file(STRINGS "${path}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    set(rule "")
    if(layer STREQUAL "engine")
      if(line MATCHES "${WIDGETS_RE}")
        set(rule "the engine includes no widgets")
      elseif(line MATCHES "${QUOTED_RE}" AND NOT CMAKE_MATCH_1 MATCHES "^engine/")
        set(rule "the engine includes only engine/")
      endif()
    else()
      if(line MATCHES "${QUOTED_RE}")
        set(inc "${CMAKE_MATCH_1}")
        if(NOT layer STREQUAL "app" AND inc MATCHES "^app/")
          set(rule "nothing below app/ includes app/")
        elseif(layer STREQUAL "ui" AND NOT inc MATCHES "^(ui|engine)/")
          set(rule "src/ui includes only ui/ and engine/")
        endif()
      endif()
      if(rule STREQUAL "" AND line MATCHES "${RAW_DB_RE}")
        set(rule "no raw database access in windows")
      endif()
    endif()
    if(NOT rule STREQUAL "" AND NOT "${rel}|${rule}" IN_LIST PENDING)
      string(STRIP "${line}" text)
      string(APPEND report "${rel}:${n}: ${rule}: ${text}\n")
      math(EXPR breaches "${breaches} + 1")
    endif()
  endforeach()
  set(breaches ${breaches} PARENT_SCOPE)
  set(report "${report}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE engine_files "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp")
foreach(f IN LISTS engine_files)
  check_file("${f}" engine)
endforeach()
foreach(layer IN LISTS WINDOWS)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(f IN LISTS files)
    check_file("${f}" ${layer})
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "${breaches} layering breach(es):\n${report}")
endif()
message(STATUS "layers: every rule holds")
