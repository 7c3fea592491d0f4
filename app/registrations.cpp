/*
 * Runs the registration functions of the shell and the subsystems one after another, the shell's
 * own first, with no result to check. main calls it between making the QApplication and
 * shell::startProgram(), so a subsystem whose call is not in this list has nothing registered when
 * the first window opens.
 */
#include "app/registrations.h"

#include "billing/billing.h"
#include "billing/billing_print.h"
#include "books/FormLLibres.h"
#include "exchange/frmImportar.h"
#include "purchases/purchases.h"
#include "queries/queries.h"
#include "registers/registers.h"
#include "results/results.h"
#include "sales/sales.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/shell_windows.h"
#include "treasury/treasury.h"

namespace app {

void registerEverything()
{
    shell::registerYearWindows();
    shell::registerSettingsWindows();
    shell::registerMainWindow();
    registers::registerWindows();
    books::registerWindows();
    treasury::registerWindows();
    sales::registerWindows();
    purchases::registerWindows();
    results::registerRoutines();
    sales::registerRoutines();
    billing::registerWindows();
    billing::registerRoutines();
    queries::registerWindows();
    exchange::registerWindows();
}

} // namespace app
