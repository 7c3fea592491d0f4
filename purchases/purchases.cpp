#include "purchases/purchases.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "purchases/FormCompres.h"
#include "purchases/FormSuplidos.h"
#include "purchases/disbursements.h"
#include "shell/error_text.h"
#include "shell/general.h"
#include "shell/menus.h"
#include "shell/routine_registry.h"
#include "shell/state.h"
#include "shell/window_registry.h"

#include <QLineEdit>

using strings::str;

namespace purchases {

void registerWindows()
{
    shell::registerWindow(
        QStringLiteral("Obre_Compres"), []() -> forms::Form & { return forms::form<FormCompres>(); });
    shell::registerWindow(
        QStringLiteral("FormSuplidos"), []() -> forms::Form & { return forms::form<FormSuplidos>(); });
    shell::registerRoutine(QStringLiteral("Modifica_Suplit"), [](const QString &number) { Modifica_Suplit(number); });
    shell::registerRoutine(QStringLiteral("Modifica_FraIN"), shell::TextRoutine(Modifica_FraIN));
}

bool Modifica_Suplit(const QString &number)
{
    if (number.isEmpty())
        return false;
    FormSuplidos &w = forms::form<FormSuplidos>();
    if (!w.txtDia->text().isEmpty()) {
        forms::MsgBox(str(657) + QStringLiteral("\r\r") + str(658) + QStringLiteral("\r\r") + str(659), forms::vbCritical);
        return false;
    }
    forms::setBusyPointer(true);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    forms::doEvents();
    try {
        // Everything is read before any field is written.
        const std::optional<Disbursement> entry
            = readDisbursement(shell::yearContext(), number, shell::app().company.TresoreriaActiva);
        if (!entry) {
            forms::setBusyPointer(false);
            shell::Missatge_Barra(QString());
            return false;
        }
        w.showStored(*entry);
        forms::setBusyPointer(false);
        w.lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        shell::Missatge_Barra(str(726));
        shell::openDisbursements();
        forms::doEvents();
        return true;
    } catch (const std::exception &e) {
        forms::setBusyPointer(false);
        shell::Missatge_Barra(QString());
        forms::MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), forms::vbCritical);
        return false;
    }
}

void Modifica_FraIN(const QString &number)
{
    forms::form<FormCompres>().reopen(number);
}

} // namespace purchases
