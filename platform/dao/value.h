// Value: one field of a row, as DAO's Variant holds it: Null, a truth value,
// a whole number, a floating number, an amount, a text or a date.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace dao {

using text::Currency;
using text::Date;

// Jet field types with the engine's type numbers.
enum class FieldType { Boolean = 1, Integer = 3, Long = 4, Currency = 5, Double = 7, Date = 8, Text = 10, Memo = 12 };

class Value {
public:
    Value() = default; // Null
    Value(bool b)
        : m_v(b)
    {
    }
    Value(int n)
        : m_v(std::int64_t(n))
    {
    }
    Value(long n)
        : m_v(std::int64_t(n))
    {
    }
    Value(long long n)
        : m_v(std::int64_t(n))
    {
    }
    Value(double d)
        : m_v(d)
    {
    }
    Value(Currency c)
        : m_v(c)
    {
    }
    Value(const QString &s)
        : m_v(s)
    {
    }
    Value(QString &&s)
        : m_v(std::move(s))
    {
    }
    Value(const Date &d);
    Value(const char *) = delete; // say QStringLiteral, so the text's encoding is never a guess
    template <class T> Value(T *) = delete; // no pointer may slip in as a truth value

    bool isNull() const { return m_v.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isDouble() const { return std::holds_alternative<double>(m_v); }
    bool isCurrency() const { return std::holds_alternative<Currency>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }
    bool isDate() const { return std::holds_alternative<Date>(m_v); }

    // Conversions in the way the routines read fields, the one way a field
    // that may be Null is read: a Null reads as the empty value of the asked
    // kind (0, "", the empty date, False, a zero amount), as the windows do
    // with their "& vbNullString" and Val() idioms; call isNull() first only
    // where Null means something.
    bool toBool() const;
    std::int64_t toLong() const;
    qint32 toInt() const { return static_cast<qint32>(toLong()); } // a Long field: a key, a number
    double toDouble() const;
    // A Currency field reads back as it is; any other number (sum(Total), an
    // expression) is taken as ten-thousandths and rounded half to even.
    Currency toCurrency() const;
    QString toString() const; // numbers with "." as decimal point; dates in storage form
    Date toDate() const;

    friend bool operator==(const Value &, const Value &) = default;

    using Storage = std::variant<std::monostate, bool, std::int64_t, double, Currency, QString, Date>;
    const Storage &storage() const { return m_v; }

private:
    Storage m_v;
};

} // namespace dao
