// Currency: every amount of the program, a 64-bit count of ten-thousandths
// (the same fixed point as Jet's Currency field), with exact arithmetic.
//
// Rounding rule:
//  - Anything that must drop digits below a ten-thousandth (typed text with
//    more than four decimals, fromDouble, mulDiv) rounds half to even, as
//    Jet and CCur do, so sums of stored amounts never drift.
//  - Display forms with fewer decimals ("#,##0.00", "#,##0", "#,##0.000")
//    round half away from zero, as the runtime's Format does: 2,345 shows
//    as 2,35 and -2,345 as -2,35.
//  - round() lets a caller pick either rule explicitly.
// There is no implicit conversion to or from double.
#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace text {

enum class Rounding { HalfEven, HalfAwayFromZero };

class CurrencyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    // Whole units (euros, pesetas); throws CurrencyError when out of range.
    static Currency fromUnits(std::int64_t units);
    // Explicit conversion of a floating amount in units, rounded half to even.
    static Currency fromDouble(double units);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Typed amount text: digits with an optional leading "-", a decimal comma
    // or point, and thousands separators of the other kind ("1.234,56",
    // "1,234.56", "1234,5", "1234.56", "-12"). A lone separator kind that
    // occurs once is the decimal mark; occurring more than once it must group
    // by threes. "-" alone (the start of a negative amount) reads as zero.
    // Surrounding blanks are ignored. Returns nullopt and sets *error otherwise.
    static std::optional<Currency> tryParse(const QString &text, QString *error = nullptr);
    // Same as tryParse, throwing CurrencyError with a clear message.
    static Currency parse(const QString &text);

    // Spanish display forms: "." groups thousands, "," marks decimals.
    QString format(int decimals) const;
    QString formatAmount() const { return format(2); } // "#,##0.00"
    QString formatWhole() const { return format(0); } // "#,##0"
    QString formatPrice() const { return format(3); } // "#,##0.000"
    // Plain text with "." as decimal point and no grouping ("-1234.5"), for logs and files.
    QString toPlainString() const;

    // Rounds to the given number of decimals (0..4).
    Currency round(int decimals, Rounding rule) const;
    // this * num / den, exact in 128 bits, rounded half to even. Throws on overflow or den == 0.
    Currency mulDiv(std::int64_t num, std::int64_t den) const;

    Currency operator-() const;
    Currency &operator+=(Currency other);
    Currency &operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    Currency operator*(std::int64_t factor) const;

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }

private:
    constexpr explicit Currency(std::int64_t raw)
        : m_raw(raw)
    {
    }
    std::int64_t m_raw = 0;
};

// 128-bit intermediate for exact products (a compiler extension on gcc and clang).
__extension__ typedef __int128 WideInt;

// Rounds the quotient num / den half to even or away from zero; exact.
std::int64_t roundedDivide(WideInt num, WideInt den, Rounding rule);

} // namespace text
