/*
 * Keeps operators in ZLUSERINFO and their rights rows in ZLUSERMODULE. Each changing call first
 * checks the acting operator, through refusalFor or the administrator test. It then validates with
 * checkOperatorInput inside the same transaction that writes, so the existence checks see the rows
 * being changed. Rights go through loadRightsTree, which builds the tree, then ticksOf, which
 * flattens it, then saveRights, which writes CANPOP per MainKey. setRightsByName maps component
 * names to MainKeys and also ends in saveRights. Passwords and recovery answers are hashed before
 * storing, and the own-password and own-question calls compare against the stored hashes before
 * writing.
 */
#include "engine/admin/OperatorAdmin.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/common/PasswordHash.h"
#include "engine/data/Operators.h"
#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::admin {

namespace {

const QString kAdminName = QStringLiteral("管理员");

QString lower(const QString& s) { return s.trimmed().toLower(); }

// The names the built-in administrator is known by: its name and its code,
// by which an operator may also log in.
bool isAdministratorName(const QString& name) {
  // Either the exact trimmed name, or "admin" in any case after trimming; " ADMIN " counts as the
  // administrator.
  return name.trimmed() == kAdminName || lower(name) == QLatin1String("admin");
}

void requireAdministrator(const QString& actorCode, const QString& message) {
  if (!isAdministrator(actorCode)) throw OperatorRefused(message);
}

// A statement that finds no row yields monostate; any row found counts as existing.
bool codeExists(db::Transaction& tx, const QString& code) {
  return !std::holds_alternative<std::monostate>(
      tx.scalar(QStringLiteral("SELECT 1 FROM ZLUSERINFO WHERE USERCODE = ?"), {code}));
}

// The stored form of a recovery answer: empty stays empty (nothing can be
// recovered with it), anything else is hashed.
QString storedAnswer(const QString& answer) {
  const QString a = answer.trimmed();
  // An answer of only spaces is stored as empty, not hashed.
  return a.isEmpty() ? QString() : hashPassword(a);
}

}  // namespace

const QStringList& passwordQuestions() {
  static const QStringList q = {
      QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"),
      QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"),
      QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
      QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"),
      QStringLiteral("我的小学老师是谁"),   QStringLiteral("我的中学老师是谁")};
  return q;
}

// ASCII only, so any other character fails. An empty string passes isValidPassword, because all_of
// over no characters is true.
bool isPasswordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
         u == '_' || u == '!' || u == '~';
}

bool isValidPassword(const QString& password) {
  return password.size() <= kMaxPasswordLength &&
         std::all_of(password.begin(), password.end(), isPasswordChar);
}

// Compares the code only, trimmed and case-insensitive; the display name does not count here.
bool isAdministrator(const QString& userCode) { return lower(userCode) == QLatin1String("admin"); }

std::vector<OperatorRow> listOperators(data::AccountSetRef set) {
  return db::inReadOnlyTransaction(set.connection(), [](db::Transaction& tx) {
    db::Statement st = tx.prepare(
        QStringLiteral("SELECT USERCODE, USERNAME, USESTATE, USERNOTE, USERWENTI FROM ZLUSERINFO "
                       "ORDER BY CASE WHEN LOWER(USERCODE) = 'admin' THEN 0 ELSE 1 END, USERCODE"));
    st.execute();
    std::vector<OperatorRow> rows;
    // Only a USESTATE of exactly 1 means in use.
    while (st.next())
      rows.push_back({st.text(0).trimmed(), st.text(1).trimmed(), st.integer(2) == 1,
                      st.text(3).trimmed(), st.text(4).trimmed()});
    return rows;
  });
}

OperatorRow loadOperator(data::AccountSetRef set, const QString& code) {
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    db::Statement st =
        tx.prepare(QStringLiteral("SELECT USERCODE, USERNAME, USESTATE, USERNOTE, USERWENTI FROM "
                                  "ZLUSERINFO WHERE USERCODE = ?"));
    st.bind(0, code.trimmed()).execute();
    // Returned as is when no row matches: empty code, `inUse` true.
    OperatorRow r;
    if (st.next())
      r = {st.text(0).trimmed(), st.text(1).trimmed(), st.integer(2) == 1, st.text(3).trimmed(),
           st.text(4).trimmed()};
    return r;
  });
}

// Codes are compared trimmed and case-insensitive, and the order of the ifs picks the message. For
// Edit, actor "u1" on "u2" gets kEditOther and on "u1" gets kEditOwn, so only the administrator
// passes. For Delete by the administrator, the administrator's own row is also adminRow, so
// kDeleteAdmin wins over kDeleteSelf. SaveRights refuses the administrator's row before looking at
// who acts. TickAll and UntickAll test "other" before adminRow, so a non-administrator selecting
// "admin" gets the "other" message.
QString refusalFor(OperatorCommand command, const QString& actorCode, const QString& selectedCode) {
  const bool admin = isAdministrator(actorCode);
  const bool none = selectedCode.trimmed().isEmpty();
  const bool own = !none && lower(selectedCode) == lower(actorCode);
  const bool adminRow = !none && isAdministrator(selectedCode);
  switch (command) {
    case OperatorCommand::Edit:
      if (none) return msg::kEditNoRow;
      if (!admin && !own) return msg::kEditOther;
      if (!admin) return msg::kEditOwn;
      return {};
    case OperatorCommand::Delete:
      if (none) return msg::kDeleteNoRow;
      if (!admin) return msg::kDeleteNotAdmin;
      if (adminRow) return msg::kDeleteAdmin;
      if (own) return msg::kDeleteSelf;
      return {};
    case OperatorCommand::SaveRights:
      if (none) return msg::kNoRow;
      if (adminRow) return msg::kRightsAdmin;
      if (!admin && !own) return msg::kRightsOther;
      if (!admin) return msg::kRightsOwn;
      return {};
    case OperatorCommand::TickAll:
      if (none) return msg::kNoRow;
      if (!admin && !own) return msg::kAllOther;
      if (adminRow) return msg::kAllAdmin;
      if (!admin) return msg::kRightsOwn;
      return {};
    case OperatorCommand::UntickAll:
      if (none) return msg::kNoRow;
      if (!admin && !own) return msg::kNoneOther;
      if (adminRow) return msg::kNoneAdmin;
      if (!admin) return msg::kRightsOwn;
      return {};
  }
  return {};
}

// Returns the first failing check in this order. Passwords are compared trimmed, and two empty
// passwords pass both password checks.
QString checkOperatorInput(db::Transaction& tx, const OperatorInput& in, bool adding) {
  const QString code = in.code.trimmed();
  if (code.isEmpty()) return msg::kCodeEmpty;
  if (in.name.trimmed().isEmpty()) return msg::kNameEmpty;
  if (adding && in.question.trimmed().isEmpty()) return msg::kQuestionEmpty;
  if (adding && in.answer.trimmed().isEmpty()) return msg::kAnswerEmpty;
  if (in.password.trimmed() != in.password2.trimmed()) return msg::kPasswordsDiffer;
  if (!isValidPassword(in.password.trimmed())) return msg::kBadPasswordChar;
  if (!in.stateChosen) return msg::kStateEmpty;
  // The administrator's row can never be saved as not in use, whether adding or editing.
  if (!in.inUse && isAdministrator(code)) return msg::kAdminStop;
  if (adding) {
    if (codeExists(tx, code)) return msg::kCodeExists;
    if (isAdministrator(code) || isAdministratorName(in.name)) return msg::kReservedName;
  } else {
    if (!codeExists(tx, code)) return msg::kNoSuchOperator;
    // Nobody else may take the administrator's name either.
    if (!isAdministrator(code) && isAdministratorName(in.name)) return msg::kReservedName;
  }
  return {};
}

void addOperator(data::AccountSetRef set, const QString& actorCode, const OperatorInput& in) {
  // Refused before any transaction opens.
  requireAdministrator(actorCode, msg::kAddNotAdmin);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    const QString fault = checkOperatorInput(tx, in, true);
    if (!fault.isEmpty()) throw OperatorRefused(fault);
    const QString code = in.code.trimmed();
    // The note is trimmed, then cut to kMaxNoteLength characters; the password is hashed even when
    // empty.
    tx.exec(QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, "
                           "USERWENTI, USERDAAN, USERNOTE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {code, in.name.trimmed(), hashPassword(in.password.trimmed()),
             std::int64_t(in.inUse ? 1 : 0), in.question.trimmed(), storedAnswer(in.answer),
             in.note.trimmed().left(kMaxNoteLength)});
    // Every function of the catalogue, none granted yet.
    tx.exec(QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, "
                           "MODULECHNAME, IFFORM, CANPOP) SELECT ?, MAINKEY, UPKEY, "
                           "MODULEENNAME, MODULECHNAME, IFFORM, 0 FROM ZLFUNMODULE"),
            {code});
  });
}

// Only the administrator gets past the Edit rule, even for an operator's own row.
void editOperator(data::AccountSetRef set, const QString& actorCode, const OperatorInput& in) {
  const QString refusal = refusalFor(OperatorCommand::Edit, actorCode, in.code);
  if (!refusal.isEmpty()) throw OperatorRefused(refusal);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    const QString fault = checkOperatorInput(tx, in, false);
    if (!fault.isEmpty()) throw OperatorRefused(fault);
    const QString code = in.code.trimmed();
    tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERNAME = ?, USESTATE = ?, USERNOTE = ? "
                           "WHERE USERCODE = ?"),
            {in.name.trimmed(), std::int64_t(in.inUse ? 1 : 0),
             in.note.trimmed().left(kMaxNoteLength), code});
    // Each optional field is written by its own UPDATE, only when its trimmed text is non-empty,
    // all inside the same transaction.
    if (!in.password.trimmed().isEmpty())
      tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD = ? WHERE USERCODE = ?"),
              {hashPassword(in.password.trimmed()), code});
    if (!in.question.trimmed().isEmpty())
      tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERWENTI = ? WHERE USERCODE = ?"),
              {in.question.trimmed(), code});
    if (!in.answer.trimmed().isEmpty())
      tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERDAAN = ? WHERE USERCODE = ?"),
              {storedAnswer(in.answer), code});
  });
}

// Rights rows are removed first; kNoSuchOperator is thrown when no ZLUSERINFO row matched the
// trimmed code.
void deleteOperator(data::AccountSetRef set, const QString& actorCode, const QString& code) {
  const QString refusal = refusalFor(OperatorCommand::Delete, actorCode, code);
  if (!refusal.isEmpty()) throw OperatorRefused(refusal);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    tx.exec(QStringLiteral("DELETE FROM ZLUSERMODULE WHERE USERCODE = ?"), {code.trimmed()});
    if (tx.exec(QStringLiteral("DELETE FROM ZLUSERINFO WHERE USERCODE = ?"), {code.trimmed()}) == 0)
      throw OperatorRefused(msg::kNoSuchOperator);
  });
}

void setOperatorPassword(data::AccountSetRef set, const QString& actorCode, const QString& code,
                         const QString& password) {
  // Checks only that the actor is the administrator, not refusalFor, so any row, including
  // "admin", can be given a password; there is no second entry to compare.
  if (!isAdministrator(actorCode)) throw OperatorRefused(msg::kEditOther);
  if (!isValidPassword(password.trimmed())) throw OperatorRefused(msg::kBadPasswordChar);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    if (tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD = ? WHERE USERCODE = ?"),
                {hashPassword(password.trimmed()), code.trimmed()}) == 0)
      throw OperatorRefused(msg::kNoSuchOperator);
  });
}

std::vector<RightNode> loadRightsTree(data::AccountSetRef set, const QString& code) {
  return db::inReadOnlyTransaction(set.connection(), [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(QStringLiteral(
        "SELECT MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP FROM ZLUSERMODULE "
        "WHERE USERCODE = ? ORDER BY UPKEY, MAINKEY"));
    st.bind(0, code.trimmed()).execute();
    std::vector<RightNode> roots;
    // Where each node lives: a path of indexes from the roots.
    std::map<int, std::vector<size_t>> paths;
    auto nodeAt = [&](const std::vector<size_t>& path) {
      RightNode* n = &roots[path[0]];
      for (size_t i = 1; i < path.size(); ++i) n = &n->children[path[i]];
      return n;
    };
    while (st.next()) {
      RightNode n;
      n.mainKey = int(st.integer(0));
      n.upKey = int(st.integer(1));
      n.enName = st.text(2).trimmed();
      n.chName = st.text(3).trimmed();
      n.ifForm = st.integer(4) == 1;
      n.canPop = st.integer(5) == 1;
      if (n.upKey == 0) {
        roots.push_back(n);
        paths[n.mainKey] = {roots.size() - 1};
      } else if (auto it = paths.find(n.upKey); it != paths.end()) {
        std::vector<size_t> path = it->second;
        RightNode* parent = nodeAt(path);
        parent->children.push_back(n);
        path.push_back(parent->children.size() - 1);
        // A repeated MainKey replaces the stored path, so later children go under the last node
        // with that key.
        paths[n.mainKey] = path;
      }
    }
    return roots;
  });
}

std::vector<RightTick> ticksOf(const std::vector<RightNode>& tree) {
  std::vector<RightTick> out;
  // A std::function lets the lambda call itself. The walk is depth first, each node before its
  // children.
  std::function<void(const std::vector<RightNode>&)> walk = [&](const std::vector<RightNode>& ns) {
    for (const RightNode& n : ns) {
      out.push_back({n.mainKey, n.canPop});
      walk(n.children);
    }
  };
  walk(tree);
  return out;
}

int saveRights(data::AccountSetRef set, const QString& actorCode, const QString& code,
               const std::vector<RightTick>& ticks) {
  const QString refusal = refusalFor(OperatorCommand::SaveRights, actorCode, code);
  if (!refusal.isEmpty()) throw OperatorRefused(refusal);
  return db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    // One statement is prepared and rebound per tick. `changed` adds the rows affected, so a
    // MainKey with no row adds 0, and a key repeated in `ticks` is counted each time, with the
    // last value left stored.
    db::Statement up = tx.prepare(
        QStringLiteral("UPDATE ZLUSERMODULE SET CANPOP = ? WHERE MAINKEY = ? AND USERCODE = ?"));
    int changed = 0;
    for (const RightTick& t : ticks) {
      up.bind(0, std::int64_t(t.canPop ? 1 : 0))
          .bind(1, std::int64_t(t.mainKey))
          .bind(2, code.trimmed())
          .execute();
      changed += up.affectedRows();
    }
    return changed;
  });
}

int setRightsByName(data::AccountSetRef set, const QString& actorCode, const QString& code,
                    const QStringList& names, bool grant) {
  const QString refusal = refusalFor(OperatorCommand::SaveRights, actorCode, code);
  if (!refusal.isEmpty()) throw OperatorRefused(refusal);
  // Only roots and their direct children get names; deeper nodes cannot be reached by name.
  const std::vector<RightNode> tree = loadRightsTree(set.connection(), code);
  // mainKey of each "item" and "item/control" name.
  std::map<QString, std::vector<int>> keysOf;
  for (const RightNode& top : tree) {
    const QString item = top.enName.toLower();
    keysOf[item].push_back(top.mainKey);
    keysOf[item + QStringLiteral("/*")].push_back(top.mainKey);
    keysOf[QStringLiteral("*")].push_back(top.mainKey);
    for (const RightNode& c : top.children) {
      keysOf[item + u'/' + c.enName.toLower()].push_back(c.mainKey);
      keysOf[item + QStringLiteral("/*")].push_back(c.mainKey);
      keysOf[QStringLiteral("*")].push_back(c.mainKey);
    }
  }
  std::vector<RightTick> chosen;
  for (const QString& name : names) {
    auto it = keysOf.find(name.trimmed().toLower());
    // Throws on the first unknown name, before anything is written.
    if (it == keysOf.end())
      throw OperatorRefused(QStringLiteral("没有这项权限：%1").arg(name.trimmed()));
    for (int key : it->second) chosen.push_back({key, grant});
  }
  // saveRights checks the refusal again and writes in its own transaction, separate from the
  // read-only one above.
  return saveRights(set.connection(), actorCode, code, chosen);
}

void changeOwnPassword(data::AccountSetRef set, const QString& userCode, const QString& oldPassword,
                       const QString& newPassword, const QString& newPassword2) {
  // An empty code is refused before the database is touched.
  if (userCode.trimmed().isEmpty()) throw OperatorRefused(msg::kNoCurrentOperator);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    // The old password is checked before the new ones are compared or validated, so a wrong old
    // password always gives kOldPasswordWrong.
    if (!data::verifyOperatorPassword(tx, userCode, oldPassword))
      throw OperatorRefused(msg::kOldPasswordWrong);
    if (newPassword.trimmed() != newPassword2.trimmed())
      throw OperatorRefused(msg::kNewPasswordsDiffer);
    if (!isValidPassword(newPassword.trimmed())) throw OperatorRefused(msg::kBadPasswordChar);
    // By code: operator names need not be unique.
    tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD = ? WHERE USERCODE = ?"),
            {hashPassword(newPassword.trimmed()), userCode.trimmed()});
  });
}

void changeOwnQuestion(data::AccountSetRef set, const QString& userCode, const QString& password,
                       const QString& oldQuestion, const QString& oldAnswer,
                       const QString& newQuestion, const QString& newAnswer) {
  if (userCode.trimmed().isEmpty()) throw OperatorRefused(msg::kNoCurrentOperatorQuestion);
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    db::Statement st = tx.prepare(QStringLiteral(
        "SELECT USERPASSWORD, USERWENTI, USERDAAN FROM ZLUSERINFO WHERE USERCODE = ?"));
    st.bind(0, userCode.trimmed()).execute();
    // A missing row makes `ok` false through short-circuit. The question is compared as trimmed
    // plain text, while the password and answer are checked against their stored hashes.
    const bool ok = st.next() && data::passwordMatches(password, st.text(0)) &&
                    st.text(1).trimmed() == oldQuestion.trimmed() &&
                    data::passwordMatches(oldAnswer, st.text(2));
    // Closes the SELECT before the UPDATE writes the same row in this transaction.
    st.close();
    if (!ok) throw OperatorRefused(msg::kQuestionCheckFailed);
    tx.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERWENTI = ?, USERDAAN = ? WHERE USERCODE = ?"),
            {newQuestion.trimmed(), storedAnswer(newAnswer), userCode.trimmed()});
  });
}

QString ownQuestion(data::AccountSetRef set, const QString& userCode) {
  // Empty when no operator has this code, through loadOperator's default row.
  return loadOperator(set.connection(), userCode).question;
}

}  // namespace qm::admin
