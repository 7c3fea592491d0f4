// Small helpers the received-invoice window's files share.
#pragma once

#include <QString>
#include <QWidget>

namespace purchases::detail {

inline void setBold(QWidget *w, bool on)
{
    QFont f = w->font();
    f.setBold(on);
    w->setFont(f);
}

// An amount field left empty or with a lone "-": a negative amount half typed.
inline bool blankOrMinus(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

} // namespace purchases::detail
