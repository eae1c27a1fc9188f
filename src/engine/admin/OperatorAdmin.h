#pragma once
// Operators and their rights ("操作员权限管理"): the list, adding an operator
// from an employee (with one rights row per row of the catalogue ZlFunModule,
// none granted), editing, deleting, the rights tree and its saving, and the
// logged-in operator's own password and password question.
//
// Who may do what is decided here, for the window, quillmar-cli and the
// tests alike: only the administrator (operator code "admin") adds, edits
// and deletes operators and grants rights; the administrator himself is
// never stopped, deleted or given rights rows, so the account set always
// keeps someone who can manage it. Every call that changes something takes
// the acting operator's code and refuses with OperatorRefused.
//
// Passwords and recovery answers are stored as salted hashes
// (common/PasswordHash.h); nothing here returns them.

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "engine/data/AccountSetRef.h"

namespace qm::db {
class Transaction;
}  // namespace qm::db

namespace qm::admin {

// A refusal with the message for the operator (title "系统警告").
class OperatorRefused : public std::runtime_error {
 public:
  explicit OperatorRefused(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

namespace msg {
inline const QString kEditNoRow = QStringLiteral("请选中表格中的操作员。");
inline const QString kEditOther = QStringLiteral("您不是系统管理员，不能修改其它操作员信息。");
inline const QString kEditOwn = QStringLiteral(
    "您不是系统管理员，不能修改操作员信息，修改自己的密码请使用“修改我的登陆密码”。");
inline const QString kDeleteNoRow = QStringLiteral("请选择一个操作员。");
inline const QString kDeleteNotAdmin =
    QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。");
inline const QString kDeleteAdmin = QStringLiteral("系统内置的管理员帐号不能删除。");
inline const QString kDeleteSelf = QStringLiteral("该操作员目前正在使用中。不能删除。");
inline const QString kAddNotAdmin =
    QStringLiteral("不是系统管理员，不能添加操作员，请用系统管理员登陆再操作。");
inline const QString kRightsAdmin = QStringLiteral("当前选中的为系统管理员，不能更改权限。");
inline const QString kRightsOther =
    QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。");
inline const QString kRightsOwn =
    QStringLiteral("您不是系统管理员，不能更改自己的权限，请联系管理员来操作。");
inline const QString kAllOther =
    QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");
inline const QString kAllAdmin =
    QStringLiteral("当前选中的为系统管理员，具有最高权限，不需再执行此操作。");
inline const QString kNoneOther =
    QStringLiteral("您不是管理员，不能更改其它操作员信息，请联系管理员来操作。");
inline const QString kNoneAdmin = QStringLiteral("系统管理员为内置账号，不能修改权限。");
inline const QString kNoRow = QStringLiteral("请选中表格中的操作员。");

// The operator dialog's checks.
inline const QString kCodeEmpty = QStringLiteral("操作员编码不能为空。");
inline const QString kNameEmpty = QStringLiteral("请选择操作员。");
inline const QString kQuestionEmpty = QStringLiteral("请输入密码提示问题，用于找回密码。");
inline const QString kAnswerEmpty = QStringLiteral("请输入密码提示问题的回答，用于找回密码。");
inline const QString kPasswordsDiffer = QStringLiteral("两次输入的用户密码不一致，请重新输入。");
inline const QString kStateEmpty = QStringLiteral("请选择该用户的状态。");
inline const QString kAdminStop = QStringLiteral("系统内置帐号，不能停用。");
inline const QString kCodeExists =
    QStringLiteral("该操作员的编号已经存在，请选择其它职员作为操作员。");
inline const QString kReservedName =
    QStringLiteral("该名称为内置管理员账号，不能添加，请重新选择。");
inline const QString kBadPasswordChar = QStringLiteral("非法的密码字符。");
inline const QString kNoSuchOperator = QStringLiteral("该操作员不存在，可能已被删除。");

// Own password and question.
inline const QString kNoCurrentOperator = QStringLiteral("当前操作员不能为空。");
inline const QString kOldPasswordWrong = QStringLiteral("旧密码不正确。");
inline const QString kNewPasswordsDiffer = QStringLiteral("两次输入的新密码不一致，请重新输入。");
inline const QString kNoCurrentOperatorQuestion =
    QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。");
inline const QString kQuestionCheckFailed = QStringLiteral("密码或密码提示问题错误，请重新输入。");
}  // namespace msg

// The questions offered in the lists (the fields also take other text).
const QStringList& passwordQuestions();

// A character a password may hold: ASCII letters, digits, ".", "_", "!", "~".
bool isPasswordChar(QChar c);
bool isValidPassword(const QString& password);
// The longest password the operator dialogs take.
constexpr int kMaxPasswordLength = 20;
constexpr int kMaxNoteLength = 255;

bool isAdministrator(const QString& userCode);

struct OperatorRow {
  QString code;  // USERCODE
  QString name;  // USERNAME
  bool inUse = true;
  QString note;
  QString question;  // USERWENTI (the answer and password are never read out)
};

// Every operator, administrator first, then by code.
std::vector<OperatorRow> listOperators(data::AccountSetRef set);
// nullopt-like: code empty when there is no such operator.
OperatorRow loadOperator(data::AccountSetRef set, const QString& code);

// What a page command may do with the selected row, as the page checks it
// before acting (the engine calls below check again). Empty text: allowed.
enum class OperatorCommand { Edit, Delete, SaveRights, TickAll, UntickAll };
QString refusalFor(OperatorCommand command, const QString& actorCode, const QString& selectedCode);

// The operator dialog's content. `password`/`password2` empty on editing:
// the stored password stays; `question`/`answer` likewise.
struct OperatorInput {
  QString code;
  QString name;
  QString password;
  QString password2;
  QString question;
  QString answer;
  bool inUse = true;
  bool stateChosen = true;  // false: "使用状态" left empty
  QString note;
};

// The checks of the dialog in its order; the first failing message, or
// empty. `adding` adds the checks of a new operator (question and answer
// required, code not taken, code/name not the administrator's).
QString checkOperatorInput(db::Transaction& tx, const OperatorInput& in, bool adding);

// Adds the operator and his rights rows (every ZlFunModule row, CanPop 0) in
// one transaction. Throws OperatorRefused (not the administrator, a failed
// check) or db::DbError.
void addOperator(data::AccountSetRef set, const QString& actorCode, const OperatorInput& in);
// Edits name, password (when given), state, question and answer (when
// given) and note; the code and the rights rows stay. Throws as above.
void editOperator(data::AccountSetRef set, const QString& actorCode, const OperatorInput& in);
// Deletes the operator and his rights rows in one transaction.
void deleteOperator(data::AccountSetRef set, const QString& actorCode, const QString& code);
// The administrator sets an operator's password (quillmar-cli).
void setOperatorPassword(data::AccountSetRef set, const QString& actorCode, const QString& code,
                         const QString& password);

// One node of the rights tree.
struct RightNode {
  int mainKey = 0;
  int upKey = 0;
  QString enName;  // component name
  QString chName;  // caption in the tree
  bool ifForm = false;
  bool canPop = false;
  std::vector<RightNode> children;
};

// The operator's rights rows as the tree shows them: rows in UpKey order
// (MainKey within), top-level rows as roots, others under the node of their
// UpKey; a row whose parent has no node gets none.
std::vector<RightNode> loadRightsTree(data::AccountSetRef set, const QString& code);

// A node's tick: its MainKey and whether it is ticked.
struct RightTick {
  int mainKey = 0;
  bool canPop = false;
};
// Stores the ticks of the tree's nodes in one transaction; rows without a
// node are not changed. Throws OperatorRefused (not the administrator, the
// administrator's row) or db::DbError. Returns the rows changed.
int saveRights(data::AccountSetRef set, const QString& actorCode, const QString& code,
               const std::vector<RightTick>& ticks);
// Every node of the tree, flattened (depth first).
std::vector<RightTick> ticksOf(const std::vector<RightNode>& tree);

// Grants or denies rights by component name for quillmar-cli: a menu item
// ("mmSXCH"), a page control under it ("mmSXCH/btnAdd"), "mmSXCH/*" (the
// item and its page controls) or "*" (everything). Throws OperatorRefused
// for a name that is no right of the catalogue.
int setRightsByName(data::AccountSetRef set, const QString& actorCode, const QString& code,
                    const QStringList& names, bool grant);

// ---- the logged-in operator's own password and question ----

// TfrmModPWD: the current operator's old password is checked against the
// stored hash; the new one is stored hashed. Throws OperatorRefused with the
// dialog's message, or db::DbError.
void changeOwnPassword(data::AccountSetRef set, const QString& userCode, const QString& oldPassword,
                       const QString& newPassword, const QString& newPassword2);
// TfrmModWenTi: password, old question and old answer must match; then the
// new question and (hashed) answer are stored.
void changeOwnQuestion(data::AccountSetRef set, const QString& userCode, const QString& password,
                       const QString& oldQuestion, const QString& oldAnswer,
                       const QString& newQuestion, const QString& newAnswer);
// The stored question of the operator (the dialog shows it).
QString ownQuestion(data::AccountSetRef set, const QString& userCode);

}  // namespace qm::admin
