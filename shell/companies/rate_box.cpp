/*
 * Wires a box with the shared number typing rules, then fills in zero only when focus leaves, so
 * it can stay blank during typing.
 */
#include "shell/companies/rate_box.h"

#include "platform/forms/form.h"
#include "shell/common/amount_box.h"
#include "shell/common/general.h"

#include <QLineEdit>

namespace shell {

void wireRateBox(forms::Form &form, QLineEdit *box)
{
    wireNumberBox(form, box);
    form.events(box).lostFocus = [box] {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    };
}

} // namespace shell
