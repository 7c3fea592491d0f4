// Small helpers the issued-invoice window's files share.
#pragma once

#include "shell/state.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace sales::detail {

// The open year records tickets (a shop) rather than invoices.
inline bool shopMode()
{
    return shell::app().year.TipusDocs == QLatin1String("TICKETS");
}

inline void setBold(QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// An amount field left empty or with a lone "-": a negative amount half typed.
inline bool emptyOrMinus(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

} // namespace sales::detail
