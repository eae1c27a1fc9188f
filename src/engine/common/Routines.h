#pragma once
// Small shared routines: the amount in Chinese capital numerals printed on
// bills, date and text helpers, and the database decimal to Money step.

#include <QDate>
#include <QString>
#include <cstdint>

#include "engine/common/Money.h"

namespace qm {

// The amount in Chinese capital numerals, every digit with its unit and
// nothing merged: 4567.8 -> "肆仟伍佰陆拾柒元捌角零分", -0.5 -> "负零元伍角零分".
// The amount is first rounded half away from zero to cents; "负" is put in
// front only when that rounded amount is below zero.
// Throws MoneyError (with a message for the operator) when the rounded amount
// has more than 12 integer digits: the units stop at 仟亿.
QString MoneyToChinese(Money amount);

// True when the text, blanks around it ignored, is a real date written
// exactly as the program writes dates: "yyyy-MM-dd" with four, two and two
// digits ("2024-02-29" yes; "2024-02-30", "2024-2-3", "2024/02/03" no).
bool IsDateText(const QString& text);

// The last day of the date's month; an invalid date gives an invalid date.
QDate LastDayOfMonth(const QDate& date);

// The part before the first "WHERE" (any letter case, also inside a longer
// word), in upper case; the text unchanged (case kept) when there is none.
QString SqlBeforeWhere(const QString& sql);

// The part before the first occurrence of `separator`; empty when it does
// not occur (an empty separator never occurs).
QString TextBefore(const QString& text, const QString& separator);
// Everything after the first character of the first occurrence of
// `separator` (meant for one-character separators); empty when it does not
// occur (an empty separator never occurs).
QString TextAfter(const QString& text, const QString& separator);

// A database exact decimal (scaled integer with Firebird's scale, -2 for two
// decimals) as Money, rounded half away from zero to four places.
Money BcdToCurrency(std::int64_t scaledValue, int scale);

}  // namespace qm
