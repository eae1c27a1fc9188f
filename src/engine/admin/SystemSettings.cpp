/*
 * Backs the "系统设置" window. It loads and stores the account set's company header, and turns the
 * decimal and parameter pages into key/text pairs for SysSet.ini and back. Every save first passes
 * requireRight, which asks maySaveSettings about the acting operator and throws OperatorRefused
 * when refused. The *PageOf functions read a page from the run's settings. The *PageKeys functions
 * give the ordered pairs that saveSettingsPage writes one by one through the data module.
 */
#include "engine/admin/SystemSettings.h"

#include "engine/admin/OperatorAdmin.h"
#include "engine/data/OperatorRights.h"
#include "engine/data/Tdm.h"
#include "engine/db/Database.h"
#include "engine/db/ReadOnly.h"

namespace qm::admin {

namespace {
// Booleans are stored as the text "1" or "0", and numbers below as plain decimal text, which is
// how the file holds them.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString num(int n) { return QString::number(n); }
// Every save calls this before any row or key is written, so a refused operator changes nothing.
void requireRight(data::AccountSetRef set, const QString& actorCode) {
  if (!maySaveSettings(set.connection(), actorCode)) throw OperatorRefused(msg::kNoSettingsRight);
}
}  // namespace

bool maySaveSettings(data::AccountSetRef set, const QString& userCode) {
  // The administrator passes without a database read, and a blank code is refused before any
  // rights are loaded.
  if (isAdministrator(userCode)) return true;
  if (userCode.trimmed().isEmpty()) return false;
  // The rights are read in a read-only transaction, so checking them never changes the account
  // set.
  const data::OperatorRights rights = db::inReadOnlyTransaction(
      set.connection(),
      [&](db::Transaction& tx) { return data::OperatorRights::load(tx, userCode); });
  // A rights set with no entry for mmSysSet counts as not granted.
  return rights.menuItemEnabled(QStringLiteral("mmSysSet")).value_or(false);
}

data::CompanyHeader loadCompany(data::AccountSetRef set) {
  return db::inReadOnlyTransaction(set.connection(),
                                   [](db::Transaction& tx) { return data::loadCompanyHeader(tx); });
}

void saveCompanyHeader(data::AccountSetRef set, const QString& actorCode,
                       const data::CompanyHeader& h) {
  requireRight(set.connection(), actorCode);
  if (h.CompanyName.trimmed().isEmpty()) throw OperatorRefused(msg::kCompanyNameEmpty);
  // The fields are trimmed once here, so the UPDATE and the fallback INSERT store the same nine
  // values in the same order as their placeholders.
  const std::vector<db::Value> values = {
      h.CompanyName.trimmed(),  h.CompanyAddr.trimmed(), h.CompanyMan.trimmed(),
      h.CompanyPhone.trimmed(), h.CompanyFax.trimmed(),  h.CompanyEmail.trimmed(),
      h.CompanyYB.trimmed(),    h.CompanyURL.trimmed(),  h.CompanyNote.trimmed()};
  db::inTransaction(set.connection(), [&](db::Transaction& tx) {
    // The table holds one row; should there be more, all carry the header
    // so that whichever is read first is right.
    const int changed = tx.exec(
        QStringLiteral("UPDATE ZLCOMPANY SET COMPANYNAME = ?, COMPANYADDR = ?, COMPANYMAN = ?, "
                       "COMPANYPHONE = ?, COMPANYFAX = ?, COMPANYEMAIL = ?, COMPANYYB = ?, "
                       "COMPANYURL = ?, COMPANYNOTE = ?"),
        values);
    // The UPDATE has no WHERE clause, so zero changed rows means the table is empty; the header
    // then becomes its first row, in the same transaction.
    if (changed == 0)
      tx.exec(QStringLiteral("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYMAN, "
                             "COMPANYPHONE, COMPANYFAX, COMPANYEMAIL, COMPANYYB, COMPANYURL, "
                             "COMPANYNOTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              values);
  });
}

QString decimalFormat(int digits) {
  // The count is clamped to 0–4 first: 2 gives "0.00", 7 gives "0.0000", and 0 gives "0." with its
  // dot.
  return QStringLiteral("0.") + QString(qBound(0, digits, 4), u'0');
}

int decimalDigits(const QString& format) {
  const int dot = format.indexOf(u'.');
  if (dot < 0) return 0;
  // Every character after the first dot is counted, digit or not: "0.00" gives 2, "0." gives 0 and
  // "0.000000" gives 4. The result is always 0–4, so decimalFormat(decimalDigits(s)) is one of
  // five formats.
  return qMin(4, int(format.size() - dot - 1));
}

DecimalPage decimalPageOf(const Settings& s) {
  return {decimalDigits(s.PriceSet), decimalDigits(s.CountSet), decimalDigits(s.MoneySet)};
}

std::vector<SettingText> decimalPageKeys(const DecimalPage& p) {
  return {{QStringLiteral("PriceSet"), decimalFormat(p.price)},
          {QStringLiteral("CountSet"), decimalFormat(p.count)},
          {QStringLiteral("MoneySet"), decimalFormat(p.money)}};
}

ParameterPage parameterPageOf(const Settings& s, const QString& appDir) {
  ParameterPage p;
  p.IfLogin = s.IfLogin;
  p.FontSize = s.FontSize;
  p.AutoSpCode = s.AutoSpCode;
  p.AutoCusCode = s.AutoCusCode;
  p.AutoEmpCode = s.AutoEmpCode;
  p.IME = s.IME;
  // A blank backup folder shows as appDir joined directly with "Backup", with no separator added
  // here. A non-blank folder is kept exactly as stored, untrimmed.
  p.AutoDir = s.AutoDir.trimmed().isEmpty() ? appDir + QStringLiteral("Backup") : s.AutoDir;
  p.SavedPopPrint = s.SavedPopPrint;
  p.SaveAndSh = s.SaveAndSh;
  p.ManType = s.ManType;
  p.iOutPriceInCos = s.iOutPriceInCos;
  p.iInPriceInCos = s.iInPriceInCos;
  p.iStockTip = s.iStockTip;
  p.iShowZero = s.iShowZero;
  p.iShowWarning = s.iShowWarning;
  p.iPage = s.iPage;
  p.PageCount = s.PageCount;
  p.iDefaultUI = s.iDefaultUI;
  p.SpState = s.SpState;
  p.SameSpName = s.SameSpName;
  p.SameSpKg = s.SameSpKg;
  return p;
}

std::vector<SettingText> parameterPageKeys(const ParameterPage& p) {
  // The pairs are written in this order. IME and AutoDir are trimmed here, so a page built by
  // parameterPageOf saves the default folder instead of a blank one.
  return {{QStringLiteral("IfLogin"), flag(p.IfLogin)},
          {QStringLiteral("FontSize"), num(p.FontSize)},
          {QStringLiteral("AutoSpCode"), flag(p.AutoSpCode)},
          {QStringLiteral("AutoCusCode"), flag(p.AutoCusCode)},
          {QStringLiteral("AutoEmpCode"), flag(p.AutoEmpCode)},
          {QStringLiteral("IME"), p.IME.trimmed()},
          {QStringLiteral("AutoDir"), p.AutoDir.trimmed()},
          {QStringLiteral("SavedPopPrint"), flag(p.SavedPopPrint)},
          {QStringLiteral("SaveAndSh"), flag(p.SaveAndSh)},
          {QStringLiteral("ManType"), flag(p.ManType)},
          {QStringLiteral("iOutPriceInCos"), flag(p.iOutPriceInCos)},
          {QStringLiteral("iInPriceInCos"), flag(p.iInPriceInCos)},
          {QStringLiteral("iStockTip"), flag(p.iStockTip)},
          {QStringLiteral("iShowZero"), flag(p.iShowZero)},
          {QStringLiteral("iShowWarning"), flag(p.iShowWarning)},
          {QStringLiteral("iPage"), flag(p.iPage)},
          {QStringLiteral("PageCount"), num(p.PageCount)},
          {QStringLiteral("iDefaultUI"), num(p.iDefaultUI)},
          {QStringLiteral("SpState"), flag(p.SpState)},
          {QStringLiteral("SameSpName"), flag(p.SameSpName)},
          {QStringLiteral("SameSpKg"), flag(p.SameSpKg)}};
}

QStringList fontSizeChoices() {
  QStringList l;
  // Fifteen sizes, 8 to 22 in steps of one.
  for (int i = 8; i <= 22; ++i) l << QString::number(i);
  return l;
}

QStringList pageCountChoices() {
  QStringList l;
  // Nine counts, 100 to 500 in steps of 50.
  for (int i = 100; i <= 500; i += 50) l << QString::number(i);
  return l;
}

QStringList defaultUiChoices() {
  return {QStringLiteral("快速入门"), QStringLiteral("基础资料"), QStringLiteral("销售管理"),
          QStringLiteral("采购管理"), QStringLiteral("仓库管理"), QStringLiteral("财务管理"),
          QStringLiteral("系统管理")};
}

int fontSizeOf(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // Any integer text is taken as it is, even outside the list's 8–22 ("30" gives 30); only text
  // that is not a number falls back to 8.
  return ok ? n : 8;
}

bool saveSettingsPage(data::Tdm& dm, const std::vector<SettingText>& keys, QString* error) {
  // The right is checked against the logged-in operator before the first key is written.
  requireRight(dm.fdCon(), dm.CurUserCode());
  // The loop stops at the first key that fails, with `error` set by saveSetting. Earlier keys stay
  // saved and later ones are not attempted.
  for (const SettingText& k : keys)
    if (!dm.saveSetting(k.first, k.second, error)) return false;
  return true;
}

void saveCompany(data::Tdm& dm, const data::CompanyHeader& header) {
  // Acts as the data module's current user, so the same right check applies as for the settings
  // pages.
  saveCompanyHeader(dm.fdCon(), dm.CurUserCode(), header);
}

}  // namespace qm::admin
