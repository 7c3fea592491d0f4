// Crystal: the one report control the printing windows fill and run. It
// keeps the settings of the print control they were written for: the report
// file, data files 0-9, formula slots 0-70 ("name= 'value'"), the selection
// formula and sort fields, margins, copies, window title and destination,
// and the action that runs the report.
//
//   control property        here
//   ReportFileName          setReportFileName
//   DataFiles(i)            setDataFile(i, path)
//   Formulas(i)             setFormula(i, text)
//   SelectionFormula        setSelectionFormula
//   SortFields(i)           setSortField(i, text)
//   MarginLeft ... Bottom   setMarginLeft ... setMarginBottom (twips)
//   CopiesToPrinter         setCopiesToPrinter
//   WindowTitle             setWindowTitle
//   Destination             setDestination (0 window, 1 printer, 2 PDF file)
//   PrintFileName           setPrintFileName (destination 2)
//   Action = 1              setAction(1), or run()
//
// Every failure of a run is a ReportError, whatever its cause.
//
// The settings and layout() need no window nor printer (velmora_report_engine);
// run(), setAction() and hasPrinter() come with the printing library
// (velmora_report), so logic fills a control and a window runs it.
#pragma once

#include "platform/report/sql_function.h"
#include "platform/text/date.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class QPrinter;

namespace report {

struct Document;

enum class Destination { Window = 0, Printer = 1, File = 2 };

class Crystal {
public:
    static constexpr int DataFileCount = 10; // 0..9
    static constexpr int FormulaCount = 71; // 0..70
    static constexpr int SortFieldCount = 10;

    // Shows a laid-out report in a window with the given title; must not block.
    using PreviewHandler = std::function<void(std::shared_ptr<const Document> doc, const QString &title)>;
    // Sends a laid-out report to a printer already set up with its paper, margins and copies.
    using PrintHandler = std::function<void(const Document &doc, QPrinter &printer)>;
    // Told where a print went when, without a printer, it became a PDF file.
    using OutputHandler = std::function<void(const std::filesystem::path &file)>;

    Crystal();
    ~Crystal();
    Crystal(const Crystal &) = delete;
    Crystal &operator=(const Crystal &) = delete;

    // The template, as the windows name it: "<program folder>\llibrei1.rpt"
    // and "llibrei1" both stand for reports/llibrei1.json.
    void setReportFileName(const QString &name);
    QString reportFileName() const;
    // Out-of-range slots throw ReportError(Setting), as the control refuses them.
    void setDataFile(int index, const std::filesystem::path &file);
    std::filesystem::path dataFile(int index) const;
    void setFormula(int slot, const QString &text);
    QString formula(int slot) const;
    void setSelectionFormula(const QString &formula);
    QString selectionFormula() const;
    void setSortField(int index, const QString &field);
    QString sortField(int index) const;

    // Margins in twips; 0 keeps the template's own margin on that side.
    void setMarginLeft(int twips);
    void setMarginRight(int twips);
    void setMarginTop(int twips);
    void setMarginBottom(int twips);
    int marginLeft() const;
    int marginRight() const;
    int marginTop() const;
    int marginBottom() const;

    void setCopiesToPrinter(int copies);
    int copiesToPrinter() const;
    void setWindowTitle(const QString &title);
    QString windowTitle() const;
    // The printed document's own name ("Factura 77A - Ana Puig"), which names
    // the print job and the PDF a print without a printer becomes; empty: the
    // window title. Emptied by reset().
    void setDocumentName(const QString &name);
    QString documentName() const;
    void setDestination(Destination d);
    void setDestination(int d); // as the windows pass it: 0 window, 1 printer, 2 file
    Destination destination() const;
    void setPrintFileName(const std::filesystem::path &file);
    std::filesystem::path printFileName() const;

    // Action 1 runs the report; any other value does nothing.
    void setAction(int action);
    // Lays the report out and sends it to its destination. The preview window
    // is shown and left open; the call returns at once.
    void run();
    // The report laid out, without sending it anywhere.
    Document layout() const;
    // The PDF file the last run wrote: the print file, or the file a print
    // went to when the system has no printer.
    std::filesystem::path outputFile() const;

    // Empties what one report leaves for the next: the report file, data
    // files 0-9, formula slots 0-70, the selection formula, the sort fields,
    // the functions and the document's name. Margins, copies, title and destination stay.
    void reset();
    // True when a report can be printed: a system printer, or else printing
    // to PDF, which Qt always offers.
    static bool hasPrinter();

    // Where templates are looked up; by default reports/ in the program folder
    // beside the executable.
    void setTemplateFolder(const std::filesystem::path &folder);
    std::filesystem::path templateFolder() const;
    // Tests and window tests replace the preview window and the printer here.
    void setPreviewHandler(PreviewHandler handler);
    void setPrintHandler(PrintHandler handler);
    // The main window says in its status bar where the file was written.
    void setOutputHandler(OutputHandler handler);
    // The date the print-date field shows; the empty date means today.
    void setPrintDate(const text::Date &date);
    // Amounts in whole units, as a year kept in pesetas shows them ("862",
    // not "862,00"); rates keep their decimals. reset() leaves it: it is the
    // open year's, not one report's.
    void setWholeUnits(bool whole);
    bool wholeUnits() const;
    // A rule of the program that the template's SELECT calls as
    // name(x, y...) on each row (an amount of another year in the printing
    // year's currency). Emptied by reset(), with the report it serves.
    void setFunction(
        const QString &name, int arguments, std::function<dao::Value(const std::vector<dao::Value> &)> function);
    const SqlFunctions &functions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace report
