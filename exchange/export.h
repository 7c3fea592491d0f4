// Exporting the open fiscal year to an exchange file: the header, the record
// writers in the order the file carries them, and the run that puts them
// together. Plain functions over the year's files; the window only asks and
// shows.
#pragma once

#include "exchange/record_layouts.h"

#include "store/store_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace exchange {

// What to export: everything, or only the ticked master data.
struct ExportChoice {
    bool everything = true;
    bool customers = false, suppliers = false, accounts = false;
};

// What the header says besides the choice: the moment of the export, the
// company's name and tax number, and the year's folder as the program holds it.
struct HeaderFacts {
    QDateTime now;
    QString company;
    QString folder;
    QString nif;
};

// One progress item a written line ("CLI: 1 3 Ferretería Peña").
using Progress = std::function<void(const QString &item)>;

// The nine header lines, each ended by CR LF, in Windows-1252.
QByteArray headerBytes(const HeaderFacts &facts, const ExportChoice &choice);

// Where the lines go: a file written through one buffer, in large blocks.
// Every failure to write throws std::filesystem::filesystem_error naming the
// file.
class LineSink {
public:
    explicit LineSink(const std::filesystem::path &file); // creates or truncates
    ~LineSink();
    LineSink(const LineSink &) = delete;
    LineSink &operator=(const LineSink &) = delete;
    void write(const QByteArray &bytes);
    void writeLine(const QByteArray &line); // appends CR LF
    // The next n bytes of the file, to be filled in place before the sink
    // is used again: a line built where it is written.
    char *take(std::size_t n);
    void close(); // writes what is left; throws when the data did not reach the file
private:
    void flush();
    std::filesystem::path m_file;
    int m_fd = -1;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

// The writers, each appending its kind's lines (and calling progress once a
// line). A year's or company's file that a kind needs and that is missing
// (tesorer.mdb, cartera.mdb, fact.mdb, the table Otras) writes nothing; an
// empty table writes nothing, later kinds still come. A value that cannot fit
// throws FieldTooWide (value_text.h); a database failure dao::Error.
void writeKinds(const store::YearContext &ctx, const ExportChoice &choice, LineSink &sink, const Progress &progress);

enum class ExportCheck {
    Go,
    NoTarget, // nothing chosen: nothing to do
    TargetNamedAfterYear, // the name ends with the year and ".dat": 6996
    NothingChosen, // a partial export with no kind ticked: 6891
};
ExportCheck checkExport(const QString &target, const QString &year, const ExportChoice &choice);

// The whole export: header and kinds written under a temporary name beside
// the target, renamed over it once complete, so a failure leaves any older
// file as it was and never a short one. Throws what stopped it.
void exportYear(const store::YearContext &ctx, const std::filesystem::path &target, const HeaderFacts &facts,
    const ExportChoice &choice, const Progress &progress);

} // namespace exchange
