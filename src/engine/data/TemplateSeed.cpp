/*
 * Fills a newly created account set inside the caller's transaction. seedAccountSet writes the
 * administrator, the company row, the rights catalogue built by funModuleRows, the dictionary
 * lists from dictionarySeeds and the report templates from the built-in resources, then marks the
 * report sums complete. Each table's rows go through one prepared statement that is rebound per
 * row. Nothing commits here: the owner of the transaction decides whether to commit or roll back
 * after a throw.
 */
#include "engine/data/TemplateSeed.h"

#include "engine/data/ReportSums.h"

#include <QFile>
#include <stdexcept>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/common/PasswordHash.h"
#include "engine/data/MenuCatalogue.h"
#include "engine/db/Database.h"

namespace qm::data {

std::vector<FunModuleRow> funModuleRows() {
  std::vector<FunModuleRow> menuRows;
  std::vector<FunModuleRow> controlRows;
  // lastTop starts at -1, so the first menu function always opens a new top menu at position 0;
  // position restarts whenever m.top changes.
  int lastTop = -1;
  int position = 0;
  for (const MenuItem& m : mainMenu()) {
    if (!m.isMenuFunction()) continue;
    if (m.top != lastTop) {
      lastTop = m.top;
      position = 0;
    }
    // m.top counts from 0, so the third function (position 2) of top menu 0 gets 102, and its page
    // controls get 10201, 10202 and so on.
    const int key = (m.top + 1) * 100 + position++;
    menuRows.push_back({key, 0, m.name, m.caption, 1, 1});
    int n = 1;
    for (const PageControl& c : pageControls(m.rights))
      controlRows.push_back({key * 100 + n++, key, c.name, c.caption, 0, 1});
  }
  // Controls are gathered separately and appended after every menu row, so all IfForm=1 rows come
  // first in the result.
  menuRows.insert(menuRows.end(), controlRows.begin(), controlRows.end());
  return menuRows;
}

const std::vector<DictionarySeed>& dictionarySeeds() {
  auto list = [](int type, const char* const* names, int n) {
    DictionarySeed s;
    s.list = type;
    for (int i = 0; i < n; ++i) s.names << QString::fromUtf8(names[i]);
    return s;
  };
  static const char* const kColours[] = {"黑色", "白色", "红色", "蓝色", "灰色"};
  static const char* const kUnits[] = {"个", "件", "箱", "千克", "克", "米", "台", "套",
                                       "包", "瓶", "盒", "袋",   "只", "张", "支", "桶"};
  static const char* const kSettlement[] = {"现金", "转账", "支票", "微信", "支付宝", "银行卡"};
  static const char* const kDelivery[] = {"自提", "送货上门", "物流", "快递"};
  static const char* const kStockIn[] = {"其它入库", "盘盈入库", "赠品入库", "退料入库"};
  static const char* const kStockOut[] = {"其它出库", "领用出库", "报损出库", "赠品出库"};
  static const char* const kExpense[] = {"房租",   "水电费", "工资",   "运费",
                                         "办公费", "通讯费", "差旅费", "日常收入"};
// The element count of each array comes from sizeof, so adding a name to an array needs no
// separate count change.
#define QM_LIST(type, names) list(type, names, int(sizeof(names) / sizeof(names[0])))
  // Static, so the list is built on the first call and kept; the returned reference stays valid
  // for the whole run.
  static const std::vector<DictionarySeed> seeds = {
      QM_LIST(1, kColours),  QM_LIST(6, kUnits),     QM_LIST(7, kSettlement), QM_LIST(8, kDelivery),
      QM_LIST(10, kStockIn), QM_LIST(11, kStockOut), QM_LIST(12, kExpense)};
#undef QM_LIST
  return seeds;
}

int seedReportTemplates(db::Transaction& tx) {
  QFile manifest(QStringLiteral(":/reports/templates.json"));
  // Without the manifest resource nothing is seeded and 0 is returned; a manifest that is not a
  // JSON array also gives an empty list and 0.
  if (!manifest.open(QIODevice::ReadOnly)) return 0;
  const QJsonArray list = QJsonDocument::fromJson(manifest.readAll()).array();
  db::Statement ins = tx.prepare(
      QStringLiteral("INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, TYPE) "
                     "VALUES (?, TRUE, ?, ?, ?)"));
  int n = 0;
  for (const QJsonValue& v : list) {
    const QJsonObject o = v.toObject();
    QFile file(QStringLiteral(":/reports/") + o.value(QStringLiteral("file")).toString());
    // A template that the manifest lists but that is absent throws, which fails the whole seed.
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("report template missing: " + file.fileName().toStdString());
    // A missing "order" defaults to 1 and a missing "type" to 0; the file's bytes go into
    // REPORTOBJ unchanged.
    ins.bind(0, o.value(QStringLiteral("name")).toString())
        .bind(1, file.readAll())
        .bind(2, std::int64_t(o.value(QStringLiteral("order")).toInt(1)))
        .bind(3, std::int64_t(o.value(QStringLiteral("type")).toInt()))
        .execute();
    ++n;
  }
  return n;
}

void seedAccountSet(db::Transaction& tx) {
  // The administrator's empty password, kept like every password as its
  // salted hash; login compares by hash.
  tx.exec(QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, "
                         "USERNOTE, USERWENTI, USERDAAN) VALUES (?, ?, ?, 1, '', '', '')"),
          {kAdminCode, kAdminName, hashPassword(QString())});

  tx.exec(QStringLiteral("INSERT INTO ZLCOMPANY (COMPANYNAME, COMPANYADDR, COMPANYPHONE, "
                         "COMPANYFAX, COMPANYMAN, COMPANYEMAIL, COMPANYURL, COMPANYNOTE, "
                         "COMPANYYB) VALUES (?, '', '', '', '', '', '', '', '')"),
          {kDefaultCompanyName});

  db::Statement fun = tx.prepare(
      QStringLiteral("INSERT INTO ZLFUNMODULE (MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, "
                     "IFFORM, CANPOP) VALUES (?, ?, ?, ?, ?, ?)"));
  for (const FunModuleRow& r : funModuleRows())
    fun.bind(0, std::int64_t(r.mainKey))
        .bind(1, std::int64_t(r.upKey))
        .bind(2, r.moduleEnName)
        .bind(3, r.moduleChName)
        .bind(4, std::int64_t(r.ifForm))
        .bind(5, std::int64_t(r.canPop))
        .execute();

  db::Statement type =
      tx.prepare(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES (?, ?)"));
  for (const DictionarySeed& s : dictionarySeeds())
    for (const QString& name : s.names) type.bind(0, name).bind(1, std::int64_t(s.list)).execute();

  // The count of templates written is not used here.
  seedReportTemplates(tx);
  // No bills: the sums are complete.
  markReportSumsComplete(tx);
}

}  // namespace qm::data
