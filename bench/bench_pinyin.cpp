// Time to make the pinyin initials of 10,000 goods names, the size of a
// large catalogue rebuilt in one go. Prints figures only.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/common/Pinyin.h"

using namespace Qt::StringLiterals;

namespace {

// Names come from a mixed-radix index: brand changes fastest (20), then product (25), then size
// (20). So the first 10,000 indexes give 10,000 distinct names, and past that the size index wraps
// and names repeat. Example i=1234: brand 1234%20=14, product (1234/20)%25=11, size 1234/500=2.
QStringList goodsNames(int count) {
  const QStringList brands = {u"可口可乐"_s, u"百事"_s,     u"康师傅"_s, u"统一"_s, u"农夫山泉"_s,
                              u"娃哈哈"_s,   u"伊利"_s,     u"蒙牛"_s,   u"雀巢"_s, u"旺旺"_s,
                              u"达利园"_s,   u"三只松鼠"_s, u"金龙鱼"_s, u"海天"_s, u"老干妈"_s,
                              u"立白"_s,     u"舒肤佳"_s,   u"心相印"_s, u"光明"_s, u"青岛"_s};
  const QStringList products = {
      u"矿泉水"_s,   u"绿茶"_s,     u"红烧牛肉面"_s, u"纯牛奶"_s,   u"酸奶"_s,
      u"苏打饼干"_s, u"薯片"_s,     u"调和油"_s,     u"生抽酱油"_s, u"啤酒"_s,
      u"橙汁"_s,     u"速溶咖啡"_s, u"巧克力"_s,     u"洗衣液"_s,   u"香皂"_s,
      u"抽纸"_s,     u"火腿肠"_s,   u"大米"_s,       u"挂面"_s,     u"陈醋"_s,
      u"花生"_s,     u"冰红茶"_s,   u"八宝粥"_s,     u"辣条"_s,     u"牙膏"_s};
  // Sizes add text other than Han characters to each name: digits, Latin and full-width letters,
  // circled and Roman numerals, full-width brackets and a leading space.
  const QStringList sizes = {u"500ml"_s,    u"550ml×24瓶"_s, u"1.5L"_s,    u"250g"_s,  u"5kg/袋"_s,
                             u"（整箱）"_s, u"12包/箱"_s,    u"Ⅱ型"_s,     u"330ML"_s, u"家庭装"_s,
                             u"180g*10"_s,  u"特价"_s,       u"①号"_s,     u" 2L"_s,   u"袋装"_s,
                             u"ＸＬ"_s,     u"礼盒"_s,       u"120抽×3"_s, u"原味"_s,  u"低糖"_s};
  QStringList names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    const int b = i % brands.size();
    const int p = (i / brands.size()) % products.size();
    const int s = (i / (brands.size() * products.size())) % sizes.size();
    names << brands[b] + products[p] + sizes[s];
  }
  return names;
}

// Milliseconds for one pass over the names; the sum keeps the work alive.
double pass(const QStringList& names, qsizetype& checksum) {
  QElapsedTimer timer;
  timer.start();
  // The checksum is a reference summed over every pass and printed at the end, so no call's result
  // goes unused.
  for (const QString& name : names) checksum += qm::PinyinInitials(name).size();
  // Nanoseconds divided by 1e6 keep the fraction of a millisecond that the whole-millisecond
  // elapsed() would drop.
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main() {
  const int kNames = 10000;
  const int kRounds = 50;
  const QStringList names = goodsNames(kNames);
  qsizetype checksum = 0;

  // The cold pass is timed alone and kept out of the warm figures.
  const double cold = pass(names, checksum);
  std::vector<double> warm;
  for (int r = 0; r < kRounds; ++r) warm.push_back(pass(names, checksum));
  // After sorting, the front is the best round and index 25 of the 50 is the median.
  std::sort(warm.begin(), warm.end());

  // names[1234] is the name traced above: brand 14, product 11, size 2.
  std::printf("PinyinInitials, %d goods names (e.g. %s -> %s)\n", kNames, qPrintable(names[1234]),
              qPrintable(qm::PinyinInitials(names[1234])));
  std::printf("  first pass (loads ICU, fills the cache): %8.2f ms\n", cold);
  std::printf("  warm, best of %d:                        %8.3f ms per 10,000 names\n", kRounds,
              warm.front());
  std::printf("  warm, median:                            %8.3f ms per 10,000 names\n",
              warm[warm.size() / 2]);
  std::printf("  first pass / warm median:                %8.0fx\n", cold / warm[warm.size() / 2]);
  std::printf("  (checksum %lld)\n", static_cast<long long>(checksum));
  return 0;
}
