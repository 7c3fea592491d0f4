/*
 * Filters a rate box's keys through Separador_Decimal, checks the text after each key and fills in
 * 0 on leaving.
 */
#include "shell/rate_box.h"

#include "platform/forms/form.h"
#include "shell/general.h"

#include <QLineEdit>

namespace shell {

void wireRateBox(forms::Form &form, QLineEdit *box)
{
    forms::ControlEvents &e = form.events(box);
    e.keyPress = [](int &KeyAscii) { Separador_Decimal(KeyAscii); };
    // Text that Es_Import rejects is cleared whole, not just its last character.
    e.keyUp = [box](int &, int) {
        if (!Es_Import(box->text()))
            box->setText(QString());
    };
    e.lostFocus = [box] {
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    };
}

} // namespace shell
