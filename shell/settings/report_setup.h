// Preparing the one report control for a print: the control itself (the main
// window's), emptying what the previous report left, the printer check and
// the user's page margins; and the receipt switch the sales window prints by.
//
// A printing window calls, in this order: Neteja_Informe; then it sets the
// template, data files and formulas; Hi_Ha_Impressora (no_printer.h; nothing
// more when it answers false); title, destination and copies; Marges_Informe;
// run. Nothing here tells the user anything.
#pragma once

#include <filesystem>
#include <functional>

namespace report {
class Crystal;
}

namespace shell {

// The main window's report control. With no main window up, a control that
// only keeps its settings stands in, so printing code can be tested alone.
report::Crystal &crystal();
// The main window installs its control when it loads; nullptr goes back to
// the stand-in.
void installCrystal(report::Crystal *control);

// Empties the report file, data files 0 to 9, formula slots 0 to 70 and the
// selection texts, so nothing of the previous report reaches the next; the
// amounts take the open year's currency (whole units in a year of pesetas).
void Neteja_Informe();
void Neteja_Informe(report::Crystal &control);

// True when a report can be printed or previewed.
bool printerAvailable();
// Tests replace the question put to the system; an empty check restores it.
using PrinterCheck = std::function<bool()>;
PrinterCheck installPrinterCheck(PrinterCheck check);
// The question put to the system, which the windows' layer installs (the
// printers are its to ask); without it a PDF file is always there to print to.
void installSystemPrinterCheck(PrinterCheck check);

// Sets the control's margins from the interface settings: left, bottom, right,
// top, in that order. A margin beyond the range a margin can take throws
// report::ReportError (Setting), which the printing window's handler reports.
void Marges_Informe();
void Marges_Informe(report::Crystal &control);

// Receipts of issued invoices: offered when the program folder holds
// gnradoc.dat; the company data printed on them when it holds 1.
struct Receipts {
    bool GnradocActiu = false;
    bool GnradocValor = true;
};
Receipts &receipts();
// gnradoc.dat read as the main window's load reads it. A file whose item
// cannot be read still offers receipts, without the company data.
Receipts readReceipts(const std::filesystem::path &file);

} // namespace shell
