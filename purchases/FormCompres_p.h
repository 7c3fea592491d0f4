// Small helpers the received-invoice window's files share.
#pragma once

#include <QString>

namespace purchases::detail {

// An amount field left empty or with a lone "-": a negative amount half typed.
inline bool blankOrMinus(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

} // namespace purchases::detail
