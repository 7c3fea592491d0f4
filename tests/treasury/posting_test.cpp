#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury_fixture.h"

#include <functional>
#include <string_view>

namespace {

using namespace treasurytest;
using treasury::PostingRequest;
using treasury::Side;

class PostingTest : public TreasuryTest {
protected:
    PostingRequest request(Side side) const { return {side, 1, Date(2008, 6, 15), QStringLiteral("2008")}; }
    std::vector<std::string> movements() const
    {
        return rows(tesorer(),
            QStringLiteral("SELECT data, entidad, cliente, proveedor, FrasOut, FrasIn, concepto, D, H "
                           "FROM movimientos ORDER BY Id"));
    }
    std::string issuedMarks(qint32 ordre) const
    {
        return rows(testCompany.yearFile("FrasOUT.mdb"),
            QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = %1").arg(ordre))
            .front();
    }
    std::string receivedMarks(qint32 ordre) const
    {
        return rows(testCompany.yearFile("FrasIN.mdb"),
            QStringLiteral("SELECT Pagada, Marca FROM FrasIN WHERE Ordre = %1").arg(ordre))
            .front();
    }
};

TEST_F(PostingTest, WholeAndPartOnBothSides)
{
    const qint32 whole = receivable("100", "0", QStringLiteral("F-1"), 3); // invoice 1
    const qint32 part = receivable("200", "20", QStringLiteral("F-2"), 4); // invoice 2
    treasury::stageRow(ctx(), whole, Currency());
    treasury::stageRow(ctx(), part, amount("30,5"));
    const auto r = treasury::postDraft(ctx(), request(Side::Receivables));
    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(r.settled, 1);
    // Highest portfolio Id first.
    EXPECT_EQ(movements(),
        (std::vector<std::string> {"2008-06-15|1|4|0|2|0|N/Fra. F-2|30.5|0", "2008-06-15|1|3|0|1|0|N/Fra. F-1|100|0"}));
    EXPECT_EQ(issuedMarks(1), "-1|-1");
    EXPECT_EQ(issuedMarks(2), "0|-1");
    EXPECT_EQ(staging(whole), "");
    EXPECT_EQ(staging(part), "n|0|50.5");
    EXPECT_EQ(treasury::draftTotal(ctx(), Side::Receivables), std::nullopt);

    const qint32 payWhole = payable("70", "0", QStringLiteral("S/Fra. P-1"), 5);
    const qint32 payPart = payable("90", "0", QStringLiteral("P-2"), 6);
    treasury::stageRow(ctx(), payWhole, Currency());
    treasury::stageRow(ctx(), payPart, amount("40"));
    treasury::postDraft(ctx(), request(Side::Payables));
    const auto m = movements();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[2], "2008-06-15|1|0|6|0|2|S/Fra. P-2|0|40");
    EXPECT_EQ(m[3], "2008-06-15|1|0|5|0|1|S/Fra. S/Fra. P-1|0|70");
    EXPECT_EQ(receivedMarks(1), "-1|-1");
    EXPECT_EQ(receivedMarks(2), "0|-1");
    EXPECT_EQ(staging(payWhole), "");
    EXPECT_EQ(staging(payPart), "n|0|40");
}

TEST_F(PostingTest, TwoPartsSettleAndAnOverpaymentStaysPending)
{
    const qint32 id = receivable("100");
    treasury::stageRow(ctx(), id, amount("60"));
    treasury::postDraft(ctx(), request(Side::Receivables));
    EXPECT_EQ(staging(id), "n|0|60");
    EXPECT_EQ(issuedMarks(1), "0|-1");
    treasury::stageRow(ctx(), id, Currency());
    treasury::postDraft(ctx(), request(Side::Receivables));
    EXPECT_EQ(staging(id), "");
    EXPECT_EQ(issuedMarks(1), "-1|-1");

    // The invoice's total lowered after the staging: paid above Total is a part.
    const qint32 over = receivable("100");
    treasury::stageRow(ctx(), over, Currency());
    testsupport::writeByHand(cartera(), QStringLiteral("UPDATE cartera SET Total = 800000 WHERE Id = ?"), {over});
    treasury::postDraft(ctx(), request(Side::Receivables));
    EXPECT_EQ(staging(over), "n|0|100");
    EXPECT_EQ(treasury::pendingLines(ctx(), Side::Receivables).front().amount, amount("-20"));
}

TEST(MovementConcept, PrefixAndLength)
{
    struct Case {
        Side side;
        const char *factura;
        bool settled;
        const char *expected;
    };
    const Case cases[] = {
        {Side::Receivables, "F-7", true, "N/Fra. F-7"},
        {Side::Receivables, "N/Fra. F-7", true, "N/Fra. F-7"}, // already there
        {Side::Receivables, "N/Fra. F-7", false, "N/Fra. N/Fra. F-7"}, // a part: put in front again
        {Side::Receivables, "n/fra. F-7", true, "N/Fra. n/fra. F-7"}, // letter case counts
        {Side::Payables, "S/Fra. F-7", true, "S/Fra. S/Fra. F-7"},
        {Side::Payables, "F-7", false, "S/Fra. F-7"},
        // A long invoice text is cut to the field's 40 characters.
        {Side::Receivables, "0123456789012345678901234567890123456789", true,
            "N/Fra. 012345678901234567890123456789012"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(treasury::movementConcept(c.side, QString::fromLatin1(c.factura), c.settled),
            QString::fromLatin1(c.expected))
            << c.factura;
}

TEST_F(PostingTest, LongInvoiceTextIsPosted)
{
    const qint32 id = receivable("10", "0", QStringLiteral("FACTURA CON UN TEXTO MUY LARGO DE 40 LET"));
    treasury::stageRow(ctx(), id, Currency());
    EXPECT_EQ(treasury::postDraft(ctx(), request(Side::Receivables)).posted, 1);
    EXPECT_EQ(movements().front(), "2008-06-15|1|1|0|1|0|N/Fra. FACTURA CON UN TEXTO MUY LARGO DE|10|0");
}

TEST_F(PostingTest, AFailureOnTheLastRowWritesNothing)
{
    const qint32 a = receivable("100", "0", QStringLiteral("A")); // invoice 1, posted last
    const qint32 b = receivable("50", "0", QStringLiteral("B"));
    const qint32 c = receivable("80", "0", QStringLiteral("C"));
    treasury::stageRow(ctx(), a, Currency());
    treasury::stageRow(ctx(), b, Currency());
    treasury::stageRow(ctx(), c, amount("30"));
    // The movement of invoice 1 is refused, after the other two were written.
    dao::Database::open(tesorer()).execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos WHEN NEW.FrasOut = 1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(treasury::postDraft(ctx(), request(Side::Receivables)), dao::Error);
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(staging(a), "s|100|0");
    EXPECT_EQ(staging(b), "s|50|0");
    EXPECT_EQ(staging(c), "s|30|0");
    EXPECT_EQ(issuedMarks(2), "0|0");
    EXPECT_EQ(issuedMarks(3), "0|0");
}

// A row whose number is another party's invoice (written under the wrong
// year before the year was kept) never marks that invoice; its movement
// carries the row's year.
TEST_F(PostingTest, AnotherPartysInvoiceOfTheNumberIsNotMarked)
{
    receivable("100", "0", QStringLiteral("F-1"), 1); // invoice 1, client 1
    testsupport::PortfolioRow stray;
    stray.data = Date(2008, 2, 1);
    stray.cliente = 2;
    stray.Factura = QStringLiteral("N/Fra. F-1");
    stray.Total = amount("60");
    stray.FrasOut = 1;
    const qint32 id = testsupport::addPortfolioRow(yearDir(), stray);
    treasury::stageRow(ctx(), id, Currency());
    treasury::postDraft(ctx(), request(Side::Receivables));
    EXPECT_EQ(issuedMarks(1), "0|0");
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT cliente, FrasOut, Ejercicio, D FROM movimientos")),
        (std::vector<std::string> {"2|1|2008|60"}));
}

TEST_F(PostingTest, EmptyDraftPostsNothing)
{
    receivable("100");
    EXPECT_EQ(treasury::postDraft(ctx(), request(Side::Receivables)).posted, 0);
    EXPECT_TRUE(movements().empty());
}

// A row of 2008 posted while 2009 is open marks 2008's invoice of its number,
// never 2009's invoice of the same number; the draft list carries over.
TEST_F(PostingTest, RowOfAnotherYearMarksItsOwnYearsInvoice)
{
    const qint32 old = receivable("100"); // 2008's invoice 1
    const qint32 oldPart = receivable("100", "0", QStringLiteral("F-2")); // 2008's invoice 2
    treasury::stageRow(ctx(), old, Currency());
    treasury::stageRow(ctx(), oldPart, amount("10"));

    const store::YearContext ctx2009 = testCompany.openAnotherYear(QStringLiteral("2009"));
    const std::filesystem::path dir2009 = ctx2009.yearDir;
    for (int i = 0; i < 2; ++i) {
        testsupport::IssuedInvoice inv;
        inv.data = Date(2009, 1, 10);
        inv.TOTAL = amount("999");
        testsupport::addIssuedInvoice(dir2009, inv);
    }
    // Staged in 2008, still staged with 2009 open.
    EXPECT_EQ(treasury::draftLines(ctx2009, Side::Receivables).size(), 2u);

    treasury::postDraft(ctx2009, {Side::Receivables, 1, Date(2009, 2, 1), QStringLiteral("2009")});
    EXPECT_EQ(issuedMarks(1), "-1|-1");
    EXPECT_EQ(issuedMarks(2), "0|-1");
    EXPECT_EQ(rows(dir2009 / "FrasOUT.mdb", QStringLiteral("SELECT Cobrada, Marca FROM FrasOut ORDER BY Ordre")),
        (std::vector<std::string> {"0|0", "0|0"}));
    EXPECT_EQ(rows(dir2009 / "tesorer.mdb", QStringLiteral("SELECT FrasOut, D FROM movimientos ORDER BY Id")),
        (std::vector<std::string> {"2|10", "1|100"}));
    EXPECT_TRUE(movements().empty()); // 2008's own treasury is not touched
}

// A draft list reaching the open year and ten earlier ones, more invoice
// files than one connection attaches: every row is posted once and marks its
// own year's invoice. A posting cut short after the first years leaves the
// others staged, and posting again finishes them without posting any twice.
TEST_F(PostingTest, ADraftListOfElevenYearsPostsEveryRowOnce)
{
    stageElevenYears();
    const std::filesystem::path company = testCompany.companyDir();
    const auto marks = [&](int year) {
        return rows(company / std::to_string(year) / "FrasOUT.mdb",
            QStringLiteral("SELECT Cobrada, Marca FROM FrasOut WHERE Ordre = 1"))
            .front();
    };
    const auto posted = [&] {
        return rows(tesorer(), QStringLiteral("SELECT Ejercicio, count(*) FROM movimientos GROUP BY Ejercicio"));
    };

    // The last years' transaction fails: the years posted before it stay
    // posted, and the failure says which rows went and which stay staged.
    refuseInvoiceChanges(2007, true);
    try {
        treasury::postDraft(ctx(), request(Side::Receivables));
        ADD_FAILURE() << "the whole list was posted";
    } catch (const treasury::PostingCutShort &cut) {
        treasury::RowsByYear first {{QStringLiteral("2008"), 1}};
        for (int year = 1998; year <= 2005; ++year)
            first[QString::number(year)] = 1;
        EXPECT_EQ(cut.posted().posted, 9);
        EXPECT_EQ(cut.posted().settled, 9);
        EXPECT_EQ(cut.posted().years, first);
        EXPECT_EQ(cut.staged(), (treasury::RowsByYear {{QStringLiteral("2006"), 1}, {QStringLiteral("2007"), 1}}));
        EXPECT_THROW(std::rethrow_exception(cut.cause()), dao::Error);
    }
    EXPECT_EQ(posted().size(), 9U);
    EXPECT_EQ(treasury::draftLines(ctx(), Side::Receivables).size(), 2U);
    EXPECT_EQ(marks(2007), "0|0");

    refuseInvoiceChanges(2007, false);
    EXPECT_EQ(treasury::postDraft(ctx(), request(Side::Receivables)).posted, 2);
    std::vector<std::string> once;
    for (int year = 1998; year <= 2008; ++year) {
        once.push_back(std::to_string(year) + "|1");
        EXPECT_EQ(marks(year), "-1|-1") << year;
    }
    EXPECT_EQ(posted(), once);
    EXPECT_TRUE(treasury::draftLines(ctx(), Side::Receivables).empty());
    EXPECT_EQ(rows(cartera(), QStringLiteral("SELECT count(*) FROM cartera")), std::vector<std::string> {"0"});
}

// A draft list as the window showed it, of the open year and ten earlier
// ones, posted in two transactions: the second checks the rows the first
// left, and every row is posted.
TEST_F(PostingTest, AListAsShownOfElevenYearsIsPostedWhole)
{
    stageElevenYears();
    PostingRequest shown = request(Side::Receivables);
    shown.shown = treasury::draftLines(ctx(), Side::Receivables);
    EXPECT_EQ(treasury::postDraft(ctx(), shown).posted, 11);
    EXPECT_TRUE(treasury::draftLines(ctx(), Side::Receivables).empty());
}

// The draft list as the window showed it is posted whole or not at all: a
// row another program collected, paid, took out of the list or staged at
// another amount since, or one it staged meanwhile, refuses the posting,
// each named with what became of it. Nothing is written, and the rows stay
// as the other program left them. Unchanged, the list is posted.
TEST_F(PostingTest, TheListAsShownIsPostedOrNothingNamingWhatChanged)
{
    struct Case {
        const char *what;
        Side side;
        const char *staged; // what the user staged, "" for the whole outstanding
        std::function<void(qint32 row)> other; // what the other program does meanwhile
        int became; // the words of what became of the row named
        const char *stagingAfter; // the row as the other program left it
        const char *amountNow = ""; // a row staged again: its amount now
        bool namesOther = false; // the row named is the one the other program staged
    };
    qint32 otherRow = 0;
    const auto postsAll = [&](Side side) { treasury::postDraft(ctx(), request(side)); };
    const Case cases[] = {
        {"collected in full", Side::Receivables, "", [&](qint32) { postsAll(Side::Receivables); }, 1622, ""},
        {"paid in full", Side::Payables, "", [&](qint32) { postsAll(Side::Payables); }, 1623, ""},
        {"collected in part", Side::Receivables, "30", [&](qint32) { postsAll(Side::Receivables); }, 1624, "n|0|30"},
        {"paid in part", Side::Payables, "30", [&](qint32) { postsAll(Side::Payables); }, 1625, "n|0|30"},
        {"taken out of the list", Side::Receivables, "",
            [&](qint32 row) { ASSERT_TRUE(treasury::unstageRow(ctx(), row)); }, 1626, "n|0|0"},
        {"staged again at another amount", Side::Payables, "",
            [&](qint32 row) {
                treasury::unstageRow(ctx(), row);
                ASSERT_EQ(treasury::stageRow(ctx(), row, amount("40")).outcome, treasury::StageResult::Staged);
            },
            treasury::DraftAmountChanged, "s|40|0", "40,00"},
        {"another row staged meanwhile", Side::Receivables, "",
            [&](qint32) {
                otherRow = receivable("75,50", "0", QStringLiteral("F-9"));
                treasury::stageRow(ctx(), otherRow, Currency());
            },
            1629, "s|100|0", "", true},
    };
    testsupport::keepCustomer(yearDir(), 1, QStringLiteral("Cliente"));
    testsupport::keepSupplier(yearDir(), 1, QStringLiteral("Proveedor"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool collecting = c.side == Side::Receivables;
        const qint32 row
            = collecting ? receivable("100", "0", QStringLiteral("F-1")) : payable("100", "0", QStringLiteral("P-1"));
        treasury::stageRow(ctx(), row, amount(*c.staged ? c.staged : "0"));
        PostingRequest shown = request(c.side);
        shown.shown = treasury::draftLines(ctx(), c.side);
        ASSERT_EQ(shown.shown->size(), 1u);
        const treasury::PortfolioLine line = shown.shown->front();
        c.other(row);
        const std::vector<std::string> before = movements();

        QString refusal;
        try {
            treasury::postDraft(ctx(), shown);
        } catch (const treasury::DraftChanged &e) {
            refusal = e.message();
        }
        QString became = strings::str(c.became);
        if (*c.amountNow)
            became = became.arg(QLatin1String(c.amountNow));
        const QString party = collecting ? QStringLiteral("Cliente") : QStringLiteral("Proveedor");
        const QString named = c.namesOther ? strings::str(treasury::sideInfo(c.side).postedLine)
                                                 .arg(QStringLiteral("F-9"), party, QStringLiteral("75,50"), became)
                                           : strings::str(treasury::sideInfo(c.side).postedLine)
                                                 .arg(line.Factura, party, line.amount.formatAmount(), became);
        EXPECT_EQ(refusal,
            strings::str(treasury::DraftChangedHead) + QStringLiteral("\n\n") + named + QStringLiteral("\n\n")
                + strings::str(treasury::DraftChangedFoot));
        EXPECT_EQ(movements(), before);
        EXPECT_EQ(staging(row), c.stagingAfter);

        // Shown as it stands now, the list is posted.
        shown.shown = treasury::draftLines(ctx(), c.side);
        EXPECT_EQ(treasury::postDraft(ctx(), shown).posted, static_cast<int>(shown.shown->size()));
        EXPECT_EQ(treasury::draftTotal(ctx(), c.side), std::nullopt);
    }
}

} // namespace

namespace {

// Fault of a posting cut short with one entry left reading in the plural in
// Catalan: what was posted and what stays staged each read in the singular
// for one, in both languages.
TEST(PostingTexts, APostingCutShortCountsEachPartInItsNumber)
{
    const struct {
        const char *Idioma;
        int posted, left;
        const char *told;
    } cases[] = {
        {"cat", 1, 1,
            "La llista esborrany només s'ha comptabilitzat en part. S'ha comptabilitzat 1 apunt, d'una factura de "
            "2008. Continua a la llista esborrany, sense comptabilitzar, 1 apunt, d'una factura de 2007: torni a "
            "comptabilitzar-lo quan hagi resolt aquest error:"},
        {"cat", 3, 2,
            "La llista esborrany només s'ha comptabilitzat en part. S'han comptabilitzat 3 apunts, de factures de "
            "2008. Continuen a la llista esborrany, sense comptabilitzar, 2 apunts, de factures de 2007: torni a "
            "comptabilitzar-los quan hagi resolt aquest error:"},
        {"esp", 1, 1,
            "La lista borrador solo se ha contabilizado en parte. Se ha contabilizado 1 apunte, de una factura de "
            "2008. Sigue en la lista borrador, sin contabilizar, 1 apunte, de una factura de 2007: vuelva a "
            "contabilizarlo cuando haya resuelto este error:"},
        {"esp", 3, 2,
            "La lista borrador solo se ha contabilizado en parte. Se han contabilizado 3 apuntes, de facturas de "
            "2008. Siguen en la lista borrador, sin contabilizar, 2 apuntes, de facturas de 2007: vuelva a "
            "contabilizarlos cuando haya resuelto este error:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Idioma) + " " + std::to_string(c.posted) + "/" + std::to_string(c.left));
        strings::interfaceSettings() = {QString::fromLatin1(c.Idioma), c.Idioma == std::string("cat") ? 10000 : 20000};
        EXPECT_EQ(strings::str(treasury::DraftPartlyPosted, c.posted).arg(c.posted).arg(QStringLiteral("2008")) + u' '
                + strings::str(treasury::DraftLeftStaged, c.left).arg(c.left).arg(QStringLiteral("2007")),
            QString::fromUtf8(c.told));
    }
    strings::resetInterfaceSettings();
}

// A year kept in pesetas, as the lists show its amounts.
class PesetasPostingTest : public PostingTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = PostingTest::companyOptions();
        o.year = QStringLiteral("2001");
        o.newYear.currency = QStringLiteral("Ptes.");
        return o;
    }
};

// A refused posting names each line by its invoice's number as typed (with
// its year, where it is not the open one), its party as that year's register
// names it and its amount as the lists show it, in the interface language:
// never the portfolio's own key alone.
TEST_F(PesetasPostingTest, ARefusedLineNamesItsInvoiceAndParty)
{
    testsupport::keepCustomer(yearDir(), 1, QString::fromUtf8("Núñez y Peña"));
    // An invoice of the year before, its supplier in that year's register only.
    listYear(QStringLiteral("2000"), QStringLiteral("Ptes."));
    const std::filesystem::path before = testCompany.companyDir() / "2000";
    testsupport::keepSupplier(before, 7, QString::fromUtf8("Àngels Ribas"));
    struct Case {
        const char *language;
        QString collected, takenOut;
    };
    const Case cases[] {
        {"esp",
            QString::fromUtf8(
                "- Recibo de la factura nº 2, de Núñez y Peña (75.000): otro puesto ha cobrado una parte"),
            QString::fromUtf8(
                "- Factura recibida nº B-7 del ejercicio 2000, de Àngels Ribas (40.000): otro puesto la ha "
                "sacado de la lista borrador")},
        {"cat",
            QString::fromUtf8(
                "- Rebut de la factura núm. 2, de Núñez y Peña (75.000): un altre lloc n'ha cobrat una part"),
            QString::fromUtf8(
                "- Factura rebuda núm. B-7 de l'exercici 2000, de Àngels Ribas (40.000): un altre lloc l'ha "
                "treta de la llista esborrany")},
    };
    const auto refusalOf = [&](Side side) {
        PostingRequest shown {side, 1, Date(2001, 6, 15), QStringLiteral("2001")};
        shown.shown = treasury::draftLines(ctx(), side);
        return shown;
    };
    const auto refused = [&](const PostingRequest &shown) {
        try {
            treasury::postDraft(ctx(), shown);
        } catch (const treasury::DraftChanged &e) {
            return e.message().split(QLatin1Char('\n'));
        }
        return QStringList();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const bool catalan = std::string_view(c.language) == "cat";
        strings::interfaceSettings() = {QLatin1String(c.language), catalan ? 10000 : 20000};

        // 75.000 of invoice 2 staged; another program posts them meanwhile.
        const qint32 sale = receivable("100000", "0", QStringLiteral("2"));
        treasury::stageRow(ctx(), sale, amount("75000"));
        const PostingRequest collecting = refusalOf(Side::Receivables);
        treasury::postDraft(ctx(), {Side::Receivables, 1, Date(2001, 6, 14), QStringLiteral("2001")});
        EXPECT_TRUE(refused(collecting).contains(c.collected))
            << refused(collecting).join(QLatin1Char('\n')).toStdString();

        // Invoice B-7 of 2000 staged; another program takes it out of the draft list.
        testsupport::ReceivedInvoice inv;
        inv.data = Date(2000, 11, 2);
        inv.Proveidor = 7;
        inv.TOTAL = amount("40000");
        testsupport::PortfolioRow row;
        row.data = inv.data;
        row.proveedor = 7;
        row.In_Out = QStringLiteral("In");
        row.Factura = QStringLiteral("B-7");
        row.Total = amount("40000");
        row.FrasIn = testsupport::addReceivedInvoice(before, inv);
        const qint32 purchase = testsupport::addPortfolioRow(before, row);
        treasury::stageRow(ctx(), purchase, Currency());
        const PostingRequest paying = refusalOf(Side::Payables);
        ASSERT_TRUE(treasury::unstageRow(ctx(), purchase));
        EXPECT_TRUE(refused(paying).contains(c.takenOut)) << refused(paying).join(QLatin1Char('\n')).toStdString();
    }
    strings::resetInterfaceSettings();
}

} // namespace
