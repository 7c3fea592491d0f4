#include "shell/settings/no_printer.h"

#include "platform/forms/msgbox.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/settings/report_setup.h"

namespace shell {

namespace {

// Whether a printer is there is asked of the system's printers.
const bool systemPrinters = (installSystemPrinterCheck([] { return report::Crystal::hasPrinter(); }), true);

} // namespace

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
