#pragma once
// The account-set chooser "账套文件管理" (`TfrmSelectDB`), shown at every
// start: the list of the catalogue, entering an account set, and in local
// mode creating, deleting and re-passwording one. The rules live in the
// engine (data/AccountSets.h, data/Connect.h); the window asks the operator
// and shows the answers.

#include <memory>

#include "app/ModeServices.h"
#include "ui/FormBase.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace qm::ui {

class TfrmSelectDB : public TfrmBase {
  Q_OBJECT
 public:
  // Grid columns, as the catalogue names them; ID and DBPWD are hidden.
  enum Column { ColId, ColPassword, ColName, ColDate, ColNote, ColumnCount };

  // The chooser's creation: opens the catalogue in the mode of the DBType
  // setting, with the progress window. An unknown DBType, or a failed
  // connection (then, in network and cloud mode, the settings dialog of the
  // mode), shows its message and gives nullptr: the program ends.
  static std::unique_ptr<TfrmSelectDB> open(const QString& appDir, const Settings& settings,
                                            const ModeServices& services = ModeServices::program(),
                                            QWidget* parent = nullptr);

  // Takes over an open catalogue session and loads the list.
  TfrmSelectDB(const QString& appDir, const Settings& settings, data::CatalogueSession session,
               QWidget* parent = nullptr);
  ~TfrmSelectDB() override;

  // True only when the operator entered an account set.
  bool CanLogin() const { return canLogin_; }
  QString CurDBName() const { return choice_.curDbName; }
  QString sServerDir() const { return session_.serverDataDir; }
  QString strUKEY() const { return session_.tenantKey; }
  ConnectionMode mode() const { return session_.mode; }
  // What the rest of the run needs (valid when CanLogin()).
  const AccountSetChoice& choice() const { return choice_; }

  QTableView* grid() const { return grid_; }
  QStandardItemModel* model() const { return model_; }
  QPushButton* btnLogin() const { return btnLogin_; }
  QPushButton* btnNew() const { return btnNew_; }
  QPushButton* btnDelete() const { return btnDelete_; }
  QPushButton* btnPassword() const { return btnPassword_; }

  // The account-set names of the list, in its order.
  QStringList names() const;
  // Makes `row` the current row (tests and keyboard alike).
  void selectRow(int row);

 public slots:
  void enterAccountSet();   // "登陆当前账套", double click
  void newAccountSet();     // "建立新的账套"
  void deleteAccountSet();  // "删除选中账套"
  void changePassword();    // "修改账套密码"
  void reload();

 signals:
  // The dialog "新建账套" is about to run modally (tests drive it from here).
  void addDialogOpened(QDialog* dialog);

 protected:
  void done(int result) override;

 private:
  QString currentName() const;  // DBNAME of the current row, trimmed
  bool currentFileExists() const;

  QString appDir_;
  Settings settings_;
  data::CatalogueSession session_;
  AccountSetChoice choice_;
  bool canLogin_ = false;

  QTableView* grid_;
  QStandardItemModel* model_;
  QPushButton* btnLogin_;
  QPushButton* btnNew_;
  QPushButton* btnDelete_;
  QPushButton* btnPassword_;
};

}  // namespace qm::ui
