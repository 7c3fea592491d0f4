#include "shell/settings/no_printer.h"

#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "shell/settings/report_setup.h"

namespace shell {

bool Hi_Ha_Impressora()
{
    if (printerAvailable())
        return true;
    tellNoPrinter();
    return false;
}

void tellNoPrinter()
{
    forms::MsgBox(strings::str(6640), forms::vbCritical + forms::vbOKOnly);
}

} // namespace shell
