// Two years' registers of clients as clerks keep them: 2008's and 2009's
// name the same parties in the ordinary ways registers differ (a NIF with
// its country code, blanks or dashes, a name without its accents or with a
// trailing blank, a party renamed with the same NIF, two branches sharing
// one NIF, a placeholder NIF on counter sales) and number them apart; and
// the cases a clerk cannot decide (a NIF differing in its letter, a party
// not in the later year, namesakes that write the name alike or apart).
// Each 2008 client owes one receivable of 2008, with its invoice; who it is
// in 2009, as a clerk would say, or why nobody, is in kClerkCases.
#pragma once

#include "store/closes_moved.h"
#include "years/record.h"

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "years/year_parties.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace testsupport {

struct ClerkEntry {
    qint32 number;
    const char *nom;
    const char *nif;
};

// 2008's client, and the 2009 client a clerk names for it (nullopt: nobody, and why).
struct ClerkCase {
    const char *why;
    ClerkEntry before;
    std::optional<qint32> after;
    shell::NobodyWhy nobody = shell::NobodyWhy::None;
};

inline const ClerkCase kClerkCases[] = {
    {"a name without its accents", {1, "JOSE MARIA NUÑEZ", ""}, 2},
    {"a NIF in one year only, the name without its accent", {2, "CAFETERIA LUNA", "B11111111"}, 3},
    {"a name without its accent, punctuation alike", {3, "HNOS. PEREZ S.L.", ""}, 6},
    {"a trailing blank", {4, "COMERCIAL RIVAS ", ""}, 5},
    {"renamed, the NIF with its country code", {5, "DISTRIBUCIONES NORTE", "ESB44444444"}, 4},
    {"a NIF with its country code, a blank and a dash", {6, "TALLERES SUR", "ES B-16161616"}, 8},
    {"a NIF differing in its letter: nobody can tell", {7, "FERRETERÍA SOL", "12345678A"}, std::nullopt,
        shell::NobodyWhy::NifDiffers},
    {"one branch of a shared NIF", {8, "BAR PEPE CENTRO", "B22222222"}, 10},
    {"the other branch", {9, "BAR PEPE PLAYA", "B22222222"}, 7},
    {"a placeholder NIF, not in 2009", {10, "ROSA VIDAL", "00000000T"}, std::nullopt, shell::NobodyWhy::NoNamesake},
    {"counter sales under the placeholder NIF", {11, "VENTAS MOSTRADOR", "00000000T"}, 1},
    {"namesakes without NIF: the one at its number", {12, "JOAN PUIG", ""}, 12},
    {"namesakes without NIF, the one that writes it alike", {13, "MARIA SOLER", ""}, 14},
    {"renamed, the same NIF typed with dots", {14, "Àngels Ribas", "33333333P"}, 13},
    {"namesakes, the one that writes it alike and not the one at its number", {15, "Josep Martí", ""}, 22},
    {"namesakes that write it alike, none at its number", {16, "LUIS GIL", ""}, std::nullopt,
        shell::NobodyWhy::Namesakes},
    {"namesakes once folded, neither writing it alike, its number the other's", {19, "JOSÉ PEÑA", ""}, std::nullopt,
        shell::NobodyWhy::Namesakes},
};

inline const ClerkEntry kClerkRegister2009[] = {
    {1, "VENTAS MOSTRADOR", "00000000T"},
    {2, "José María Núñez", ""},
    {3, "Cafetería Luna", ""},
    {4, "Distribuciones Norte SA", "B44444444"},
    {5, "COMERCIAL RIVAS", ""},
    {6, "HNOS. PÉREZ S.L.", ""},
    {7, "BAR PEPE PLAYA", "B22222222"},
    {8, "TALLERES SUR", "B16161616"},
    {9, "FERRETERÍA SOL", "12345678B"},
    {10, "BAR PEPE CENTRO", "B22222222"},
    {11, "Transportes Roca", "B55555555"},
    {12, "JOAN PUIG", ""},
    {13, "Àngels Ribas Puig", "33.333.333-p"},
    {14, "MARIA SOLER", ""},
    {15, "Josep Marti", ""},
    {18, "JOSE PEÑA", ""},
    {19, "JOSE PENA", ""},
    {20, "Joan Puig", ""},
    {21, "María Soler", ""},
    {22, "JOSEP MARTÍ", ""},
    {23, "Luis Gil", ""},
    {24, "LUIS GIL", ""},
};

// What 2008's client n owes: 100 n + 1 (101, 201...), in euros.
inline text::Currency clerkDebt(qint32 n)
{
    return text::Currency::fromUnits(100 * n + 1);
}
inline QString clerkInvoice(qint32 n)
{
    return QStringLiteral("C-%1/08").arg(n);
}

// Fills yearDir's clients with entries, numbered as given.
template <std::size_t N> void writeClerkRegister(const std::filesystem::path &yearDir, const ClerkEntry (&entries)[N])
{
    const WrittenByHand byHand;
    dao::Database gest = dao::Database::open(yearDir / "gest.mdb");
    dao::Transaction t(gest);
    gest.execute(QStringLiteral("DELETE FROM Clients"));
    for (const ClerkEntry &e : entries)
        gest.execute(QStringLiteral("INSERT INTO Clients (client, nom, NIF) VALUES (?, ?, ?)"),
            {e.number, QString::fromUtf8(e.nom), QString::fromUtf8(e.nif)});
    // A register typed anew: nothing of the year before is carried into it
    // yet, and its first carry takes its openings as they stand; nor is any
    // party of it known as one of the year before's.
    t.commit();
    testsupport::followsNothingByHand(yearDir.parent_path(), QString::fromStdString(yearDir.filename().string()));
}

// 2008 (the company's built year, treasury on) with its register and each
// client's receivable; then 2009 made from it and opened, its register as
// 2009 keeps it. Returns 2009's context.
inline store::YearContext buildClerkYears(TestCompany &company)
{
    const std::filesystem::path y2008 = company.yearDir();
    ClerkEntry before[std::size(kClerkCases)];
    for (std::size_t i = 0; i < std::size(kClerkCases); ++i)
        before[i] = kClerkCases[i].before;
    writeClerkRegister(y2008, before);
    for (const ClerkCase &c : kClerkCases) {
        const qint32 n = c.before.number;
        IssuedInvoice inv;
        inv.data = text::Date(2008, 3, n);
        inv.Client = n;
        inv.TOTAL = clerkDebt(n);
        inv.Descripcio = clerkInvoice(n);
        PortfolioRow row;
        row.data = inv.data;
        row.cliente = n;
        row.Factura = inv.Descripcio;
        row.Total = clerkDebt(n);
        row.FrasOut = addIssuedInvoice(y2008, inv);
        addPortfolioRow(y2008, row);
    }
    const store::YearContext ctx = company.openAnotherYear(QStringLiteral("2009"));
    writeClerkRegister(ctx.yearDir, kClerkRegister2009);
    return ctx;
}

} // namespace testsupport
