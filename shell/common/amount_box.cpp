/*
 * Hooks an amount box's key events on its form: a press either runs the Enter action or goes
 * through the decimal key's translation, and a release empties text that is no amount. Amount
 * boxes differ from number boxes only in a fraction check wrapped around the Enter action.
 */
#include "shell/common/amount_box.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"

#include <QLineEdit>

namespace shell {

void wireAmountBox(forms::Form &form, QLineEdit *box, std::function<void()> onEnter)
{
    // An empty onEnter stays unwrapped: wrapped, it would test true below and Enter would be
    // swallowed.
    if (onEnter)
        onEnter = [box, taken = std::move(onEnter)] {
            if (!refuseFraction(box))
                taken();
        };
    wireNumberBox(form, box, std::move(onEnter));
}

void wireNumberBox(forms::Form &form, QLineEdit *box, std::function<void()> onEnter)
{
    forms::ControlEvents &e = form.events(box);
    e.keyPress = [onEnter = std::move(onEnter)](int &KeyAscii) {
        if (onEnter && KeyAscii == forms::vbKeyReturn) {
            KeyAscii = 0;
            onEnter();
            return;
        }
        Separador_Decimal(KeyAscii);
    };
    e.keyUp = [box](int &, int) { dropNonAmount(box); };
}

bool refuseFraction(QLineEdit *box)
{
    const QString refusal = fractionRefusal(box->text());
    if (refusal.isEmpty())
        return false;
    forms::MsgBox(refusal, forms::vbInformation);
    box->setFocus(Qt::OtherFocusReason);
    return true;
}

void dropNonAmount(QLineEdit *box)
{
    if (!box->text().isEmpty() && !Es_Import(box->text()))
        box->clear();
}

} // namespace shell
