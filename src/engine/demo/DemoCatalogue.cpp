/*
 * Builds the invented goods, trading units and employees of the demo account set from fixed word
 * lists, a goods table and random draws. goodsClasses() and brands() tie each goods stem to its
 * brand group, and makers() runs parallel to brands(), so makeGoods can name a goods item's
 * supplier by its brand index. makeUnits appends the makers and then the wholesalers after the
 * customers, which keeps those supplier indices valid. Every value comes from the DemoRandom in a
 * fixed order of draws, so one seed and one count give the same data, and an added draw shifts
 * every later value.
 */
#include "engine/demo/DemoCatalogue.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace qm::demo {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QStringList list(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* s : items) out << u(s);
  return out;
}

// Uniform pick; the list must not be empty.
QString pickText(DemoRandom& rnd, const QStringList& items) {
  return items[int(rnd.below(std::uint64_t(items.size())))];
}

// n random decimal digits, leading zeros kept; n of zero or less gives an empty string.
QString digits(DemoRandom& rnd, int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QChar(u'0' + int(rnd.below(10)));
  return s;
}

// One line of goods: its sub-class, the word after the brand, the unit and
// two packings with their cost in fen.
struct Stem {
  // Index into goodsClasses(), which must be a sub-class, since brandGroupOf reads its parent.
  int subClass;
  const char* stem;
  const char* unit;
  // The two packings; costFen[i] is the cost of spec[i], in hundredths.
  const char* spec[2];
  int costFen[2];
};

// Built once; the order of rows is the order of goods codes, so reordering renumbers every item.
const std::vector<Stem>& stems() {
  static const std::vector<Stem> s = {
      {1, "矿泉水", "箱", {"550ml×24瓶", "1.5L×12瓶"}, {2400, 2600}},
      {1, "绿茶", "箱", {"500ml×15瓶", "1L×8瓶"}, {3000, 3400}},
      {1, "橙汁饮料", "箱", {"1L×6瓶", "300ml×24瓶"}, {4500, 5200}},
      {1, "苏打水", "箱", {"350ml×24瓶", "500ml×15瓶"}, {4800, 3600}},
      {1, "柠檬茶", "箱", {"250ml×24盒", "500ml×15瓶"}, {3800, 3900}},
      {2, "纯牛奶", "箱", {"250ml×24盒", "200ml×12盒"}, {5600, 2800}},
      {2, "原味酸奶", "箱", {"200g×12杯", "100g×24杯"}, {3600, 4000}},
      {2, "早餐奶", "箱", {"250ml×16盒", "200ml×24盒"}, {3900, 4400}},
      {3, "原味薯片", "箱", {"70g×24袋", "40g×48袋"}, {9600, 10500}},
      {3, "苏打饼干", "箱", {"400g×12袋", "100g×30袋"}, {9000, 7800}},
      {3, "五香牛肉干", "袋", {"100g", "250g"}, {1800, 4200}},
      {3, "混合坚果", "盒", {"750g礼盒", "30日装"}, {6800, 9800}},
      {3, "黑巧克力", "盒", {"100g", "252g"}, {1500, 3200}},
      {4, "东北大米", "袋", {"5kg", "10kg"}, {3200, 6000}},
      {4, "花生油", "桶", {"5L", "1.8L"}, {6800, 2800}},
      {4, "生抽酱油", "瓶", {"500ml", "1.9L"}, {650, 1800}},
      {4, "香醋", "瓶", {"500ml", "1.5L"}, {550, 1300}},
      {4, "特精面粉", "袋", {"5kg", "2.5kg"}, {2300, 1250}},
      {4, "鸡蛋挂面", "袋", {"1kg", "500g"}, {780, 420}},
      {6, "去屑洗发水", "瓶", {"400ml", "750ml"}, {2200, 3500}},
      {6, "沐浴露", "瓶", {"500ml", "1L"}, {1900, 3300}},
      {6, "薄荷牙膏", "支", {"120g", "180g"}, {600, 900}},
      {6, "护手霜", "支", {"50g", "80g"}, {1100, 1600}},
      {6, "香皂", "块", {"115g", "125g×3块"}, {320, 900}},
      {7, "洗洁精", "瓶", {"1.1kg", "500g"}, {780, 420}},
      {7, "洗衣液", "桶", {"2kg", "3kg"}, {2400, 3300}},
      {7, "84消毒液", "瓶", {"468ml", "1.2kg"}, {550, 1050}},
      {7, "加厚垃圾袋", "卷", {"45×50cm×30只", "60×80cm×20只"}, {420, 650}},
      {8, "抽纸", "提", {"3层100抽×6包", "3层130抽×10包"}, {1150, 2100}},
      {8, "卷纸", "提", {"4层140g×10卷", "3层200g×12卷"}, {1800, 2600}},
      {8, "湿巾", "包", {"80片", "10片×12包"}, {650, 900}},
      {8, "厨房用纸", "提", {"2层75节×2卷", "2层100节×4卷"}, {780, 1400}},
      {10, "中性笔", "盒", {"0.5mm黑色×12支", "0.38mm蓝色×12支"}, {1200, 1300}},
      {10, "自动铅笔", "盒", {"0.5mm×12支", "0.7mm×12支"}, {2400, 2500}},
      {10, "记号笔", "盒", {"黑色×10支", "红色×10支"}, {1500, 1500}},
      {10, "修正带", "盒", {"5mm×6m×10个", "5mm×12m×6个"}, {3500, 3300}},
      {11, "软抄笔记本", "本", {"A5 80页", "B5 60页"}, {350, 300}},
      {11, "复印纸", "箱", {"A4 70g×5包", "A4 80g×5包"}, {10500, 12500}},
      {11, "便利贴", "本", {"76×76mm 100张", "76×127mm 100张"}, {220, 300}},
      {11, "档案文件夹", "个", {"A4 蓝色", "A4 透明"}, {450, 380}},
  };
  return s;
}

// The top class of a sub-class decides the brands it is made under.
int topOf(int subClass) { return goodsClasses()[size_t(subClass)].parent; }
// Top class 0 gives group 0, top class 5 gives group 1, any other top class gives group 2.
// Multiplied by 4, the group is the first of the group's four brands in brands().
int brandGroupOf(int subClass) { return topOf(subClass) == 0 ? 0 : topOf(subClass) == 5 ? 1 : 2; }

// The makers, one per brand, in the order of brands().
const QStringList& makers() {
  // Must stay in the same order and count as brands(); supplier index b in makeGoods is maker b.
  static const QStringList m = list(
      {"浙江清泉饮品有限公司", "杭州禾丰乳业有限公司", "安吉山麓食品有限公司",
       "嘉兴金穗粮油有限公司", "绍兴雅洁日化有限公司", "宁波净澜清洁用品有限公司",
       "湖州柔然纸业有限公司", "金华白鹭日用品有限公司", "温州墨林文具有限公司",
       "义乌青简文化用品有限公司", "杭州书香阁纸品有限公司", "台州松岩办公用品有限公司"});
  return m;
}

// makeGoods picks one of these two by index makerCount + 0 or + 1.
const QStringList& wholesalers() {
  static const QStringList w =
      list({"杭州永和副食品批发有限公司", "余杭恒通日用百货批发部"});
  return w;
}

const QStringList kSurnames = list({"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                    "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "高", "罗"});
const QStringList kGiven =
    list({"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
          "明", "超", "秀英", "霞", "平", "刚", "桂英", "建华", "志强", "海燕", "晓东", "文博",
          "雨欣", "子涵", "浩然"});
const QStringList kTradeNames =
    list({"顺达", "福满", "惠民", "佳和", "兴隆", "和美", "百顺", "鑫源", "恒丰", "聚福",
          "安康", "德润", "祥和", "友邻", "如意", "金桥", "新阳", "长乐", "宏达", "瑞丰"});
const QStringList kAreas = list({"城东", "城西", "拱宸", "古荡", "翠苑", "文三", "九堡", "三墩",
                                 "良渚", "闲林", "笕桥", "转塘"});
const QStringList kDistricts = list({"西湖区", "拱墅区", "上城区", "余杭区", "滨江区"});
const QStringList kStreets = list({"文一路", "莫干山路", "天目山路", "学院路", "教工路", "石祥路",
                                   "丰潭路", "余杭塘路", "古墩路", "秋涛路", "江南大道", "东新路"});

// 20 surnames by 30 given names give 600 possible names; callers that need unique names retry on a
// repeat.
QString personName(DemoRandom& rnd) { return pickText(rnd, kSurnames) + pickText(rnd, kGiven); }

// Three-digit head plus eight digits, eleven digits in all.
QString mobile(DemoRandom& rnd) {
  static const QStringList heads = list({"135", "138", "139", "150", "158", "186", "189", "177"});
  return pickText(rnd, heads) + digits(rnd, 8);
}

QString address(DemoRandom& rnd) {
  return u("浙江省杭州市") + pickText(rnd, kDistricts) + pickText(rnd, kStreets) +
         QString::number(rnd.between(1, 588)) + u("号");
}

}  // namespace

// Parents are positions in this same vector, and Stem::subClass values point into it, so inserting
// a row shifts both.
const std::vector<DemoClass>& goodsClasses() {
  static const std::vector<DemoClass> c = {
      {u("食品饮料"), -1}, {u("饮料"), 0},      {u("乳制品"), 0},   {u("休闲零食"), 0},
      {u("粮油调味"), 0},  {u("日用百货"), -1}, {u("个人洗护"), 5}, {u("家居清洁"), 5},
      {u("纸品"), 5},      {u("文具办公"), -1}, {u("书写工具"), 9}, {u("本册纸张"), 9}};
  return c;
}

// Customer sub-classes are 1 to 3 and supplier sub-classes are 5 and 6; makeUnits writes those
// indices directly.
const std::vector<DemoClass>& unitClasses() {
  static const std::vector<DemoClass> c = {{u("客户"), -1},     {u("批发客户"), 0},
                                           {u("零售门店"), 0},  {u("单位客户"), 0},
                                           {u("供应商"), -1},   {u("生产厂家"), 4},
                                           {u("批发商"), 4}};
  return c;
}

// makeEmployees reads departments by position 0 to 4.
QStringList departments() { return list({"经理室", "销售部", "采购部", "仓储部", "财务部"}); }

const QStringList& brands() {
  static const QStringList b = list({"清泉", "禾丰", "山麓", "金穗", "雅洁", "净澜", "柔然", "白鹭",
                                     "墨林", "青简", "书香阁", "松岩"});
  return b;
}

// Digits at even positions weigh 1 and those at odd positions weigh 3; the check brings the sum up
// to a multiple of 10. For "692107400101" the sum is 69, so the check is 1.
int ean13CheckDigit(const QString& first12) {
  int sum = 0;
  for (int i = 0; i < 12 && i < first12.size(); ++i)
    sum += (first12[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
  return (10 - sum % 10) % 10;
}

std::vector<DemoGoods> makeGoods(DemoRandom& rnd, int count) {
  struct Candidate {
    int stem, spec, brand;
  };
  std::vector<Candidate> all;
  // 40 stems × 2 specs × 4 brands of the stem's group give 320 candidates.
  for (int s = 0; s < int(stems().size()); ++s)
    for (int spec = 0; spec < 2; ++spec)
      for (int b = 0; b < 4; ++b)
        all.push_back({s, spec, brandGroupOf(stems()[size_t(s)].subClass) * 4 + b});
  // Shuffling and cutting to count picks a random subset; a count of 320 or more keeps all of
  // them.
  rnd.shuffle(all);
  if (count < int(all.size())) all.resize(size_t(count));
  // In catalogue order again, so that the codes follow the classes.
  std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    // Sorting by stem first keeps each stem's brands and specs together and in class order.
    return std::tie(a.stem, a.brand, a.spec) < std::tie(b.stem, b.brand, b.spec);
  });

  std::vector<DemoGoods> goods;
  std::vector<int> perBrand(size_t(brands().size()), 0);
  const int makerCount = int(makers().size());
  for (const Candidate& c : all) {
    const Stem& s = stems()[size_t(c.stem)];
    DemoGoods g;
    // Codes run S00001, S00002, … in sorted order, with no gaps.
    g.code = QStringLiteral("S%1").arg(int(goods.size()) + 1, 5, 10, QLatin1Char('0'));
    g.brand = brands()[c.brand];
    g.spec = u(s.spec[c.spec]);
    // Takes the spec up to the first '×' and then up to the first space: "550ml×24瓶" gives
    // "550ml", "A5 80页" gives "A5".
    g.name = g.brand + u(s.stem) + u' ' + g.spec.section(u'×', 0, 0).section(u' ', 0, 0);
    g.unit = u(s.unit);
    g.subClass = s.subClass;
    // A maker's code of five digits per brand, the item's five, the check.
    const QString first12 = QStringLiteral("69%1%2")
                                .arg(21000 + c.brand * 37, 5, 10, QLatin1Char('0'))
                                .arg(101 + perBrand[size_t(c.brand)]++, 5, 10, QLatin1Char('0'));
    g.barcode = first12 + QString::number(ean13CheckDigit(first12));
    // Each maker's prices differ a little; sales prices carry 18–35 %.
    const std::int64_t cost = std::int64_t(s.costFen[c.spec]) * rnd.between(90, 115) / 100;
    // Markup of 118 to 135 %, then rounded half up to 10 fen: 2472 × 120 / 100 = 2966, plus 5 is
    // 2971, which becomes 2970.
    const std::int64_t sale = (cost * rnd.between(118, 135) / 100 + 5) / 10 * 10;
    g.inPrice = Money::fromScaled(cost, -2);
    g.outPrice = Money::fromScaled(sale, -2);
    // Thresholds are on cost in fen, so cost 2472 allows 10 per line.
    g.maxQty = cost >= 5000 ? 5 : cost >= 1500 ? 10 : cost >= 500 ? 20 : 30;
    g.popularity = rnd.between(1, 6);
    // Most goods come from their maker, some through a wholesaler.
    g.supplier = rnd.chance(20) ? makerCount + int(rnd.below(2)) : c.brand;
    goods.push_back(g);
  }
  return goods;
}

std::vector<DemoUnit> makeUnits(DemoRandom& rnd, int customers) {
  std::vector<DemoUnit> units;
  std::set<QString> names;
  int code = 1;
  // One counter serves customers and suppliers, so supplier codes continue straight after the last
  // customer code.
  auto nextCode = [&] { return QStringLiteral("K%1").arg(code++, 5, 10, QLatin1Char('0')); };
  auto fill = [&](DemoUnit& x) {
    x.contact = personName(rnd);
    x.phone = rnd.chance(50) ? mobile(rnd) : QStringLiteral("0571-8") + digits(rnd, 7);
    x.address = address(rnd);
  };
  static const QStringList wholesaleForms = list({"食品批发部", "副食品商行", "贸易商行"});
  static const QStringList retailForms = list({"便利店", "超市", "生活超市", "百货店"});
  static const QStringList officeForms =
      list({"科技有限公司", "实验学校后勤处", "物业管理有限公司", "酒店管理有限公司"});
  while (int(units.size()) < customers) {
    DemoUnit x;
    // The kind comes from units.size(), so a retry after a repeated name keeps the same kind.
    const int kind = int(units.size()) % 5;  // 2 shops, 2 wholesale, 1 office in five
    // Kinds 0–1 give sub-class 2 (shop), kinds 2–3 give 1 (wholesale) and kind 4 gives 3 (office).
    x.subClass = kind < 2 ? 2 : kind < 4 ? 1 : 3;
    const QString trade = pickText(rnd, kTradeNames);
    if (x.subClass == 2) x.name = pickText(rnd, kAreas) + trade + pickText(rnd, retailForms);
    else if (x.subClass == 1) x.name = pickText(rnd, kAreas) + trade + pickText(rnd, wholesaleForms);
    else x.name = u("杭州") + trade + pickText(rnd, officeForms);
    // A repeated name is dropped before a code is taken, so codes stay consecutive; the draws
    // already made are still used up.
    if (!names.insert(x.name).second) continue;
    x.code = nextCode();
    x.customer = true;
    x.retail = x.subClass == 2;
    fill(x);
    // Shops pay on delivery; wholesalers every week or two for the bills of
    // the last weeks; offices once a month, some in advance.
    x.payEvery = x.retail ? 1 : x.subClass == 1 ? rnd.between(7, 14) : 30;
    // A shop's payEvery of 1 makes between(0, 0) in the next line return 0.
    x.payTerm = x.retail ? 0 : x.subClass == 1 ? rnd.between(7, 20) : rnd.between(15, 30);
    x.payOffset = rnd.between(0, x.payEvery - 1);
    // Offices pay in advance, every other one.
    x.advance = x.subClass == 3 && units.size() % 10 == 4;
    // Shops get no tax number or bank details.
    if (x.subClass != 2) {
      x.taxNo = QStringLiteral("91330100") + digits(rnd, 10);
      x.bank = u("工商银行杭州") + pickText(rnd, kAreas) + u("支行");
      x.account = QStringLiteral("1202") + digits(rnd, 15);
    }
    units.push_back(x);
  }
  auto supplier = [&](const QString& name, int subClass) {
    DemoUnit x;
    x.code = nextCode();
    x.name = name;
    x.subClass = subClass;
    x.customer = false;
    fill(x);
    x.taxNo = QStringLiteral("91330") + digits(rnd, 13);
    x.bank = u("建设银行") + pickText(rnd, kAreas) + u("支行");
    x.account = QStringLiteral("3305") + digits(rnd, 16);
    // Suppliers are paid every 30 days, on a day 0 to 29 of the cycle, with terms of 20 to 45
    // days.
    x.payEvery = 30;
    x.payTerm = rnd.between(20, 45);
    x.payOffset = rnd.between(0, 29);
    units.push_back(x);
  };
  for (const QString& m : makers()) supplier(m, 5);
  for (const QString& w : wholesalers()) supplier(w, 6);
  // One maker wants its money before it delivers.
  units[size_t(customers + 1)].advance = true;
  return units;
}

// Exactly six employees; deptOf maps position 0 to 5 onto departments() indices, and codes run
// E00001 to E00006.
std::vector<DemoEmployee> makeEmployees(DemoRandom& rnd) {
  const QStringList dept = departments();
  const int deptOf[] = {0, 1, 1, 2, 3, 4};  // manager, two sales, buyer, keeper, accountant
  std::vector<DemoEmployee> out;
  std::set<QString> names;
  while (out.size() < 6) {
    DemoEmployee e;
    e.name = personName(rnd);
    // A repeated name is redrawn, so every employee name is distinct.
    if (!names.insert(e.name).second) continue;
    e.code = QStringLiteral("E%1").arg(int(out.size()) + 1, 5, 10, QLatin1Char('0'));
    e.sex = rnd.chance(50) ? u("男性") : u("女性");
    e.phone = mobile(rnd);
    e.address = address(rnd);
    e.department = dept[deptOf[out.size()]];
    out.push_back(e);
  }
  return out;
}

}  // namespace qm::demo
