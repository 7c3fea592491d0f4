// Small helpers the issued-invoice window's files share.
#pragma once

#include "platform/forms/fonts.h"
#include "platform/text/currency.h"
#include "shell/common/amounts.h"
#include "shell/common/state.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;

namespace forms {
class ListBox;
}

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

// An amount box as the checks take it: cleaned of "%" and "+" (an
// apostrophe becomes "´"), and "0" when empty. The text is set only when it
// changes, so no recomputation runs on a box left as it was.
void cleanAmountBox(QLineEdit *box);

// The rate as the window writes it: its number's text ("21", "5,2").
inline QString rateNumber(const text::Currency &rate)
{
    return shell::plainNumber(rate);
}

// The window's rate captions: the rate's number and " %" ("21 %", "5,2 %").
inline QString rateCaption(const text::Currency &rate)
{
    return rateNumber(rate) + QStringLiteral(" %");
}

// A list typed ahead to the first line the text begins; the chosen line
// stays while the text names it, so of two clients of one name the one chosen
// stays chosen. An empty text chooses none.
void typeAhead(forms::ListBox *list, const QString &typed);

} // namespace sales::detail
