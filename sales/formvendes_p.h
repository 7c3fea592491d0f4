// Small helpers the issued-invoice window's files share.
#pragma once

#include "platform/forms/fonts.h"
#include "shell/state.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace sales::detail {

// The open year records tickets (a shop) rather than invoices.
inline bool shopMode()
{
    return shell::app().year.isShop();
}

using forms::setBold;

// An amount field left empty or with a lone "-": a negative amount half typed.
inline bool emptyOrMinus(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

} // namespace sales::detail
