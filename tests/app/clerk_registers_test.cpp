// Every road that meets 2008's rows from 2009, the two years' registers kept
// as clerks keep them (tests/support/clerk_registers.h): each row is the
// party a clerk names, never another, never two; a row of nobody is named
// as 2008 has it and told wherever it is left out.
#include "books/ledger.h"
#include "platform/dao/database.h"
#include "platform/forms/form_testing.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "registers/parties.h"
#include "shell/common/amounts.h"
#include "shell/companies/fiscal_year_create.h"
#include "tests/app/company_steps.h"
#include "tests/support/clerk_registers.h"
#include "tests/support/test_rows.h"
#include "treasury/bank_statement.h"
#include "treasury/portfolio_overview.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/window_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::kClerkCases;
using text::Currency;
using text::Date;
using treasury::Side;

class ClerkRegisters : public testsupport::CompanyTest {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        y2009 = testsupport::buildClerkYears(testCompany);
    }
    fs::path companyDir() const { return testCompany.companyDir(); }

    // 2008's rows each 2009 client holds, as a clerk says.
    static std::map<qint32, std::set<QString>> clerksRows()
    {
        std::map<qint32, std::set<QString>> out;
        for (const testsupport::ClerkCase &c : kClerkCases)
            if (c.after)
                out[*c.after].insert(testsupport::clerkInvoice(c.before.number));
        return out;
    }
    static std::vector<const testsupport::ClerkCase *> nobodys()
    {
        std::vector<const testsupport::ClerkCase *> out;
        for (const testsupport::ClerkCase &c : kClerkCases)
            if (!c.after)
                out.push_back(&c);
        return out;
    }
    static QString told(const testsupport::ClerkCase &c)
    {
        return QString::fromUtf8(c.before.nom)
            + QStringLiteral(" (cliente nº %1 del ejercicio 2008)").arg(c.before.number);
    }

    // 2008's invoice of client n collected whole from 2009's cash account.
    qint32 collect(qint32 n)
    {
        dao::Database cartera = dao::Database::open(companyDir() / "cartera.mdb");
        const qint32 id
            = cartera.scalar(QStringLiteral("SELECT Id FROM cartera WHERE Factura = ?"), {testsupport::clerkInvoice(n)})
                  .toInt();
        EXPECT_EQ(treasury::stageRow(y2009, id, Currency()).outcome, treasury::StageResult::Staged);
        EXPECT_EQ(
            treasury::postDraft(y2009, {Side::Receivables, 1, Date(2009, 6, 1), QStringLiteral("2009")}).posted, 1);
        return dao::Database::open(y2009.yearDir / "tesorer.mdb")
            .scalar(QStringLiteral("SELECT max(Id) FROM movimientos"))
            .toInt();
    }

    store::YearContext y2009;
};

TEST_F(ClerkRegisters, EachListNarrowedToAPartyHoldsItsRowsOfEveryYearAndTellsTheRowsOfNobody)
{
    const std::map<qint32, std::set<QString>> expected = clerksRows();
    const int nobody = static_cast<int>(nobodys().size());
    for (const testsupport::ClerkEntry &e : testsupport::kClerkRegister2009) {
        SCOPED_TRACE(e.nom);
        const std::set<QString> rows = expected.count(e.number) ? expected.at(e.number) : std::set<QString> {};
        treasury::PartyRows overviewed(y2009, Side::Receivables, e.number);
        std::set<QString> seen;
        for (const treasury::OverviewLine &l :
            treasury::overviewLines(y2009, Side::Receivables, &overviewed, treasury::OverviewOrder::Date))
            seen.insert(l.Factura);
        EXPECT_EQ(seen, rows);
        treasury::PartyRows pending(y2009, Side::Receivables, e.number);
        seen.clear();
        for (const treasury::PortfolioLine &l : treasury::pendingLines(y2009, Side::Receivables, pending))
            seen.insert(l.Factura);
        EXPECT_EQ(seen, rows);
        EXPECT_EQ(overviewed.nobody(), nobody);
        EXPECT_EQ(pending.nobody(), nobody);
        // How many for each reason, and where they show with their names:
        // not the collections window's whole list, which shows none.
        const QString word = QStringLiteral(
            "Recibos de otros ejercicios que no son de ningún cliente de este ejercicio y no se muestran aquí: 1 "
            "porque su NIF no es el del cliente de su nombre en el ejercicio 2009; 1 porque ningún cliente del "
            "ejercicio 2009 tiene su NIF o su nombre; 2 porque varios clientes del ejercicio 2009 responden a su "
            "nombre. "
            "Se ven, con el nombre que les da su ejercicio, en «Cartera de recibos pendientes» sin ningún cliente "
            "elegido.");
        EXPECT_EQ(treasury::partyLeftOutWord(pending), word);
        EXPECT_EQ(treasury::partyLeftOutWord(overviewed), word);
    }
    // The list of every party shows the rows of nobody, named as 2008 has them.
    std::map<QString, QString> names;
    for (const treasury::OverviewLine &l :
        treasury::overviewLines(y2009, Side::Receivables, std::nullopt, treasury::OverviewOrder::Date))
        names[l.Factura] = l.name;
    EXPECT_EQ(names.size(), std::size(kClerkCases));
    for (const testsupport::ClerkCase *c : nobodys())
        EXPECT_EQ(names[testsupport::clerkInvoice(c->before.number)], QString::fromUtf8(c->before.nom));
}

TEST_F(ClerkRegisters, TheGroupedListingGathersEachPartysRowsAndPutsNobodysApartNamed)
{
    report::Crystal control;
    control.setTemplateFolder(VELMORA_PROGRAM_DIR "/reports");
    treasury::PortfolioListing l;
    l.grouped = true;
    l.NomEmpresa = QStringLiteral("Ferretería Peña");
    l.today = Date(2009, 12, 31);
    treasury::prepareListingTemplate(control, l);
    treasury::prepareListingData(control, y2009, l);
    QStringList lines;
    for (const auto &page : control.layout().pages)
        lines += page.textLines();
    const QString text = lines.join(QLatin1Char('\n'));
    // The two branches, each with its own row alone under its 2009 number.
    EXPECT_TRUE(lines.contains(QStringLiteral("10 | BAR PEPE CENTRO"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("BAR PEPE CENTRO | 801,00 | 0,00 | 801,00"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("BAR PEPE PLAYA | 901,00 | 0,00 | 901,00"))) << text.toStdString();
    // Counter sales hold their own row alone; Rosa Vidal's is apart, told.
    EXPECT_TRUE(lines.contains(QStringLiteral("VENTAS MOSTRADOR | 1.101,00 | 0,00 | 1.101,00"))) << text.toStdString();
    for (const testsupport::ClerkCase *c : nobodys())
        EXPECT_TRUE(text.contains(told(*c))) << c->why << "\n" << text.toStdString();
}

TEST_F(ClerkRegisters, TheLedgerAndTheMovementDetailNameTheOpenYearsAccountAndNobodyApart)
{
    // Àngels, 2008's 14, is 2009's 13; Ferretería Sol, 2008's 7, nobody.
    const qint32 angels = collect(14), sol = collect(7);
    const auto detail = [&](qint32 id) {
        const std::optional<treasury::MovementDetail> d = treasury::movementDetail(y2009, id);
        return d ? d->CuentaHaber : QString();
    };
    EXPECT_EQ(detail(angels), QStringLiteral("Àngels Ribas Puig  (430.13)"));
    EXPECT_EQ(detail(sol), told(kClerkCases[6]));

    books::OMPLE_MAJOR_Clients(y2009, 2009, {});
    std::vector<std::string> ledger;
    dao::Database db = dao::Database::open(y2009.yearDir / "tesorer.mdb");
    for (dao::Statement st = db.prepare(QStringLiteral(
             "SELECT coalesce(cuenta, 0), nombrecuenta, H, saldo FROM mayor WHERE documento LIKE 'Pag.%' ORDER BY Id"));
         st.next();)
        ledger.push_back((QStringList {st.column(0).toString(), st.column(1).toString(),
                              st.column(2).toCurrency().toPlainString(), st.column(3).toCurrency().toPlainString()})
                             .join(QLatin1Char('|'))
                             .toStdString());
    EXPECT_EQ(ledger,
        (std::vector<std::string> {
            "13|Àngels Ribas Puig|1401|-1401", "0|" + told(kClerkCases[6]).toStdString() + "|701|-701"}));
    // The client's own ledger holds hers; nobody's goes with none.
    books::OMPLE_MAJOR_Clients(y2009, 2009, 13);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM mayor WHERE documento LIKE 'Pag.%'")).toInt(), 1);
}

TEST_F(ClerkRegisters, ANewYearCarriesEachPartysCloseAsAClerkComputesAndNamesEveryCollectionLeftToNobody)
{
    // 2009 opens every client at 5.000 and collects each of 2008's invoices.
    {
        dao::Database gest = dao::Database::open(y2009.yearDir / "gest.mdb");
        testsupport::writeByHand(gest, QStringLiteral("UPDATE Clients SET saldo = ?"), {Currency::fromUnits(5000)});
    }
    std::map<qint32, qint32> collections; // 2008's client number: the movement
    for (const testsupport::ClerkCase &c : kClerkCases)
        collections[c.before.number] = collect(c.before.number);
    shell::NewYear y2010;
    y2010.year = QStringLiteral("2010");
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), y2010, shell::programTemplates());
    // Made whole: the collections left to nobody are a notice, no failure.
    ASSERT_TRUE(made.creation.empty()) << testsupport::describe(made.creation);
    EXPECT_TRUE(made.listed);
    EXPECT_TRUE(made.completion.empty()) << testsupport::describe(made.completion);
    EXPECT_EQ(shell::yearState(companyDir() / "2010"), shell::YearState::Whole);

    // Each client where 2009 closed it: 5.000 less what was collected of
    // the invoices a clerk says are its.
    std::map<qint32, Currency> clerk;
    for (const testsupport::ClerkEntry &e : testsupport::kClerkRegister2009)
        clerk[e.number] = Currency::fromUnits(5000);
    for (const testsupport::ClerkCase &c : kClerkCases)
        if (c.after)
            clerk[*c.after] -= testsupport::clerkDebt(c.before.number);
    std::map<qint32, Currency> carried;
    dao::Database gest = dao::Database::open(companyDir() / "2010" / "gest.mdb");
    for (dao::Statement st = gest.prepare(QStringLiteral("SELECT client, coalesce(Saldo, 0) FROM Clients")); st.next();)
        carried[st.column(0).toInt()] = st.column(1).toCurrency();
    EXPECT_EQ(carried, clerk);

    // Each collection nobody's named, with its date, concept, amount, party and why, once.
    const std::string text = made.notice.join(QLatin1Char('\n')).toStdString();
    dao::Database tesorer = dao::Database::open(y2009.yearDir / "tesorer.mdb");
    QStringList expected;
    for (const testsupport::ClerkCase *c : nobodys())
        expected << strings::str(shell::ClientRowOfNobody)
                        .arg(QStringLiteral("01/06/2009"),
                            tesorer
                                .scalar(QStringLiteral("SELECT concepto FROM movimientos WHERE Id = ?"),
                                    {collections[c->before.number]})
                                .toString(),
                            shell::formatAmount(-testsupport::clerkDebt(c->before.number), false), told(*c),
                            shell::nobodyWhyText(shell::PartyKind::Client, c->nobody, QStringLiteral("2009")));
    EXPECT_EQ(made.notice, expected) << text;
    EXPECT_TRUE(made.notice.contains(
        QStringLiteral("ningún saldo de cliente cuenta el apunte del 01/06/2009 «%1» (-701,00 en el saldo), de una "
                       "factura de FERRETERÍA SOL (cliente nº 7 del ejercicio 2008): su NIF no es el del cliente de "
                       "su nombre en el ejercicio 2009. Cuéntelo a mano en el saldo del cliente que corresponda.")
            .arg(tesorer.scalar(QStringLiteral("SELECT concepto FROM movimientos WHERE Id = ?"), {collections[7]})
                     .toString())))
        << text;
}

TEST_F(ClerkRegisters, APartysDeletionWeighsItsRowsOfEveryYearNeverAnothersOfItsNumberAndNamesThem)
{
    using registers::DeleteResult;
    const auto remove
        = [&](qint32 client) { return registers::deleteParty(y2009, registers::PartyKind::Customer, client); };
    // 2009's 21 (María Soler) owes nothing: 2008's MARIA SOLER writes her
    // name as 2009's 14 does, who owes it, told with 2008's name and number.
    EXPECT_EQ(remove(21).status, DeleteResult::Deleted);
    const DeleteResult soler = remove(14);
    EXPECT_EQ(soler.status, DeleteResult::Refused);
    EXPECT_EQ(soler.message, 6840);
    EXPECT_TRUE(soler.detail.endsWith(QStringLiteral(
        "recibo C-13/08 del ejercicio 2008 de MARIA SOLER (cliente nº 13 del ejercicio 2008), pendiente: 1.301,00")))
        << soler.detail.toStdString();
    // Àngels is 2008's 14 under another name: looking in 2009 the clerk
    // finds no receipt of hers, so the refusal names it.
    const DeleteResult angels = remove(13);
    EXPECT_EQ(angels.status, DeleteResult::Refused);
    EXPECT_EQ(angels.message, 6840);
    EXPECT_EQ(angels.detail,
        QStringLiteral("Son de este cliente estos recibos de otros ejercicios (con el nombre y el número que le da "
                       "cada uno):\nrecibo C-14/08 del ejercicio 2008 de Àngels Ribas (cliente nº 14 del ejercicio "
                       "2008), pendiente: 1.401,00"));
    // 2009's 9 (FERRETERÍA SOL of another NIF) owes nothing: 2008's 9 is
    // BAR PEPE PLAYA, and 2008's FERRETERÍA SOL another firm.
    EXPECT_EQ(remove(9).status, DeleteResult::Deleted);
    // 2009's 2 is 2008's 1 by name: its 2008 debt stops its deletion.
    EXPECT_EQ(remove(2).status, DeleteResult::Refused);
    // 2008's JOSÉ PEÑA, number 19, may be 2009's JOSE PEÑA or JOSE PENA (19):
    // neither goes while nobody can tell, and the refusal says which row and why.
    for (const qint32 namesake : {18, 19}) {
        const DeleteResult pena = remove(namesake);
        EXPECT_EQ(pena.status, DeleteResult::Refused) << namesake;
        EXPECT_EQ(pena.message, 0);
        EXPECT_TRUE(pena.detail.startsWith(
            QStringLiteral("Baja imposible: estos recibos o apuntes de otros ejercicios pueden ser de este cliente, "
                           "porque varios clientes de este ejercicio responden a su nombre")))
            << pena.detail.toStdString();
        EXPECT_TRUE(pena.detail.endsWith(QStringLiteral(
            "recibo C-19/08 del ejercicio 2008 de JOSÉ PEÑA (cliente nº 19 del ejercicio 2008), pendiente: 1.901,00")))
            << pena.detail.toStdString();
    }
    // Collected whole from 2009, Àngels' debt leaves the portfolio; the
    // movement of it in 2009's treasury still stops her deletion, named.
    const qint32 movement = collect(14);
    const DeleteResult moved = remove(13);
    EXPECT_EQ(moved.status, DeleteResult::Refused);
    EXPECT_EQ(moved.message, 6838);
    EXPECT_TRUE(moved.detail.startsWith(QStringLiteral("Son de este cliente estos apuntes de este ejercicio")))
        << moved.detail.toStdString();
    EXPECT_TRUE(moved.detail.contains(QStringLiteral("apunte nº %1 del 01/06/2009").arg(movement)))
        << moved.detail.toStdString();
    EXPECT_TRUE(moved.detail.endsWith(
        QStringLiteral("de una factura del ejercicio 2008 de Àngels Ribas (cliente nº 14 del ejercicio 2008)")))
        << moved.detail.toStdString();
}

// 2008's register out of reach: its folder moved aside, the file damaged, or
// held by another program that is writing it. Àngels (2009's 13) owes
// 2008's invoice C-14/08; her deletion never takes 2008 as holding nothing:
// refused naming 2008 and how to get on (held past the wait, the refusal
// says so by its cause), and goes on as before once 2008 is back.
TEST_F(ClerkRegisters, APartysDeletionIsRefusedNamingAYearWhoseRegisterCannotBeRead)
{
    using registers::DeleteResult;
    const fs::path y2008 = companyDir() / "2008", register2008 = y2008 / "gest.mdb";
    const fs::path aside = companyDir() / "2008 fuera", kept = companyDir() / "gest 2008.mdb";
    std::optional<dao::Database> holder;
    std::optional<companysteps::OtherProgram> writer;
    const int wait = dao::busyTimeout();
    struct Case {
        const char *why;
        std::function<void()> take, giveBack;
        QString refusal;
        bool busy = false; // the refusal's cause: held by another program past the wait
    };
    const Case cases[] = {
        {"its folder moved aside", [&] { fs::rename(y2008, aside); }, [&] { fs::rename(aside, y2008); },
            QStringLiteral("Baja imposible: no se encuentra la carpeta del ejercicio 2008, o le falta alguno de sus "
                           "ficheros (se ha buscado en %1), y sin sus clientes no se sabe de quién son sus recibos y "
                           "apuntes. Devuelva la carpeta a su sitio (o, si se ha perdido para siempre, quite ese "
                           "ejercicio de la empresa con Eliminar en la ventana de ejercicios) y vuelva a intentarlo.")
                .arg(text::pathText(y2008))},
        {"held by another program",
            [&] {
                // Written by another program this moment: not even read.
                dao::setBusyTimeout(100);
                writer.emplace([&] {
                    holder.emplace(dao::Database::open(register2008));
                    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
                });
                ASSERT_TRUE(writer->ready());
            },
            [&] {
                EXPECT_TRUE(writer->finish());
                writer.reset();
                dao::setBusyTimeout(wait);
            },
            QStringLiteral("Baja imposible: otro programa está escribiendo en el ejercicio 2008 y ahora no se pueden "
                           "leer sus clientes, que dicen de quién son sus recibos y apuntes. Vuelva a intentarlo "
                           "cuando termine."),
            true},
        {"its register damaged",
            [&] {
                fs::copy_file(register2008, kept);
                std::ofstream(register2008, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
            },
            [&] {
                fs::copy_file(kept, register2008, fs::copy_options::overwrite_existing);
                fs::remove(kept);
            },
            QStringLiteral("Baja imposible: no se pueden leer los clientes del ejercicio 2008 (%1: ")
                .arg(text::pathText(register2008))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        c.take();
        const DeleteResult angels = registers::deleteParty(y2009, registers::PartyKind::Customer, 13);
        c.giveBack();
        EXPECT_EQ(angels.status, DeleteResult::Refused);
        EXPECT_EQ(angels.message, 0);
        EXPECT_TRUE(angels.detail.startsWith(c.refusal)) << angels.detail.toStdString();
        EXPECT_EQ(dao::causeOf(angels.failureCode) == dao::Cause::InUse, c.busy) << angels.failureCode;
        EXPECT_TRUE(registers::loadParty(y2009, registers::PartyKind::Customer, 13).has_value());
        EXPECT_EQ(registers::deleteParty(y2009, registers::PartyKind::Customer, 13).message, 6840);
    }
}

} // namespace
