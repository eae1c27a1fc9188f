#pragma once
// The goods chooser's search table ZLSPSEARCH. Every text column of a goods
// row is 1000 characters wide and Firebird unpacks a row at its declared
// width (about 56 KB), so a search that reads every goods row costs some
// 5 µs a goods item whatever it finds. ZLSPSEARCH holds, per goods item,
// the searched texts joined in one narrow column (WORDS: code, name,
// model, barcode, note, brand, colour), the pinyin initials in upper case
// (IMWORDS) and the in-use flag; COMPLETE is false when those texts do not
// fit, and such a goods item is always taken as a candidate. Triggers on
// ZLSPINFO keep it, whatever writes the goods (windows, import, code
// changes, SQL).
//
// The table only narrows the search: the chooser then reads the candidates
// by their codes and applies its own condition to them, so a row of this
// table can never make the chooser offer a goods item that does not match.
//
// Usage:
//   ensureGoodsSearchTable(conn);            // opening an older account set
//   if (hasGoodsSearchTable(tx)) … SELECT SPCODE FROM ZLSPSEARCH WHERE …

#include <QString>
#include <QStringList>

#include "engine/db/Database.h"

namespace qm::data {

inline const QString kGoodsSearchTable = QStringLiteral("ZLSPSEARCH");

// The triggers that keep the table (CREATE TRIGGER statements); a new
// account set gets them with its tables.
QStringList goodsSearchTriggersDdl();

// Whether this account set has the table (and so its triggers).
bool hasGoodsSearchTable(db::Transaction& tx);
// The same as an SQL condition (no parameters), for a statement that reads
// the table and learns in the same round trip whether it may trust it.
QString goodsSearchTableKeptCondition();

// Gives an account set made before the table existed the table, then its
// rows with its triggers, then its rows once more (goods written by others
// meanwhile); nothing when it has them. Returns whether it made them. Throws db::DbError (a user of a
// server who may not change the structure may not; the chooser then
// searches the goods rows themselves).
bool ensureGoodsSearchTable(db::Connection& conn);

}  // namespace qm::data
