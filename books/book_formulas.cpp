/*
 * Builds the quoted label texts, such as Nom= 'ACME', and the capitalised period line that the
 * books and extracts set as report formulas.
 */
#include "books/book_formulas.h"

#include "platform/strings/strings.h"

namespace books {

using strings::str;

QString labelFormula(const char *opening, const QString &value)
{
    return QString::fromUtf8(opening) + value + QLatin1Char('\'');
}

QString periodText(const QString &firstName, const QString &lastName)
{
    return str(6156) + str(6145) + QLatin1Char(' ') + firstName.toUpper() + QLatin1Char(' ') + str(6146)
        + QLatin1Char(' ') + lastName.toUpper();
}

} // namespace books
