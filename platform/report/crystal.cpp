/*
 * Holds the settings of a report and turns them into a laid-out document. The setters only store
 * values, checking no more than slot numbers and the numeric destination, so a wrong file, formula
 * or field name shows up when layout() runs. layout() reads the template, applies the stored
 * settings to it, opens the data and hands both to the layout engine. reset() clears what belongs
 * to one report, so the same object can serve the next.
 */
#include "platform/report/crystal.h"

#include "platform/dao/database.h"
#include "platform/report/crystal_impl.h"
#include "platform/report/document.h"
#include "platform/report/formula.h"
#include "platform/report/layout.h"
#include "platform/report/report_error.h"
#include "platform/report/report_template.h"

#include <QCoreApplication>
#include <QDir>

namespace fs = std::filesystem;

namespace report {

Crystal::Crystal()
    : m_impl(std::make_unique<Impl>())
{
    // applicationDirPath() needs an application object; without one the current directory stands
    // in for the program's folder.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    m_impl->templateFolder = fs::path(exeDir.toStdString()) / "program" / "reports";
}

Crystal::~Crystal() = default;

void Crystal::setReportFileName(const QString &name)
{
    m_impl->reportFileName = name;
}
QString Crystal::reportFileName() const
{
    return m_impl->reportFileName;
}
void Crystal::setDataFile(int index, const fs::path &file)
{
    // slot() returns a reference into the array or throws with this label: index 10 gives "Fichero
    // de datos 10 fuera de rango (0 a 9)".
    Impl::slot(m_impl->dataFiles, index, "Fichero de datos") = file;
}
fs::path Crystal::dataFile(int index) const
{
    return Impl::slot(m_impl->dataFiles, index, "Fichero de datos");
}
void Crystal::setFormula(int slot, const QString &text)
{
    Impl::slot(m_impl->formulas, slot, "Fórmula") = text;
}
QString Crystal::formula(int slot) const
{
    return Impl::slot(m_impl->formulas, slot, "Fórmula");
}
void Crystal::setSelectionFormula(const QString &formula)
{
    m_impl->selection = formula;
}
QString Crystal::selectionFormula() const
{
    return m_impl->selection;
}
void Crystal::setSortField(int index, const QString &field)
{
    Impl::slot(m_impl->sortFields, index, "Campo de orden") = field;
}
QString Crystal::sortField(int index) const
{
    return Impl::slot(m_impl->sortFields, index, "Campo de orden");
}

void Crystal::setMarginLeft(int twips)
{
    m_impl->marginLeft = twips;
}
void Crystal::setMarginRight(int twips)
{
    m_impl->marginRight = twips;
}
void Crystal::setMarginTop(int twips)
{
    m_impl->marginTop = twips;
}
void Crystal::setMarginBottom(int twips)
{
    m_impl->marginBottom = twips;
}
int Crystal::marginLeft() const
{
    return m_impl->marginLeft;
}
int Crystal::marginRight() const
{
    return m_impl->marginRight;
}
int Crystal::marginTop() const
{
    return m_impl->marginTop;
}
int Crystal::marginBottom() const
{
    return m_impl->marginBottom;
}

void Crystal::setCopiesToPrinter(int copies)
{
    m_impl->copies = copies;
}
int Crystal::copiesToPrinter() const
{
    return m_impl->copies;
}
void Crystal::setWindowTitle(const QString &title)
{
    m_impl->title = title;
}
QString Crystal::windowTitle() const
{
    return m_impl->title;
}
void Crystal::setDocumentName(const QString &name)
{
    m_impl->documentName = name;
}
QString Crystal::documentName() const
{
    return m_impl->documentName;
}
void Crystal::setDestination(Destination d)
{
    m_impl->destination = d;
}
void Crystal::setDestination(int d)
{
    // Checked before the cast, because a value outside the enum would match no case in run() and
    // the report would go nowhere without an error.
    if (d < 0 || d > 2)
        throw ReportError(ReportError::Kind::Setting, QStringLiteral("Destino %1 desconocido").arg(d));
    m_impl->destination = static_cast<Destination>(d);
}
Destination Crystal::destination() const
{
    return m_impl->destination;
}
void Crystal::setPrintFileName(const fs::path &file)
{
    m_impl->printFile = file;
}
fs::path Crystal::printFileName() const
{
    return m_impl->printFile;
}
// Empty after a run that went to the preview window, as run() clears it first.
fs::path Crystal::outputFile() const
{
    return m_impl->output;
}

void Crystal::setTemplateFolder(const fs::path &folder)
{
    m_impl->templateFolder = folder;
}
fs::path Crystal::templateFolder() const
{
    return m_impl->templateFolder;
}
void Crystal::setPreviewHandler(PreviewHandler handler)
{
    m_impl->preview = std::move(handler);
}
void Crystal::setPrintHandler(PrintHandler handler)
{
    m_impl->print = std::move(handler);
}
void Crystal::setOutputHandler(OutputHandler handler)
{
    m_impl->outputHandler = std::move(handler);
}
void Crystal::setPrintDate(const text::Date &date)
{
    m_impl->printDate = date;
}
void Crystal::setWholeUnits(bool whole)
{
    m_impl->wholeUnits = whole;
}
bool Crystal::wholeUnits() const
{
    return m_impl->wholeUnits;
}

void Crystal::setFunction(
    const QString &name, int arguments, std::function<dao::Value(const std::vector<dao::Value> &)> function)
{
    // Only stored here; each layout() registers the functions, in this order, on the connection it
    // opens.
    m_impl->functions.push_back({name, arguments, std::move(function)});
}
const SqlFunctions &Crystal::functions() const
{
    return m_impl->functions;
}

// fill() empties the slots but keeps their number, so every index stays valid. The print file,
// print date, template folder and handlers also stay as they were.
void Crystal::reset()
{
    m_impl->functions.clear();
    m_impl->reportFileName.clear();
    m_impl->dataFiles.fill({});
    m_impl->formulas.fill({});
    m_impl->selection.clear();
    m_impl->sortFields.fill({});
    m_impl->documentName.clear();
}

// Changes none of the settings, so it can be called repeatedly; each call reads the template and
// the data afresh. Exceptions leave it as they are thrown, and run() is what turns them into
// ReportErrors.
Document Crystal::layout() const
{
    const Impl &d = *m_impl;
    // This is a local copy, so the margins set below last for this layout only.
    ReportTemplate t = loadTemplate(findTemplate(d.templateFolder, d.reportFileName));
    // Only a positive margin replaces the template's: 720 twips sets half an inch, while 0 or a
    // negative value changes nothing.
    if (d.marginLeft > 0)
        t.margins.setLeft(d.marginLeft);
    if (d.marginRight > 0)
        t.margins.setRight(d.marginRight);
    if (d.marginTop > 0)
        t.margins.setTop(d.marginTop);
    if (d.marginBottom > 0)
        t.margins.setBottom(d.marginBottom);

    FormulaValues formulas;
    for (const QString &text : d.formulas)
        if (!text.trimmed().isEmpty())
            formulas.set(parseFormula(text));
    // Blank slots are skipped and the rest close up: with only slots 0 and 2 filled, slot 2
    // becomes the second key. If none is filled, the empty list makes DatabaseRows use the
    // template's own sort.
    std::vector<SortKey> sort;
    for (const QString &field : d.sortFields)
        if (!field.trimmed().isEmpty())
            sort.push_back(parseSortField(field));

    // The query is built and prepared in this constructor, so an unknown field or a missing data
    // file fails before any layout starts. The formulas are needed twice, here for the selection
    // and below for the layout.
    DatabaseRows rows(d.dataFiles, t, d.selection, sort, formulas, d.wholeUnits, d.functions);
    Document doc = layOut(t, rows, formulas, LayoutOptions {d.printDate, d.wholeUnits});
    doc.title = d.title;
    doc.name = d.documentName;
    return doc;
}

} // namespace report
