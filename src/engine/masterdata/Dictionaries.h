#pragma once
// Dictionaries: named pick lists of short texts (colours, brands, units, …)
// in one table ZLTYPE (ID, TYPENAME, TYPE = the list number). Records and
// bills copy the chosen text; nothing refers to an entry's ID, so renaming
// or deleting an entry changes no record.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/data/AccountSetRef.h"
#include "engine/data/NamedQueries.h"
#include "engine/db/Database.h"
#include "engine/masterdata/MasterData.h"

namespace qm::masterdata {

// The list numbers.
namespace dictionary {
constexpr int kColour = 1;
constexpr int kBrand = 2;
constexpr int kModelSize = 3;
constexpr int kOutTypeOld = 4;  // not opened anywhere
constexpr int kInTypeOld = 5;   // not opened anywhere
constexpr int kUnit = 6;
constexpr int kSettlement = 7;
constexpr int kDelivery = 8;
constexpr int kVehicle = 9;
constexpr int kInType = 10;
constexpr int kOutType = 11;
constexpr int kFeeType = 12;
}  // namespace dictionary

// The caption of the dictionary dialog for a list number ("商品颜色管理" for
// 1, …, "费用类型管理" for 12); empty for an unknown number.
QString dictionaryCaption(int type);

struct DictionaryEntry {
  std::int64_t id = 0;
  QString text;  // TYPENAME, trimmed
  int type = 0;
};

// The condition of the dictionary dialog's list on the named query
// "fdZlType": " WHERE TYPE=:type" (the type bound).
data::QueryCondition dictionaryCondition(int type);
// The entries of one list in a stable order (by ID, the order of entry).
std::vector<DictionaryEntry> loadDictionary(data::AccountSetRef conn, int type);
// Their texts (trimmed), for drop-down lists.
QStringList dictionaryTexts(data::AccountSetRef conn, int type);

// The check of the entry dialog: an empty trimmed name gives "名称不能为空。"
// on the field "TYPENAME".
std::optional<InputProblem> checkDictionaryEntry(const QString& text);

// Adds an entry with the trimmed text to the list and returns its new ID.
// No test for duplicates. Throws MasterDataError for an empty text,
// db::DbError from the database ("提示：" + text).
std::int64_t addDictionaryEntry(data::AccountSetRef conn, int type, const QString& text);
// Changes the entry's text (trimmed); false when the entry no longer exists.
// Throws MasterDataError for an empty text.
bool renameDictionaryEntry(data::AccountSetRef conn, std::int64_t id, const QString& text);
// Deletes the entry; false when it no longer exists. No use test: records
// keep their copy of the text.
bool deleteDictionaryEntry(data::AccountSetRef conn, std::int64_t id);

inline const QString kDictionaryEmptyName = QStringLiteral("名称不能为空。");
inline const QString kDictionaryNoRows = QStringLiteral("当前没有数据。");
inline const QString kDictionaryAskDelete = QStringLiteral("确定要删除选中的项目吗？");

}  // namespace qm::masterdata
