/*
 * Holds the state a print starts from: the installed control, two printer checks and the receipt
 * switch, each a function-local static. The overloads without an argument act on whatever
 * crystal() returns at that moment, so a newly installed control serves from the next call on.
 */
#include "shell/settings/report_setup.h"

#include "platform/report/crystal.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/state.h"

#include <limits>
#include <utility>

namespace shell {

namespace {

report::Crystal *&installedCrystal()
{
    // Not owned: whoever installs a control must install another or nullptr before destroying it,
    // or crystal() returns a dangling reference.
    static report::Crystal *control = nullptr;
    return control;
}

PrinterCheck &printerCheck()
{
    static PrinterCheck check;
    return check;
}

PrinterCheck &systemPrinterCheck()
{
    static PrinterCheck check;
    return check;
}

// A margin as the control takes it: a 16-bit whole number.
int marginValue(int value, const char *side)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw report::ReportError(report::ReportError::Kind::Setting,
            QStringLiteral("Margen %1 fuera de rango: %2").arg(QLatin1String(side)).arg(value));
    return value;
}

} // namespace

report::Crystal &crystal()
{
    static report::Crystal standIn;
    return installedCrystal() ? *installedCrystal() : standIn;
}

void installCrystal(report::Crystal *control)
{
    installedCrystal() = control;
}

void Neteja_Informe()
{
    Neteja_Informe(crystal());
}

void Neteja_Informe(report::Crystal &control)
{
    control.reset();
    // Every print starts here: its amounts take the open year's currency.
    control.setWholeUnits(app().year.wholeUnits());
}

bool printerAvailable()
{
    // A check set by installPrinterCheck wins over the system's; with neither installed the answer
    // is true.
    if (printerCheck())
        return printerCheck()();
    return !systemPrinterCheck() || systemPrinterCheck()();
}

void installSystemPrinterCheck(PrinterCheck check)
{
    systemPrinterCheck() = std::move(check);
}

PrinterCheck installPrinterCheck(PrinterCheck check)
{
    return std::exchange(printerCheck(), std::move(check));
}

void Marges_Informe()
{
    Marges_Informe(crystal());
}

void Marges_Informe(report::Crystal &control)
{
    const std::array<int, 4> &m = app().ui.margins; // left, right, top, bottom
    // Each value is checked just before it is set, so a top margin of 40000 throws with the other
    // three already changed.
    control.setMarginLeft(marginValue(m[0], "izquierdo"));
    control.setMarginBottom(marginValue(m[3], "inferior"));
    control.setMarginRight(marginValue(m[1], "derecho"));
    control.setMarginTop(marginValue(m[2], "superior"));
}

Receipts &receipts()
{
    static Receipts current;
    return current;
}

Receipts readReceipts(const std::filesystem::path &file)
{
    Receipts r;
    if (!text::pathExists(file))
        return r;
    // Set before the read, so the file's presence alone offers receipts; an item of 1 gives
    // GnradocValor true, 0 or 2 false.
    r.GnradocActiu = true;
    try {
        text::ItemReader in(text::resolvePath(file));
        r.GnradocValor = in.readInt() == 1;
    } catch (const text::ItemFileError &) {
        r.GnradocValor = false;
    }
    return r;
}

} // namespace shell
