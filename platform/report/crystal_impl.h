// The report control's settings, shared by its two halves: the settings and
// the layout (crystal.cpp, no window nor printer) and the run that sends a
// laid-out report to a window, a printer or a file (crystal_output.cpp).
#pragma once

#include "platform/report/crystal.h"
#include "platform/report/data_source.h"
#include "platform/report/report_error.h"

#include <array>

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
    std::filesystem::path printFile;
    std::filesystem::path output;
    std::filesystem::path templateFolder;
    PreviewHandler preview;
    PrintHandler print;
    OutputHandler outputHandler;
    text::Date printDate;
    bool wholeUnits = false;
    SqlFunctions functions;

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
    std::filesystem::path fallbackPdf() const;
};

} // namespace report
