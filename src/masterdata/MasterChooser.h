#pragma once
// What the trading-unit and employee choosers share: the class tree of
// their class table on the left (the root "所有类别" lists all), the search
// box with its grey hint, the grid of the records in use with fixed columns,
// and the buttons "选择", "新增" and "关闭". Which records are listed for a
// search text and class is the engine's business (the concrete chooser
// asks it); the grid's layout is kept under the chooser's form name.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "engine/data/NamedQueries.h"
#include "engine/data/RowSource.h"
#include "ui/FormBase.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace qm::data {
class Tdm;
}

namespace qm::ui {

class ClassTreeView;
class DataGrid;
class QueryModel;

// The grey hint of the choosers' search box.
inline const QString kChooserSearchHint =
    QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

class MasterChooser : public TfrmBase {
  Q_OBJECT
 public:
  // What a concrete chooser configures.
  struct Column {
    QString field;    // as the query names it (CUSCODE)
    QString caption;  // "编码"
  };
  struct Config {
    QString objectName;    // TfrmSelectCustom
    QString caption;       // "往来单位选择"
    QString layoutName;    // frmSelectCustom: the grid layout's file
    QString classTable;    // ZlCustomClass
    QString emptyMessage;  // "没有客户信息。"
    QString loadFailure;   // "错误提示：" (followed by the failure text)
    std::vector<Column> columns;
  };

  ~MasterChooser() override;

  // True when the operator confirmed a choice.
  bool FIsSelect() const { return isSelect_; }

  QLineEdit* edtSearch() const { return edtSearch_; }
  QTableView* grid() const;
  DataGrid* dataGrid() const { return grid_; }
  QueryModel* model() const { return model_; }
  ClassTreeView* classTree() const { return tree_; }
  QPushButton* btnSelect() const { return btnSelect_; }
  QPushButton* btnAdd() const { return btnAdd_; }
  QPushButton* btnClose() const { return btnClose_; }
  // The first column (the code) of every listed row, trimmed, in grid order.
  QStringList codes() const;
  // Makes `row` the current row.
  void selectRow(int row);
  // The search text in the box; empty while it shows the hint.
  QString searchText() const;

 public slots:
  // Lists the records in use that match `text` (whatever class the tree
  // shows); an empty text (or the hint) lists those of the chosen class.
  // The text is put into the search box.
  void search(const QString& text);
  // "选择", a double click or Enter in the grid.
  void choose();
  // "新增": the record dialog for new records, then the full list again.
  void addRecord();
  // Reloads with the current class and search text.
  void reload();

 signals:
  // The record dialog of "新增" is about to run modally (tests drive it).
  void editDialogOpened(QDialog* dialog);

 protected:
  MasterChooser(data::Tdm& dm, Config config, QWidget* parent);
  // Loads the tree and the first list; the concrete chooser calls it at the
  // end of its constructor.
  void start(const QString& searchText);

  // The rows to list (an engine call): those matching `text` when it is
  // not empty, else those of the class (0: all). Throws what the engine
  // throws.
  virtual std::unique_ptr<data::RowSource> query(const QString& text, qint64 classId) = 0;
  // Keeps the chosen row's values (the current row of the grid).
  virtual void takeChoice(const data::Row& row, const QueryModel& model) = 0;
  // Shows the record dialog for new records modally (emit editDialogOpened
  // first).
  virtual void runNewRecordDialog() = 0;

  data::Tdm& dm() { return dm_; }
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void classChosen();
  void load();
  void showHint(bool show);

  data::Tdm& dm_;
  Config config_;
  ClassTreeView* tree_ = nullptr;
  QLineEdit* edtSearch_ = nullptr;
  DataGrid* grid_ = nullptr;
  QueryModel* model_ = nullptr;
  QPushButton* btnSelect_ = nullptr;
  QPushButton* btnAdd_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  qint64 classId_ = 0;  // the class chosen in the tree; 0 for the root
  QString text_;        // the search text in force
  bool hint_ = false;   // the box shows the hint
  bool starting_ = false;
  bool isSelect_ = false;
};

// Text of a cell, trimmed ("" for null).
QString cellText(const data::Row& row, const QueryModel& model, const QString& field);

}  // namespace qm::ui
