#pragma once
// The invented business of the demo account set "演示账套": a small trading
// company in Hangzhou selling drinks, food, household goods and stationery
// to shops, canteens and offices. What it sells, whom it buys from and sells
// to, who works there: every name is made here, from word lists and the
// seed, and nothing is read from anywhere.

#include <QString>
#include <QStringList>
#include <vector>

#include "engine/common/Money.h"
#include "engine/demo/DemoRandom.h"

namespace qm::demo {

// A goods item before it is saved: the class is the index into
// goodsClasses() of its sub-class.
struct DemoGoods {
  QString code, name, brand, spec, unit, barcode;
  int subClass = 0;
  int supplier = 0;  // index among the suppliers of makeUnits() (after the customers)
  Money inPrice, outPrice;
  int maxQty = 1;      // the largest quantity of one sales line
  int popularity = 1;  // relative weight among the goods sold (1–6)
};

struct DemoClass {
  QString name;
  int parent = -1;  // index of the top class; -1 for a top class
};

struct DemoUnit {
  QString code, name, contact, phone, address, bank, account, taxNo;
  int subClass = 0;       // index into unitClasses()
  bool customer = true;   // false: a supplier
  bool retail = false;    // a shop that pays on delivery
  int payEvery = 7;       // days between two receipts or payments
  int payTerm = 0;        // days a bill stays open before it is paid
  int payOffset = 0;      // the day of the cycle it pays on
  bool advance = false;   // pays (is paid) in advance, settles from the balance
};

struct DemoEmployee {
  QString code, name, sex, phone, address, department;
};

// The classes of goods (top classes first, each followed by its
// sub-classes) and of trading units.
const std::vector<DemoClass>& goodsClasses();
const std::vector<DemoClass>& unitClasses();
// The departments of the employees.
QStringList departments();

// About 300 goods with their brands, specifications, units, EAN-13 codes and
// prices; suppliers: the index of the supplier in `units` that makes them.
std::vector<DemoGoods> makeGoods(DemoRandom& rnd, int count);
// Customers first, then suppliers (one maker per brand and two
// wholesalers).
std::vector<DemoUnit> makeUnits(DemoRandom& rnd, int customers);
std::vector<DemoEmployee> makeEmployees(DemoRandom& rnd);

// The brands; makeGoods gives goods of brand i to supplier i.
const QStringList& brands();

// The check digit of the first 12 digits of an EAN-13 code.
int ean13CheckDigit(const QString& first12);

}  // namespace qm::demo
