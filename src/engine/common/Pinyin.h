#pragma once
// Pinyin initials of a text, kept in the IMCODE columns so that goods,
// customers and the like can be found by typing "ZGSP" for "中国商品".

#include <QString>

namespace qm {

// The upper-case pinyin initials of `text`, at most `maxLength` characters
// (nothing when maxLength is 0 or less). The text is read in the GBK code
// page, the way the codes have always been made:
//   - ASCII letters and digits are kept (letters upper-cased), other ASCII
//     is dropped;
//   - a Chinese character gives the first letter of its pinyin ("绿" → "L");
//   - full-width letters and digits are kept in their own case ("ａ" → "a");
//   - Greek letters give their Latin transliteration ("θ" → "TH");
//   - numbered symbols give their number ("⑩" → "10", "Ⅻ" → "12");
//   - any other character (punctuation, symbols, kana, characters GBK
//     cannot hold such as emoji) gives "?".
// Thread-safe. The first call that meets a Chinese character loads ICU's
// transliterator (about 100 ms); each character is looked up once and then
// cached.
QString PinyinInitials(const QString& text, int maxLength = 255);

}  // namespace qm
