/*
 * Checks PinyinInitials, which turns text into an uppercase key of at most maxLength characters.
 * Each Chinese character gives its pinyin initial, ASCII letters are upper-cased, digits are kept
 * and other ASCII is dropped. Characters with no mapping give '?'. The rows follow the GBK byte
 * form that the comments refer to, which is why some symbols are dropped while others become '?'.
 */
#include <QtTest>

#include "engine/common/Pinyin.h"

using namespace Qt::StringLiterals;
using qm::PinyinInitials;

class TestPinyin : public QObject {
  Q_OBJECT

 private slots:
  void initials_data();
  void initials();
};

void TestPinyin::initials_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("maxLength");
  QTest::addColumn<QString>("expected");

  const int all = 255;
  QTest::newRow("chinese") << u"中国商品"_s << all << u"ZGSP"_s;
  QTest::newRow("ü as v: l initial") << u"绿茶"_s << all << u"LC"_s;
  QTest::newRow("goods name with size") << u"可口可乐500ml"_s << all << u"KKKL500ML"_s;
  QTest::newRow("ascii: letters up, others dropped") << u"ABC-12 x"_s << all << u"ABC12X"_s;
  QTest::newRow("full-width keeps case") << u"ＡｂＣ１！＠"_s << all << u"AbC1"_s;
  QTest::newRow("greek small and capital") << u"αΒγ"_s << all << u"ABG"_s;
  // Some Greek letters give two letters: θ gives TH and Ψ gives PS, while ω gives O.
  QTest::newRow("greek two letters, last") << u"θΨω"_s << all << u"THPSO"_s;
  // Numbered symbols give the digits of their number, so ⑩ gives 10 and Ⅻ gives 12.
  QTest::newRow("numbered symbols") << u"①⑩⒛Ⅻ"_s << all << u"1102012"_s;
  QTest::newRow("numbered symbols, other rows") << u"ⅰ⑴㈩"_s << all << u"1110"_s;
  // 0xA2AB has no number; 0xA240 is the user-defined part of the row.
  QTest::newRow("0xA2 without number") << u"x\uE766y\uE526"_s << all << u"XY?"_s;
  QTest::newRow("chinese punctuation") << u"你好、世界。"_s << all << u"NH?SJ?"_s;
  // The full-width comma is GBK 0xA3AC, full-width ASCII: dropped like ','.
  QTest::newRow("full-width comma") << u"你好，世界"_s << all << u"NHSJ"_s;
  QTest::newRow("kana, 、, box drawing, ㎏") << u"ア、─㎏"_s << all << u"????"_s;
  QTest::newRow("not in GBK: emoji, Ext-B, hangul") << u"A😀\U00020000가茶"_s << all << u"A???C"_s;
  QTest::newRow("euro is one byte, dropped") << u"€5"_s << all << u"5"_s;
  // U+F8F5 is the single byte 0xFF, which pairs with the byte after it.
  QTest::newRow("lead byte takes the next one") << u"\uF8F5A1"_s << all << u"?1"_s;
  QTest::newRow("empty") << QString() << all << QString();
  // maxLength counts output characters: a two-letter result can be cut after its first letter (θ
  // with 1 gives T), and an emoji's '?' takes up one place.
  QTest::newRow("cut") << u"中国商品"_s << 2 << u"ZG"_s;
  QTest::newRow("cut inside TH") << u"θ"_s << 1 << u"T"_s;
  QTest::newRow("cut after emoji") << u"😀中国"_s << 2 << u"?Z"_s;
  // A limit of 0 gives an empty string.
  QTest::newRow("no room") << u"中国"_s << 0 << QString();
}

void TestPinyin::initials() {
  QFETCH(QString, text);
  QFETCH(int, maxLength);
  QFETCH(QString, expected);
  QCOMPARE(PinyinInitials(text, maxLength), expected);
}

QTEST_APPLESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
