#include "platform/report/crystal.h"

#include "platform/dao/database.h"
#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/formula.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report_error.h"
#include "platform/report/report_template.h"
#include "platform/text/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <array>

namespace fs = std::filesystem;

namespace report {

static_assert(std::tuple_size_v<DataFiles> == Crystal::DataFileCount);

struct Crystal::Impl {
    QString reportFileName;
    DataFiles dataFiles;
    std::array<QString, FormulaCount> formulas;
    QString selection;
    std::array<QString, SortFieldCount> sortFields;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int copies = 1;
    QString title;
    QString documentName;
    Destination destination = Destination::Window;
    fs::path printFile;
    fs::path output;
    fs::path templateFolder;
    PreviewHandler preview;
    PrintHandler print;
    OutputHandler outputHandler;
    text::Date printDate;

    template <class T, std::size_t N> static T &slot(std::array<T, N> &a, int i, const char *what)
    {
        if (i < 0 || i >= static_cast<int>(N))
            throw ReportError(ReportError::Kind::Setting,
                QStringLiteral("%1 %2 fuera de rango (0 a %3)").arg(QLatin1String(what)).arg(i).arg(N - 1));
        return a[static_cast<std::size_t>(i)];
    }
    template <class T, std::size_t N> static const T &slot(const std::array<T, N> &a, int i, const char *what)
    {
        return slot(const_cast<std::array<T, N> &>(a), i, what);
    }

    // Where a print goes when the system has no printer: a PDF in the user's
    // documents folder, named after the document (else the report's title or
    // template), never over an existing file.
    fs::path fallbackPdf() const
    {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        QString base = fileNameOf(documentName);
        if (base.isEmpty())
            base = fileNameOf(title);
        if (base.isEmpty())
            base = fileNameOf(QFileInfo(reportFileName.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1))
                                  .completeBaseName());
        if (base.isEmpty())
            base = QStringLiteral("informe");
        QString name = QDir(folder).filePath(base + QStringLiteral(".pdf"));
        for (int n = 2; QFileInfo::exists(name); ++n)
            name = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
        return fs::path(name.toStdString());
    }
};

Crystal::Crystal()
    : m_impl(std::make_unique<Impl>())
{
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

void Crystal::reset()
{
    m_impl->reportFileName.clear();
    m_impl->dataFiles.fill({});
    m_impl->formulas.fill({});
    m_impl->selection.clear();
    m_impl->sortFields.fill({});
    m_impl->documentName.clear();
}

bool Crystal::hasPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return true;
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    return pdf.isValid();
}

void Crystal::setAction(int action)
{
    if (action == 1)
        run();
}

Document Crystal::layout() const
{
    const Impl &d = *m_impl;
    ReportTemplate t = loadTemplate(findTemplate(d.templateFolder, d.reportFileName));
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
    std::vector<SortKey> sort;
    for (const QString &field : d.sortFields)
        if (!field.trimmed().isEmpty())
            sort.push_back(parseSortField(field));

    DatabaseRows rows(d.dataFiles, t, d.selection, sort, formulas);
    Document doc = layOut(t, rows, formulas, LayoutOptions {d.printDate});
    doc.title = d.title;
    doc.name = d.documentName;
    return doc;
}

void Crystal::run()
{
    Impl &d = *m_impl;
    try {
        d.output.clear();
        auto doc = std::make_shared<const Document>(layout());
        switch (d.destination) {
        case Destination::Window:
            if (d.preview)
                d.preview(doc, d.title);
            else
                showPreview(doc, d.title, d.copies);
            break;
        case Destination::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            if (QPrinterInfo::availablePrinterNames().isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                d.output = d.fallbackPdf();
                printer.setOutputFileName(text::pathText(d.output));
            }
            setUpPrinter(printer, *doc, d.copies);
            if (d.print)
                d.print(*doc, printer);
            else
                paintDocument(*doc, printer);
            if (!d.output.empty() && d.outputHandler)
                d.outputHandler(d.output);
            break;
        }
        case Destination::File:
            if (d.printFile.empty())
                throw ReportError(ReportError::Kind::Output, QStringLiteral("No se ha indicado el fichero PDF"));
            writePdf(*doc, d.printFile);
            d.output = d.printFile;
            break;
        }
    } catch (const ReportError &) {
        throw;
    } catch (const dao::Error &e) {
        throw ReportError(ReportError::Kind::Data, QString::fromStdString(e.what()));
    } catch (const std::exception &e) {
        throw ReportError(ReportError::Kind::Output, QString::fromStdString(e.what()));
    }
}

} // namespace report
