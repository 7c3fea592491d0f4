// A party new to a year that already has later years: typed with its
// opening, invoiced with the treasury on, or brought by a partial import, in
// 2001 (pesetas) or 2002 (euros), two and three years deep. Each later year
// takes it into its register at what the year before closes it, once; late
// work for it reaches them all; brought into a later year by the clerk too,
// it counts that close once; a namesake nobody can tell apart stays told. A
// party a later year already keeps, under whatever name its clerk gives her
// there, is never taken in again: late work reaches her, or is told.
#include "tests/app/years_carried.h"

#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/record_layouts.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "shell/common/amounts.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/module_settings_company.h"
#include "years/carry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace yearscarried;
using registers::PartyKind;

class PartiesNewToAYearTest : public LateWorkTest {
protected:
    static PartyKind kindOf(bool clients) { return clients ? PartyKind::Customer : PartyKind::Supplier; }

    // The year's register by name, with what each name opens at (a partial
    // import adds again, without a balance, a party the year has).
    std::map<QString, Currency> openingsByName(const QString &year, bool clients) const
    {
        std::map<QString, Currency> out;
        for (const auto &[number, row] : registerOf(year, clients))
            out[row.nom] += row.saldo;
        return out;
    }
    qint64 timesIn(const QString &year, bool clients, const QString &name) const
    {
        const std::map<qint64, RegisterRow> rows = registerOf(year, clients);
        return std::count_if(rows.begin(), rows.end(), [&](const auto &r) { return r.second.nom == name; });
    }
    std::map<qint64, QString> namesOf(const QString &year, bool clients) const
    {
        std::map<qint64, QString> out;
        for (const auto &[number, row] : registerOf(year, clients))
            out[number] = row.nom;
        return out;
    }

    static std::string told(const std::map<QString, Currency> &amounts)
    {
        QStringList out;
        for (const auto &[name, amount] : amounts)
            out << name + u'=' + shell::formatAmount(amount, false);
        return out.join(QStringLiteral("; ")).toStdString();
    }

    // Every year after `from` opens each client (supplier), in its register
    // and its ledger, at what the year before's ledger closes the party of
    // that name, converted once; none missing, none more.
    void expectEveryYearAfter(const char *step, const QString &from, bool clients) const
    {
        SCOPED_TRACE(step);
        for (int y = from.toInt() + 1; y <= lastYear().toInt(); ++y) {
            const QString year = QString::number(y), before = QString::number(y - 1);
            SCOPED_TRACE(year.toStdString());
            shell::YearCurrencies currencies(ctx(year));
            {
                const Ledger opened = ledger(year, clients);
                const std::map<qint64, QString> names = namesOf(year, clients);
                std::map<QString, Currency> ledgerOpens;
                for (const auto &[party, amount] : opened.opening)
                    if (amount != Currency())
                        ledgerOpens[names.at(party)] = amount;
                std::map<QString, Currency> registerOpens;
                for (const auto &[name, amount] : openingsByName(year, clients))
                    if (amount != Currency())
                        registerOpens[name] = amount;
                const std::map<qint64, QString> namesBefore = namesOf(before, clients);
                std::map<QString, Currency> closed;
                for (const auto &[party, close] : ledger(before, clients).close)
                    if (close != Currency())
                        closed[namesBefore.at(party)] = currencies.shown(close, before);
                EXPECT_EQ(told(registerOpens), told(closed)) << (clients ? "clients" : "suppliers");
                EXPECT_EQ(told(ledgerOpens), told(registerOpens)) << (clients ? "clients" : "suppliers");
            }
        }
    }

    // Each later year opens the party named at amount (in euros).
    void expectOpensAt(const QString &name, bool clients, const Currency &amount, const QString &from) const
    {
        for (int y = from.toInt() + 1; y <= lastYear().toInt(); ++y) {
            const std::map<QString, Currency> register_ = openingsByName(QString::number(y), clients);
            const auto it = register_.find(name);
            ASSERT_NE(it, register_.end()) << name.toStdString() << " missing in " << y;
            EXPECT_EQ(
                shell::formatAmount(it->second, false).toStdString(), shell::formatAmount(amount, false).toStdString())
                << name.toStdString() << " in " << y;
        }
    }

    // The file a partial export of year's customers (suppliers) writes, as
    // another installation would have written it.
    fs::path exportParties(const QString &year, bool clients) const
    {
        const fs::path file = testCompany.root() / (clients ? "clientes.dat" : "proveedores.dat");
        exchange::ExportChoice out;
        out.everything = false;
        out.customers = clients;
        out.suppliers = !clients;
        exchange::exportYear(ctx(year), file,
            {QDateTime::currentDateTime(), QStringLiteral("Ferretería Peña"), QStringLiteral("C:\\Velmora\\") + year,
                QStringLiteral("12345678Z")},
            out, {});
        return file;
    }
    // Adds to file a party's record with balance (in the file's units).
    static void appendParty(const fs::path &file, bool clients, const QString &nom, const QString &nif,
        const QByteArray &balance, const QByteArray &number)
    {
        QByteArray line = clients ? "5CLI" : "5PRO";
        for (const exchange::Column &c :
            exchange::layout(clients ? exchange::Kind::Customers : exchange::Kind::Suppliers).columns) {
            const QLatin1StringView field(c.field);
            const QByteArray text = field == QLatin1String("nom")               ? text::toCp1252(nom)
                : field == QLatin1String("saldo")                               ? balance
                : field == QLatin1String("Retencio")                            ? QByteArray("Falso")
                : field == QLatin1String("RE")                                  ? QByteArray("0")
                : field.compare(QLatin1String("nif"), Qt::CaseInsensitive) == 0 ? text::toCp1252(nif)
                : field == QLatin1String(clients ? "client" : "proveidor")      ? number
                                                                                : QByteArray();
            line += text.leftJustified(c.width, ' ');
        }
        QFile f(QString::fromStdString(file.string()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line + "\r\n");
    }
    exchange::ImportOutcome importParties(const QString &year, bool clients, const fs::path &file) const
    {
        exchange::ImportChoice in;
        in.customers = clients;
        in.suppliers = !clients;
        const exchange::ImportPlan plan = exchange::checkFile(ctx(year), file, in);
        EXPECT_TRUE(plan.clean()) << exchange::faultsMessage(plan.faults).toStdString();
        return exchange::writePlan(ctx(year), plan, {});
    }
};

// How a party reaches a year that already has later years.
enum class Road { Typed, Invoiced, Imported };

TEST_P(PartiesNewToAYearTest, APartyNewToAYearReachesEveryLaterYearOnceAndLateWorkFollowsIt)
{
    // Its year's own sums: 2001's in pesetas, 2002's in euros.
    const struct {
        const char *name;
        Road road;
        const char *year;
        qint64 amount; // in the year's units
        qint64 openingCents; // what every later year opens it at, in euro cents
    } cases[] = {
        {"Núria Solé i Fills", Road::Typed, "2001", 10000, 6010},
        {"Ramón García Peña", Road::Invoiced, "2001", 20000, 12020},
        {"Talleres Sàbat", Road::Imported, "2001", 2500, 1503},
        {"Öliva Ibáñez", Road::Typed, "2002", 25050, 2505000},
        {"Cal Mañé", Road::Invoiced, "2002", 726, 72600},
    };
    for (const bool clients : {true, false}) {
        SCOPED_TRACE(clients ? "customers" : "suppliers");
        for (const auto &c : cases) {
            const QString name = QString::fromUtf8(c.name) + (clients ? QString() : QStringLiteral(" SL"));
            const QString year = QString::fromLatin1(c.year);
            SCOPED_TRACE(name.toStdString());
            const Currency amount = units(c.amount);
            const QString nif = QStringLiteral("B-%1").arg(c.amount * 7 + (clients ? 1 : 2), 8, 10, QLatin1Char('0'));
            qint32 number = 0;
            switch (c.road) {
            case Road::Typed:
                number = party(year, kindOf(clients), name, nif, clients ? amount : -amount);
                break;
            case Road::Invoiced:
                number = party(year, kindOf(clients), name, nif);
                if (clients)
                    sale(year, number, name, amount);
                else
                    purchase(year, number, amount);
                break;
            case Road::Imported: {
                const fs::path file = exportParties(year, clients);
                appendParty(file, clients, name, nif, QByteArray::number(clients ? c.amount : -c.amount), "91");
                const exchange::ImportOutcome outcome = importParties(year, clients, file);
                EXPECT_TRUE(outcome.balancesCarried.empty());
                number = static_cast<qint32>(count(yearDir(year) / "gest.mdb",
                    QStringLiteral("SELECT %1 FROM %2 WHERE nom = ?")
                        .arg(QLatin1String(clients ? "client" : "proveidor"),
                            QLatin1String(clients ? "Clients" : "Proveidors")),
                    {name}));
                break;
            }
            }
            ASSERT_NE(number, 0);
            const Currency opens = Currency::fromRaw((clients ? 1 : -1) * c.openingCents * 100);
            // The first read of later openings takes the party in, and tells it.
            const QStringList told = shell::carryClosesUpTo(companyDir(), lastYear());
            EXPECT_TRUE(told.join(u'\n').contains(name)) << told.join(u'\n').toStdString();
            expectOpensAt(name, clients, opens, year);
            for (int y = year.toInt() + 1; y <= lastYear().toInt(); ++y)
                EXPECT_EQ(timesIn(QString::number(y), clients, name), 1) << y;
            expectEveryYearAfter("the party added", year, clients);
            EXPECT_EQ(shell::carryClosesUpTo(companyDir(), lastYear()), QStringList {});
            expectOpensAt(name, clients, opens, year);

            // Late work for it in its year, then a read of later openings.
            if (clients) {
                sale(year, number, name, units(year == y2001 ? 16639 : 100));
            } else {
                purchase(year, number, units(year == y2001 ? 16639 : 100));
            }
            shell::carryClosesUpTo(companyDir(), lastYear());
            expectOpensAt(name, clients, clients ? opens + units(100) : opens - units(100), year);
            expectEveryYearAfter("late work for it", year, clients);
        }
    }
}

// The clerk brings a party of a year into the year after it the ways a
// clerk would: the year before's close is counted once, whatever the file
// or the clerk says it opens at. A party the year before closes at nothing
// is brought at nothing; one the years after lack reaches them too. From
// 2001 in pesetas into 2002 read in Catalan, and from 2002 into 2003.
TEST_P(PartiesNewToAYearTest, BroughtIntoALaterYearByTheClerkItCountsTheCloseOnce)
{
    const struct {
        const char *from, *into, *language;
        qint64 calUnits, nuriaUnits, nuriaCents;
    } cases[] = {{"2001", "2002", "cat", 120000, 205000, 0}, {"2002", "2003", "esp", 726, 1234, 56}};
    for (const auto &c : cases) {
        const QString from = QString::fromLatin1(c.from), into = QString::fromLatin1(c.into);
        SCOPED_TRACE(c.into);
        const bool catalan = qstrcmp(c.language, "cat") == 0;
        strings::interfaceSettings() = {QString::fromLatin1(c.language), catalan ? 10000 : 20000};
        shell::YearCurrencies currencies(ctx(into));
        for (const bool clients : {true, false}) {
            SCOPED_TRACE(clients ? "customers" : "suppliers");
            const int sign = clients ? 1 : -1;
            const QString suffix = QStringLiteral(" %1%2").arg(from, clients ? QString() : QStringLiteral(" SL"));
            // Ordinary road: new in `from` with a December invoice the
            // treasury follows, typed into `into` with no opening before any read.
            const QString cal = QStringLiteral("Cal Mañé") + suffix;
            const QString calNif = QStringLiteral("B-7260%1%2").arg(from).arg(clients ? 1 : 2);
            const qint32 calFrom = party(from, kindOf(clients), cal, calNif);
            if (clients)
                sale(from, calFrom, cal, units(c.calUnits));
            else
                purchase(from, calFrom, units(c.calUnits));
            party(into, kindOf(clients), cal, calNif);
            // A partial import of the year's parties into the year after
            // before any read: the file's balances (the year's openings)
            // are no opening of the year after.
            const QString nuria = QStringLiteral("Núria Solé") + suffix;
            const QString marta = QStringLiteral("Marta Vilà") + suffix;
            const Currency nuriaOpens = units(sign * c.nuriaUnits) + cents(sign * c.nuriaCents);
            party(
                from, kindOf(clients), nuria, QStringLiteral("ES4612%1%2K").arg(from).arg(clients ? 1 : 2), nuriaOpens);
            const fs::path file = exportParties(from, clients);
            const QString martaNif = QStringLiteral("4711%1%2-L").arg(from).arg(clients ? 1 : 2);
            party(from, kindOf(clients), marta, martaNif);
            // Marta, whom the year closes at nothing, with a balance the file gives her.
            appendParty(file, clients, marta, martaNif, sign > 0 ? "1000" : "-1000", "95");
            const exchange::ImportOutcome outcome = importParties(into, clients, file);
            // The year before's Núria and Marta, whom the year lacks, come
            // without the file's balance: what they open at is what that
            // year closes them at, which the carry brings. The closing box
            // says so in the interface language.
            const exchange::Kind kind = clients ? exchange::Kind::Customers : exchange::Kind::Suppliers;
            EXPECT_EQ(outcome.balancesCarried.at(kind), (QStringList {nuria, marta}));
            EXPECT_EQ(outcome.yearBefore, from);
            const QString box = exchange::closingMessage(outcome, 0);
            EXPECT_TRUE(box.contains(strings::str({clients ? 1676 : 1678, clients ? 1677 : 1679}, 2)
                                         .arg(2)
                                         .arg(nuria + QStringLiteral(", ") + marta, from)))
                << box.toStdString();
            EXPECT_TRUE(box.contains(catalan ? QStringLiteral("s'han afegit sense saldo inicial")
                                             : QStringLiteral("se han añadido sin saldo inicial")))
                << box.toStdString();
            const auto left = outcome.balancesLeft.find(kind);
            EXPECT_TRUE(left == outcome.balancesLeft.end() || !left->second.contains(nuria));

            // A read of later openings reaches the years after.
            shell::carryClosesUpTo(companyDir(), lastYear());
            expectOpensAt(nuria, clients, currencies.shown(nuriaOpens, from), from);
            expectOpensAt(cal, clients, currencies.shown(units(sign * c.calUnits), from), from);
            // Marta, whom neither year closes at anything, is only there.
            EXPECT_EQ(openingsByName(into, clients).at(marta), Currency());
            for (int y = into.toInt() + 1; y <= lastYear().toInt(); ++y)
                EXPECT_EQ(timesIn(QString::number(y), clients, marta), 0) << y;
            expectEveryYearAfter("brought into the year after", from, clients);
        }
    }
}

// A party new to 2001 with a close no read has carried yet, brought by a
// partial import into 2003 with a balance: the run first carries into 2002,
// the year before it, which so has her, and leaves the file's balance out.
// Every later year counts her close once.
TEST_P(PartiesNewToAYearTest, AnImportTwoYearsOnCountsACloseNotCarriedYetOnce)
{
    const QString into = QStringLiteral("2003");
    for (const bool clients : {true, false}) {
        SCOPED_TRACE(clients ? "customers" : "suppliers");
        const QString name = QStringLiteral("Pilar Ibáñez Roig") + (clients ? QString() : QStringLiteral(" SL"));
        const QString nif = QStringLiteral("4799100%1-Z").arg(clients ? 1 : 2);
        // The file written from 2002 before she was added to 2001.
        const fs::path file = exportParties(QStringLiteral("2002"), clients);
        const qint32 number = party(y2001, kindOf(clients), name, nif);
        if (clients)
            sale(y2001, number, name, units(16639));
        else
            purchase(y2001, number, units(16639));
        appendParty(file, clients, name, nif, clients ? "500" : "-500", "77");
        const exchange::ImportOutcome outcome = importParties(into, clients, file);
        const exchange::Kind kind = clients ? exchange::Kind::Customers : exchange::Kind::Suppliers;
        EXPECT_EQ(outcome.balancesCarried.at(kind), QStringList {name});
        EXPECT_EQ(timesIn(QStringLiteral("2002"), clients, name), 1);

        shell::carryClosesUpTo(companyDir(), lastYear());
        shell::YearCurrencies currencies(ctx(into));
        expectOpensAt(name, clients, currencies.shown(clients ? units(16639) : -units(16639), y2001), y2001);
        for (int y = 2002; y <= lastYear().toInt(); ++y)
            EXPECT_EQ(timesIn(QString::number(y), clients, name), 1) << y;
        expectEveryYearAfter("imported two years on", y2001, clients);
    }
}

// Namesakes: 2002 has two clients named Joan Puig, neither with a NIF, and
// 2003 none; 2004 has two named Marta Vila when 2003 gets a third. Nobody
// can tell which of the namesakes a later year would take: they stay told
// by name, nothing doubled. The clerk types Joan Puig into 2003: the window
// names what 2002 closes the name at, and the opening typed is all 2003
// opens him at, late work in 2002 moving it on.
TEST_P(PartiesNewToAYearTest, ANamesakeNobodyCanTellApartStaysToldAndIsCountedOnce)
{
    const QString y2003 = QStringLiteral("2003"), y2004 = QStringLiteral("2004");
    if (lastYear() < y2004)
        makeYear(y2004);
    const QString joan = QStringLiteral("Joan Puig");
    const qint32 j1 = party(y2002, PartyKind::Customer, joan, QString(), units(100));
    const QString joan2 = QStringLiteral("Joan Puig.");
    const qint32 j2 = party(y2002, PartyKind::Customer, joan2, QString(), units(200));
    ASSERT_NE(j1, j2);
    const QString marta = QStringLiteral("Marta Vila");
    // Numbered apart from 2003's Marta, whose number tells nothing then.
    party(y2004, PartyKind::Customer, QStringLiteral("Pere Roca"), QString());
    party(y2004, PartyKind::Customer, QStringLiteral("Pau Roca"), QString());
    party(y2004, PartyKind::Customer, marta, QString());
    party(y2004, PartyKind::Customer, QStringLiteral("Marta  Vila"), QString());
    party(y2003, PartyKind::Customer, marta, QString(), units(50));

    const QString told = shell::carryClosesUpTo(companyDir(), y2004).join(u'\n');
    for (const qint32 j : {j1, j2})
        EXPECT_TRUE(told.contains(
            strings::str(shell::ClientCloseOfNobody)
                .arg(y2002,
                    (j == j1 ? joan : joan2) + QStringLiteral(" (")
                        + shell::partyOfYearText(shell::PartyKind::Client, j, y2002) + u')',
                    QStringLiteral("%1,00").arg(j == j1 ? 100 : 200),
                    shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::NamesakesBefore, y2003), y2003)))
            << told.toStdString();
    EXPECT_TRUE(told.contains(shell::nobodyWhyText(shell::PartyKind::Client, shell::NobodyWhy::Namesakes, y2004)))
        << told.toStdString();
    EXPECT_EQ(openingsByName(y2003, true).count(joan), 0u);
    const std::map<QString, Currency> in2004 = openingsByName(y2004, true);
    EXPECT_EQ(in2004.at(marta), Currency());
    EXPECT_EQ(in2004.at(QStringLiteral("Marta  Vila")), Currency());

    // The window's road: what 2002 closes the name at, as the carry left it.
    const std::optional<registers::OpeningCarried> shown
        = registers::openingCarriedFor(ctx(y2003), PartyKind::Customer, joan, QString());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->amount, units(300));
    // Late work meanwhile: the close shown is no longer what 2002 closes.
    sale(y2002, j1, joan, units(40));
    shell::carryClosesUpTo(companyDir(), y2003);
    registers::PartyRecord r;
    r.nom = joan;
    r.saldo = units(300);
    r.carried = shown;
    const registers::SaveResult refused = registers::saveParty(ctx(y2003), PartyKind::Customer, r, true);
    EXPECT_EQ(refused.status, registers::SaveResult::Refused);
    EXPECT_EQ(refused.message, registers::carriedMovedMessage(PartyKind::Customer));
    EXPECT_EQ(openingsByName(y2003, true).count(joan), 0u);
    // Shown again, the clerk types 250, all 2003 opens him at.
    r.carried = registers::openingCarriedFor(ctx(y2003), PartyKind::Customer, joan, QString());
    ASSERT_TRUE(r.carried);
    EXPECT_EQ(r.carried->amount, units(340));
    r.saldo = units(250);
    ASSERT_EQ(registers::saveParty(ctx(y2003), PartyKind::Customer, r, true).status, registers::SaveResult::Saved);
    shell::carryClosesUpTo(companyDir(), y2004);
    EXPECT_EQ(openingsByName(y2003, true).at(joan), units(250));
    EXPECT_EQ(openingsByName(y2004, true).at(joan), units(250));
    sale(y2002, j2, joan2, units(10));
    shell::carryClosesUpTo(companyDir(), y2004);
    EXPECT_EQ(openingsByName(y2003, true).at(joan), units(260));
    EXPECT_EQ(openingsByName(y2004, true).at(joan), units(260));
}

// A party new to 2001, reached by the opening of the last year, then by the
// creation of the year after it: every year has it at 2001's close.
TEST_P(PartiesNewToAYearTest, AnOpeningOrACreationReachesTheLaterYearsToo)
{
    const QString nuria = QStringLiteral("Núria Solé");
    party(y2001, PartyKind::Customer, nuria, QStringLiteral("46123456K"), units(10000));
    const shell::OpenedYear opened = shell::openFiscalYear(lastYear(), 1);
    ASSERT_EQ(opened.outcome, shell::YearOpening::Opened);
    EXPECT_TRUE(opened.carried.join(u'\n').contains(nuria)) << opened.carried.join(u'\n').toStdString();
    expectOpensAt(nuria, true, cents(6010), y2001);

    const QString next = QString::number(lastYear().toInt() + 1);
    party(y2001, PartyKind::Customer, QStringLiteral("Pau Casals"), QString(), units(5000));
    makeYear(next);
    for (int y = 2002; y <= next.toInt(); ++y) {
        const std::map<QString, Currency> opens = openingsByName(QString::number(y), true);
        EXPECT_EQ(opens.at(nuria), cents(6010)) << y;
        EXPECT_EQ(opens.at(QStringLiteral("Pau Casals")), cents(3005)) << y;
    }
}

// A party taken into 2002 and the later years (the box told it: one
// client in Spanish, two suppliers in Catalan) that the clerk renames in
// 2002: late work in 2001 reaches her there under her new name, at the
// whole 90,15 (15.000 pesetas), as it reaches the later years' copies, and
// no year takes her in again.
TEST_P(PartiesNewToAYearTest, APartyTakenInAndRenamedThereKeepsWhatLateWorkCarries)
{
    for (const bool clients : {true, false}) {
        SCOPED_TRACE(clients ? "customers" : "suppliers");
        strings::interfaceSettings()
            = {clients ? QStringLiteral("esp") : QStringLiteral("cat"), clients ? 20000 : 10000};
        const int sign = clients ? 1 : -1;
        const QStringList names = clients
            ? QStringList {QStringLiteral("Bar Manolo")}
            : QStringList {QStringLiteral("Bar Manolo SL"), QStringLiteral("Forns Vilà SL")};
        std::vector<qint32> numbers;
        for (const QString &name : names) {
            numbers.push_back(party(y2001, kindOf(clients), name, QString()));
            if (clients)
                sale(y2001, numbers.back(), name, units(10000));
            else
                purchase(y2001, numbers.back(), units(10000));
        }
        const QString told = shell::carryClosesUpTo(companyDir(), lastYear()).join(u'\n');
        const qint64 taken = names.size();
        EXPECT_TRUE(told.contains(
            strings::str({clients ? 1669 : 1672, clients ? 1670 : 1671}, taken).arg(y2002, y2001).arg(taken)))
            << told.toStdString();
        for (const QString &name : names)
            expectOpensAt(name, clients, cents(sign * 6010), y2001);

        const QString renamed = names.front() + QStringLiteral(" e Hijos");
        const qint32 in2002 = static_cast<qint32>(count(yearDir(y2002) / "gest.mdb",
            QStringLiteral("SELECT %1 FROM %2 WHERE nom = ?")
                .arg(
                    QLatin1String(clients ? "client" : "proveidor"), QLatin1String(clients ? "Clients" : "Proveidors")),
            {names.front()}));
        ASSERT_NE(in2002, 0);
        rename(y2002, kindOf(clients), in2002, renamed, QString());
        std::map<int, std::size_t> rows;
        for (int y = 2002; y <= lastYear().toInt(); ++y)
            rows[y] = registerOf(QString::number(y), clients).size();
        if (clients)
            sale(y2001, numbers.front(), names.front(), units(5000));
        else
            purchase(y2001, numbers.front(), units(5000));
        EXPECT_FALSE(shell::carryClosesUpTo(companyDir(), lastYear()).join(u'\n').contains(names.front()));

        const std::map<QString, Currency> in2002Now = openingsByName(y2002, clients);
        EXPECT_EQ(in2002Now.at(renamed), cents(sign * 9015));
        EXPECT_EQ(in2002Now.count(names.front()), 0u);
        for (int y = 2003; y <= lastYear().toInt(); ++y)
            EXPECT_EQ(openingsByName(QString::number(y), clients).at(names.front()), cents(sign * 9015)) << y;
        for (const QString &name : names.mid(1))
            expectOpensAt(name, clients, cents(sign * 6010), y2001);
        for (int y = 2002; y <= lastYear().toInt(); ++y)
            EXPECT_EQ(registerOf(QString::number(y), clients).size(), rows[y]) << y;
        // What the ledger opens each party at is what its register does.
        for (int y = 2002; y <= lastYear().toInt(); ++y)
            EXPECT_EQ(ledger(QString::number(y), clients).opening, openings(QString::number(y), clients)) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Years, PartiesNewToAYearTest, ::testing::Values(3, 4),
    [](const ::testing::TestParamInfo<int> &years) { return "Of" + std::to_string(years.param) + "Years"; });

// Registers as clerks keep them: each party below is 2001's, kept by 2002
// and 2003 from their creation on, and written there otherwise. Late work in
// 2001, and a collection (a payment) in 2002 of a 2001 invoice, reach the
// clerk's own party in every later year, in the register and the ledger, to
// the cent of the clerk's own sums; a party whose NIF the clerk corrected
// in 2002 too, as 2002's record says she is the same. Nothing is told, and
// no year takes any of them in again.
class ClerkKeptRegistersTest : public YearsCarriedTest {
protected:
    static PartyKind kindOf(bool clients) { return clients ? PartyKind::Customer : PartyKind::Supplier; }
};

TEST_F(ClerkKeptRegistersTest, LateWorkReachesTheClerksOwnPartyOrIsToldAndNothingIsCopied)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002"), y2003 = QStringLiteral("2003");
    const struct {
        const char *why;
        bool clients;
        const char *nom, *nif; // as 2001 keeps her
        const char *nom2002, *nif2002; // as the clerk writes her from 2002 on
        const char *nom2003; // where 2003's clerk writes her otherwise again
        bool settledIn2002; // the late invoice collected (paid) in 2002
    } cases[] = {
        {"a legal form written otherwise", true, "TALLERES SUR SL", "", "TALLERES SUR SLU", "", nullptr, false},
        {"S.L. spelled out, a NIF in 2001 alone", false, "Construcciones Ebro S.L.", "B50123456",
            "Construcciones Ebro Sociedad Limitada", "", nullptr, false},
        {"an abbreviation", true, "Compañía Naviera del Sur", "", "Cía. Naviera del Sur", "", nullptr, false},
        {"a blank, a NIF in 2002 alone", false, "L' ESPLAI", "", "L'ESPLAI", "G08123456", nullptr, true},
        {"renamed, neither year with a NIF", true, "Bar Manolo", "", "Bar Manolo e Hijos", "", nullptr, true},
        {"a chain of renames over three years", false, "Cal Pep", "", "Cal Pep SL", "", "Cal Pep i Fills SL", false},
        {"her NIF corrected in 2002", true, "Ferretería Sol", "12345678A", "Ferretería Sol", "12345678Z", nullptr,
            false},
    };
    Clerk clerk;
    std::vector<qint32> numbers;
    // 2001, in pesetas: each owes (is owed) what she opened at and one
    // invoice; what is told is whole euros (166.386 pesetas a thousand).
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const int sign = c.clients ? 1 : -1;
        const Currency opened = units(sign * (1000 * static_cast<qint64>(i) + 500));
        const Currency owed = units(20000 + static_cast<qint64>(i));
        numbers.push_back(party(y2001, kindOf(c.clients), QString::fromUtf8(c.nom), QString::fromUtf8(c.nif), opened));
        clerk.add(y2001, c.clients, numbers.back(), opened + (c.clients ? owed : -owed));
        if (c.clients)
            sale(y2001, numbers.back(), QString::fromUtf8(c.nom), owed);
        else
            purchase(y2001, numbers.back(), owed);
    }
    makeYear(y2002);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rename(y2002, kindOf(cases[i].clients), numbers[i], QString::fromUtf8(cases[i].nom2002),
            QString::fromUtf8(cases[i].nif2002));
    makeYear(y2003);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].nom2003)
            rename(y2003, kindOf(cases[i].clients), numbers[i], QString::fromUtf8(cases[i].nom2003),
                QString::fromUtf8(cases[i].nif2002));
    std::map<std::pair<QString, bool>, std::size_t> rows;
    for (const QString &year : {y2002, y2003})
        for (const bool clients : {true, false})
            rows[{year, clients}] = registerOf(year, clients).size();

    // Late work: an invoice of 2001 each, some collected (paid) in 2002.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const Currency late = units(16639);
        const qint32 invoice
            = c.clients ? sale(y2001, numbers[i], QString::fromUtf8(c.nom), late) : purchase(y2001, numbers[i], late);
        clerk.add(y2001, c.clients, numbers[i], c.clients ? late : -late);
        if (c.settledIn2002) {
            settle(y2002, c.clients ? Side::Receivables : Side::Payables, y2001, invoice);
            clerk.add(y2002, c.clients, numbers[i], c.clients ? -units(100) : units(100));
        }
    }
    const QString told = shell::carryClosesUpTo(companyDir(), y2003).join(u'\n');
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(told.contains(QString::fromUtf8(c.nom) + QStringLiteral(" ("))) << told.toStdString();
    }
    for (const QString &year : {y2002, y2003})
        for (const bool clients : {true, false})
            EXPECT_EQ(registerOf(year, clients).size(), (rows[{year, clients}])) << year.toStdString();
    expectOpensAsTheClerkSays(clerk, 2003);
    EXPECT_EQ(shell::carryClosesUpTo(companyDir(), y2003), QStringList {});
}

// A company that kept its books without the treasury, 2001 and 2002 made so,
// switches it on: 2002 begins to follow 2001 then. A party 2001 had before
// (renamed in 2002 by the clerk) is told, never copied; one added to 2001
// afterwards is taken into 2002 at what 2001 closes her, once.
class TreasurySwitchedOnTest : public YearsCarriedTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearsCarriedTest::companyOptions();
        o.treasury = false;
        return o;
    }
};

TEST_F(TreasurySwitchedOnTest, OnlyAPartyAddedToTheYearBeforeAfterwardsIsTakenIn)
{
    const QString y2001 = QStringLiteral("2001"), y2002 = QStringLiteral("2002");
    const QString manolo = QStringLiteral("Bar Manolo"), nuria = QStringLiteral("Núria Solé");
    const qint32 bar = party(y2001, PartyKind::Customer, manolo, QString());
    makeYear(y2002);
    rename(y2002, PartyKind::Customer, bar, manolo + QStringLiteral(" e Hijos"), QString());
    const testsupport::CompanyOptions o = companyOptions();
    ASSERT_TRUE(shell::saveCompanyData({o.name, o.address, o.town, o.postcode, o.nif}, true).treasury.empty());
    // Each year's files as its next opening leaves them.
    for (const QString &year : {y2001, y2002})
        ASSERT_TRUE(store::Actualiza_Bases(ctx(year)).empty());

    const qint32 added = party(y2001, PartyKind::Customer, nuria, QString());
    sale(y2001, added, nuria, units(10000));
    sale(y2001, bar, manolo, units(5000));
    const QString told = shell::carryClosesUpTo(companyDir(), y2002).join(u'\n');
    EXPECT_TRUE(told.contains(manolo + QStringLiteral(" (cliente nº %1 del ejercicio 2001) (30,05)").arg(bar)))
        << told.toStdString();
    std::map<QString, Currency> opens;
    for (const auto &[number, row] : registerOf(y2002, true))
        opens[row.nom] += row.saldo;
    EXPECT_EQ(
        opens, (std::map<QString, Currency> {{manolo + QStringLiteral(" e Hijos"), Currency()}, {nuria, cents(6010)}}));
}

} // namespace
