#pragma once
// Exact decimal with four places after the point, for every amount, price and
// quantity of the program. Stored as a 64-bit integer scaled by 10,000, which
// is exactly what Firebird keeps in a NUMERIC(18,4) column.

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace qm {

// Thrown when a result does not fit, a division by zero is asked, or a text
// given to Money::fromText is not a number.
class MoneyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Money {
 public:
  static constexpr int kDecimals = 4;
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;

  // The raw scaled value: Money::fromRaw(15) is 0.0015.
  static constexpr Money fromRaw(std::int64_t raw) { return Money(raw); }
  static Money fromInt(std::int64_t units);  // throws MoneyError on overflow
  // A value with another number of decimals (a database column of another
  // scale, an aggregate), rounded half away from zero to four places.
  // `scale` is Firebird's: -2 means two decimals.
  static Money fromScaled(std::int64_t value, int scale);

  // Parses "1234.5", "-0.0001", "+12", "1,234.50", " 12 ", "￥1,234.00", ".5".
  // More than four decimals are rounded half away from zero. Empty, blank or
  // malformed text and values out of range give nullopt.
  static std::optional<Money> parse(QStringView text);
  // Same, but throws MoneyError with a message naming the text.
  static Money fromText(QStringView text);
  static std::optional<Money> parse(const QString& text) { return parse(QStringView(text)); }
  static Money fromText(const QString& text) { return fromText(QStringView(text)); }

  constexpr std::int64_t raw() const { return raw_; }
  // The value scaled for a column of Firebird scale `scale` (-4 for
  // NUMERIC(18,4)); rounds half away from zero; throws MoneyError on overflow.
  std::int64_t toScaled(int scale) const;

  // Shortest exact text: "12", "1.5", "-0.0001", "99999999999999.9999".
  QString toString() const;
  // Display format in the style of the FloatSet keys: "0.00", "0.", "0",
  // "#,##0.00", "#,##0.####", "￥#,##0.00", with an optional second section
  // after ";" for negative values and a third for zero. Rounds half away
  // from zero to the number of decimal places the format shows.
  QString format(const QString& pattern) const;

  // Rounded half away from zero to `decimals` places (0..4).
  Money rounded(int decimals) const;

  bool isZero() const { return raw_ == 0; }
  bool isNegative() const { return raw_ < 0; }
  int sign() const { return raw_ > 0 ? 1 : (raw_ < 0 ? -1 : 0); }
  Money abs() const;  // throws on the smallest value

  // Arithmetic is exact for + and -, and rounded half away from zero to four
  // places for * and /. Every operation throws MoneyError on overflow.
  Money operator+(Money o) const;
  Money operator-(Money o) const;
  Money operator-() const;
  Money operator*(Money o) const;
  Money operator/(Money o) const;
  Money operator*(std::int64_t n) const;
  Money& operator+=(Money o) { return *this = *this + o; }
  Money& operator-=(Money o) { return *this = *this - o; }
  Money& operator*=(Money o) { return *this = *this * o; }
  Money& operator/=(Money o) { return *this = *this / o; }

  friend constexpr bool operator==(Money a, Money b) { return a.raw_ == b.raw_; }
  friend constexpr bool operator!=(Money a, Money b) { return a.raw_ != b.raw_; }
  friend constexpr bool operator<(Money a, Money b) { return a.raw_ < b.raw_; }
  friend constexpr bool operator<=(Money a, Money b) { return a.raw_ <= b.raw_; }
  friend constexpr bool operator>(Money a, Money b) { return a.raw_ > b.raw_; }
  friend constexpr bool operator>=(Money a, Money b) { return a.raw_ >= b.raw_; }

 private:
  constexpr explicit Money(std::int64_t raw) : raw_(raw) {}
  std::int64_t raw_ = 0;
};

}  // namespace qm

Q_DECLARE_METATYPE(qm::Money)
