// What the books tests share: amounts written as the user types them, each
// side of the journal read back row by row, a SQL statement run on a year
// file.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/value.h"
#include "platform/text/currency.h"
#include "tests/support/test_rows.h"

#include <QString>

#include <filesystem>
#include <ostream>
#include <vector>

namespace bookstest {

// Gives the books tests their shared input and readback. Amounts go in as user-style text, and
// rows come out of the Diari table of a year folder's LLibre.mdb, split by the Debe_Haber column
// into JournalRow and ReceivedRow. Both readers sort by Apunt, so a test can compare whole vectors
// by position. Each reader, and execute, opens its own database for the length of the call, so a
// readback sees what is in the file at that moment. The stream operators turn a row into one
// labelled line for messages.
inline text::Currency eur(const char *amount)
{
    return text::Currency::parse(QString::fromLatin1(amount));
}

// One issued journal row, the fields the books read.
struct JournalRow {
    qint64 Ordre, OrdreGRAL, Apunt, OrdreIVAr, num_fra;
    QString descripcio, nif;
    // This order is also the order of the select list in journalRows, which fills the struct by
    // position. Most of these fields share one type, so swapping two here would still compile and
    // put amounts under the wrong names.
    text::Currency Debe, BaseIVA, TipusIVA, IVA, TipusREC, REC, BaseRET, TipusRET, RET, TOTAL;
    // Defaulted, so it compares every field; a field added to the struct takes part in every row
    // comparison at once.
    friend bool operator==(const JournalRow &, const JournalRow &) = default;
};

inline std::vector<JournalRow> journalRows(
    const std::filesystem::path &yearDir, const QString &side = QStringLiteral("D"))
{
    dao::Database db = dao::Database::open(yearDir / "LLibre.mdb");
    dao::Statement rs = db.prepare(QStringLiteral(
        "select Ordre, OrdreGRAL, Apunt, OrdreIVAr, num_fra, descripcio, nif, Debe, BaseIVA, TipusIVA, IVA, TipusREC, "
        "REC, BaseRET, TipusRET, RET, TOTAL from Diari where Debe_Haber = ? order by Apunt"));
    // Parameters count from 1 while result columns count from 0: the side is parameter 1, and
    // Ordre is column 0.
    rs.bind(1, side);
    std::vector<JournalRow> out;
    while (rs.next()) {
        // Reads from the row rs stands on, so it is built and used inside the loop. Amounts start
        // at column 7, Debe, and end at column 16, TOTAL.
        const auto c = [&](int i) { return rs.column(i).toCurrency(); };
        out.push_back({rs.column(0).toLong(), rs.column(1).toLong(), rs.column(2).toLong(), rs.column(3).toLong(),
            rs.column(4).toLong(), rs.column(5).toString(), rs.column(6).toString(), c(7), c(8), c(9), c(10), c(11),
            c(12), c(13), c(14), c(15), c(16)});
    }
    return out;
}

// One received journal row, the fields the books read.
struct ReceivedRow {
    qint64 Ordre, OrdreGRAL, Apunt, OrdreIVAs;
    QString nif;
    text::Currency Haber, TOTAL, BaseRET, TipusRET, RET, COMPRES, SERVEIS, TRIBUTS, PERSONAL, AMORTITZACIONS,
        INVERSIONS, BaseIVA, TipusIVA, IVA;
    friend bool operator==(const ReceivedRow &, const ReceivedRow &) = default;
};

// Works like journalRows, but the side is fixed to 'H' in the statement and there is nothing to
// bind.
inline std::vector<ReceivedRow> receivedRows(const std::filesystem::path &yearDir)
{
    dao::Database db = dao::Database::open(yearDir / "LLibre.mdb");
    dao::Statement rs = db.prepare(QStringLiteral(
        "select Ordre, OrdreGRAL, Apunt, OrdreIVAs, nif, Haber, TOTAL, BaseRET, TipusRET, RET, COMPRES, SERVEIS, "
        "TRIBUTS, PERSONAL, AMORTITZACIONS, INVERSIONS, BaseIVA, TipusIVA, IVA from Diari where Debe_Haber = 'H' "
        "order by Apunt"));
    std::vector<ReceivedRow> out;
    while (rs.next()) {
        const auto c = [&](int i) { return rs.column(i).toCurrency(); };
        // Filled by position: four whole numbers, the nif at column 4, then fourteen amounts from
        // Haber at 5 to IVA at 18. A new column needs the select list, these indexes and the
        // struct changed together.
        out.push_back({rs.column(0).toLong(), rs.column(1).toLong(), rs.column(2).toLong(), rs.column(3).toLong(),
            rs.column(4).toString(), c(5), c(6), c(7), c(8), c(9), c(10), c(11), c(12), c(13), c(14), c(15), c(16),
            c(17), c(18)});
    }
    return out;
}

// Takes the full path of one data file, not the year folder the readers take, so it can reach any
// of the year's databases.
inline void execute(const std::filesystem::path &file, const QString &sql, const dao::Params &params = {})
{
    dao::Database db = dao::Database::open(file);
    testsupport::writeByHand(db, sql, params);
}

} // namespace bookstest

inline std::ostream &operator<<(std::ostream &os, const bookstest::ReceivedRow &r)
{
    const auto a = [](const text::Currency &c) { return c.toPlainString().toStdString(); };
    // RET, groups and VAT are slash-joined runs: base/rate/amount for RET and VAT, and the six
    // expense columns from COMPRES to INVERSIONS for groups.
    return os << "{Apunt " << r.Apunt << " Ordre " << r.Ordre << " GRAL " << r.OrdreGRAL << " IVAs " << r.OrdreIVAs
              << " nif '" << r.nif.toStdString() << "' Haber " << a(r.Haber) << " TOTAL " << a(r.TOTAL) << " RET "
              << a(r.BaseRET) << "/" << a(r.TipusRET) << "/" << a(r.RET) << " groups " << a(r.COMPRES) << "/"
              << a(r.SERVEIS) << "/" << a(r.TRIBUTS) << "/" << a(r.PERSONAL) << "/" << a(r.AMORTITZACIONS) << "/"
              << a(r.INVERSIONS) << " VAT " << a(r.BaseIVA) << "/" << a(r.TipusIVA) << "/" << a(r.IVA) << "}";
}

inline std::ostream &operator<<(std::ostream &os, const bookstest::JournalRow &r)
{
    return os << "{Apunt " << r.Apunt << " Ordre " << r.Ordre << " GRAL " << r.OrdreGRAL << " IVAr " << r.OrdreIVAr
              << " num " << r.num_fra << " '" << r.descripcio.toStdString() << "' nif '" << r.nif.toStdString()
              << "' Debe " << r.Debe.toPlainString().toStdString() << " Base "
              << r.BaseIVA.toPlainString().toStdString() << " Tipus " << r.TipusIVA.toPlainString().toStdString()
              << " IVA " << r.IVA.toPlainString().toStdString() << " TREC " << r.TipusREC.toPlainString().toStdString()
              << " REC " << r.REC.toPlainString().toStdString() << " BRET " << r.BaseRET.toPlainString().toStdString()
              << " TRET " << r.TipusRET.toPlainString().toStdString() << " RET " << r.RET.toPlainString().toStdString()
              << " TOTAL " << r.TOTAL.toPlainString().toStdString() << "}";
}
