// Disbursements and provisions of funds without a window: the checks in
// their order, the year's one numbering, the Suplidos row written with its
// movement on the side of its kind, all or nothing, and read back.
#include "purchases/disbursements.h"
#include "shell/common/save_refused.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

using namespace purchases;
using text::Currency;
using text::Date;

namespace {

// Works on a company with the treasury on, where an entry lives in two databases: its row in
// Supl.mdb and its movement in tesorer.mdb. Tests build an entry, save it with saveDisbursement
// and then look at both sides, through readDisbursement or directly through rowCount() and
// movements(). A modification must first pass through reopened(), which gives the entry what the
// save expects of a stored one.
class DisbursementsTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The counterparts the entries name: a disbursement's supplier, a provision's client.
        testsupport::keepSupplier(testCompany.yearDir(), 4, QStringLiteral("ALMACENES O'NEILL"));
        testsupport::keepCustomer(testCompany.yearDir(), 4, QStringLiteral("ALMACENES O'NEILL"));
        testsupport::keepCustomer(testCompany.yearDir(), 9, QStringLiteral("Peña Ibáñez"));
    }
    store::YearContext ctx() const { return testCompany.yearContext(); }
    std::filesystem::path yearFile(const char *name) const { return testCompany.yearFile(name); }

    static Disbursement entry(DisbursementKind kind, const char *total, qint32 counterpart = 4, qint32 bank = 1)
    {
        Disbursement d;
        d.data = Date(2008, 3, 12);
        // The kind decides whose number this is: the movement carries it as supplier for a
        // disbursement and as client for a provision.
        d.Proveidor = counterpart;
        d.NomProveidor = QStringLiteral("ALMACENES O'NEILL");
        d.TOTAL = Currency::parse(QLatin1String(total));
        d.descripcio = QStringLiteral("F-12");
        d.kind = kind;
        d.entidad = bank;
        return d;
    }

    // d as the save of stored entry n reopened just now takes it.
    Disbursement reopened(Disbursement d, qint32 n, bool treasury) const
    {
        // Entry n must exist, as the result is dereferenced at once. The read has to come right
        // before the save and use the same treasury setting.
        d.asRead = readDisbursement(ctx(), QString::number(n), treasury)->asRead;
        return d;
    }

    // The movements of the year as "Supl entidad proveedor cliente D H concepto".
    QStringList movements() const
    {
        QStringList out;
        dao::Database db = dao::Database::open(yearFile("tesorer.mdb"));
        // Supl links a movement to its entry's number and 0 means no link, so other movements stay
        // out. The order is fixed so that lists can be compared whole.
        dao::Statement st = db.prepare(QStringLiteral("SELECT Supl, entidad, proveedor, cliente, D, H, concepto FROM "
                                                      "movimientos WHERE Supl <> 0 ORDER BY Supl, Id"));
        while (st.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(st.column(0).toLong())
                       .arg(st.column(1).toLong())
                       .arg(st.column(2).toLong())
                       .arg(st.column(3).toLong())
                       .arg(st.column(4).toCurrency().formatAmount(), st.column(5).toCurrency().formatAmount(),
                           st.column(6).toString());
        return out;
    }
    qint64 rowCount() const
    {
        // Counts the stored rows directly, so a half-written entry shows even if reading it back
        // would fail.
        dao::Database db = dao::Database::open(yearFile("Supl.mdb"));
        return db.scalar(QStringLiteral("SELECT count(*) FROM Suplidos")).toLong();
    }
};

DisbursementFields good()
{
    // Passes each check while March is open: the cases below change one thing in it and must get
    // one refusal.
    DisbursementFields f;
    f.dia = QStringLiteral("12");
    f.mes = QStringLiteral("3");
    f.year = 2008;
    // The typed client has to equal the chosen name exactly; "Almacenes Sur" against "ALMACENES
    // SUR" is refused with 638.
    f.client = f.chosenName = QStringLiteral("ALMACENES SUR");
    f.total = QStringLiteral("125,40");
    // The bank is only required with the treasury on, so the blank bank case depends on this.
    f.treasury = true;
    f.bankText = QStringLiteral("CAJA");
    return f;
}

TEST(DisbursementChecks, FirstFailingCheckInOrder)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(DisbursementFields &);
        int message;
        shell::EntryField field;
        // dateFirst marks the cases where the date check tells 619 before the refusal; emptyMonth
        // those where the caller is to empty the month.
        bool dateFirst, emptyMonth;
    };
    using F = shell::EntryField;
    const Case cases[] = {
        {"no day",
            [](DisbursementFields &f) {
                // Day and client are both empty and only 635 is expected: the day is checked
                // before the counterpart.
                f.dia.clear();
                f.client.clear();
            },
            635, F::Day, false, false},
        {"day no number", [](DisbursementFields &f) { f.dia = QStringLiteral("-"); }, 636, F::Day, false, false},
        {"day above 31", [](DisbursementFields &f) { f.dia = QStringLiteral("32"); }, 636, F::Day, false, false},
        {"no such date",
            [](DisbursementFields &f) {
                // 30 is within 1 to 31, so 636 lets it pass; 30 February then fails as a date. An
                // empty month ends the same way.
                f.dia = QStringLiteral("30");
                f.mes = QStringLiteral("2");
            },
            637, F::Day, true, false},
        {"empty month", [](DisbursementFields &f) { f.mes.clear(); }, 637, F::Day, true, false},
        {"locked month new", [](DisbursementFields &f) { f.mes = QStringLiteral("5"); }, 622, F::Month, false, true},
        {"locked month reopened",
            [](DisbursementFields &f) {
                f.mes = QStringLiteral("5");
                // A reopened entry is refused in a locked month like a new one, but its month is
                // left in the field.
                f.newEntry = false;
            },
            622, F::Month, false, false},
        {"no counterpart", [](DisbursementFields &f) { f.client.clear(); }, 638, F::Party, false, false},
        {"typed not taken", [](DisbursementFields &f) { f.client = QStringLiteral("Almacenes Sur"); }, 638, F::Party,
            false, false},
        {"nothing chosen after a kind switch", [](DisbursementFields &f) { f.chosenName.clear(); }, 638, F::Party,
            false, false},
        {"zero total", [](DisbursementFields &f) { f.total = QStringLiteral("0,00"); }, 643, F::Total, false, false},
        {"dash total", [](DisbursementFields &f) { f.total = QStringLiteral("-"); }, 643, F::Total, false, false},
        {"empty total", [](DisbursementFields &f) { f.total.clear(); }, 643, F::Total, false, false},
        {"blank bank", [](DisbursementFields &f) { f.bankText.clear(); }, 6678, F::Bank, false, false},
    };
    // Only May is locked, and good() is in March, so just the two cases that set month 5 meet it.
    const auto mayLocked = [](int month) { return month == 5; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DisbursementFields f = good();
        c.change(f);
        const shell::CheckOutcome failed = Valida_Apunt(f, mayLocked);
        ASSERT_FALSE(failed.ok());
        // The date check's own 619 first, after a beep; then the refusal, informing.
        ASSERT_EQ(failed.notices.size(), c.dateFirst ? 2u : 1u);
        if (c.dateFirst) {
            EXPECT_EQ(failed.notices[0].text, strings::str(619));
            EXPECT_TRUE(failed.notices[0].beep);
        }
        // The refusal is the last notice, whether or not 619 came before it.
        EXPECT_EQ(failed.notices.back().text, strings::str(c.message));
        EXPECT_EQ(failed.notices.back().kind, shell::NoticeKind::Information);
        EXPECT_EQ(failed.focus, c.field);
        EXPECT_EQ(failed.emptyMonth, c.emptyMonth);
    }
}

TEST(DisbursementChecks, PassingEntryGivesItsDate)
{
    Date when;
    DisbursementFields f = good();
    f.total = QStringLiteral("-12,50"); // a negative total is saved
    const auto noneLocked = [](int) { return false; };
    // The date goes out through the optional last argument, built from the day, the month and the
    // year 2008.
    EXPECT_TRUE(Valida_Apunt(f, noneLocked, &when).ok());
    EXPECT_EQ(when, Date(2008, 3, 12));
    // With the treasury off, the blank bank that gave 6678 above no longer matters.
    f.treasury = false;
    f.bankText.clear();
    EXPECT_TRUE(Valida_Apunt(f, noneLocked).ok());
}

TEST_F(DisbursementsTest, NumbersFollowOneSequenceForBothKinds)
{
    EXPECT_EQ(nextDisbursementOrdre(ctx()), 1);
    // The empty last argument means a new entry; passing a number there modifies the entry that
    // has it.
    const DisbursementSave first = saveDisbursement(ctx(), entry(DisbursementKind::Provision, "10"), true, {});
    EXPECT_EQ(first.number, 1);
    // Rows 2 to 7 alternate, even ones "S" and odd ones "P", so a count kept for each kind would
    // not arrive at 8.
    for (int i = 2; i <= 7; ++i)
        testsupport::addDisbursement(testCompany.yearDir(),
            {.Ordre = i, .data = Date(2008, 1, 1), .Tipus = i % 2 ? QStringLiteral("P") : QStringLiteral("S")});
    Disbursement d = entry(DisbursementKind::Disbursement, "20");
    // For a new entry a "-" asks for the entry's own number as description, here "8"; the save
    // returns the text it stored.
    d.descripcio = QStringLiteral("-");
    const DisbursementSave eighth = saveDisbursement(ctx(), d, true, {});
    EXPECT_EQ(eighth.number, 8);
    EXPECT_EQ(eighth.affected, 1);
    EXPECT_EQ(eighth.descripcio, QStringLiteral("8"));

    const std::optional<Disbursement> back = readDisbursement(ctx(), QStringLiteral("8"), true);
    // Asserted because the lines below dereference the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->descripcio, QStringLiteral("8"));
    EXPECT_EQ(back->NomProveidor, QStringLiteral("ALMACENES O'NEILL"));
    EXPECT_EQ(back->data, Date(2008, 3, 12));
    EXPECT_EQ(back->TOTAL, Currency::parse(QStringLiteral("20")));
    EXPECT_EQ(back->entidad, 1);
    EXPECT_EQ(readDisbursement(ctx(), QStringLiteral("1"), true)->kind, DisbursementKind::Provision);
}

TEST_F(DisbursementsTest, MovementSideFollowsTheKindAndIsRewrittenOnModify)
{
    const qint32 n = saveDisbursement(ctx(), entry(DisbursementKind::Disbursement, "-30,5", 4, 1), true, {}).number;
    // A disbursement goes to H even when negative: -30,50 stays there with its sign instead of
    // moving to D.
    EXPECT_EQ(movements(), QStringList {QStringLiteral("1 1 4 0 0,00 -30,50 Suplido. F-12")});

    // Modified into a provision: the same number, the movement moved to D with the client.
    Disbursement p = entry(DisbursementKind::Provision, "45", 9, 2);
    p.descripcio = QStringLiteral("-");
    // The last argument n makes this a modification; reopened() is evaluated first and so reads
    // the entry as it stood before.
    const DisbursementSave s = saveDisbursement(ctx(), reopened(p, n, true), true, n);
    EXPECT_EQ(s.number, n);
    EXPECT_EQ(s.descripcio, QStringLiteral("-")); // a modified entry keeps "-"
    // Bank, counterpart, side and text have all changed under the same number 1. Supplier is 0 and
    // client 9, and the former movement is not left beside it.
    EXPECT_EQ(movements(), QStringList {QStringLiteral("1 2 0 9 45,00 0,00 Provisión. -")});
    EXPECT_EQ(rowCount(), 1);

    // With the treasury off the old movement stays as it was.
    saveDisbursement(ctx(), reopened(entry(DisbursementKind::Disbursement, "99", 4, 0), n, false), false, n);
    EXPECT_EQ(movements(), QStringList {QStringLiteral("1 2 0 9 45,00 0,00 Provisión. -")});
    // The entry itself did change, so after this save its kind and the old movement no longer
    // agree.
    EXPECT_EQ(readDisbursement(ctx(), QStringLiteral("1"), false)->kind, DisbursementKind::Disbursement);
}

TEST_F(DisbursementsTest, UpdateOfAVanishedEntryWritesNothing)
{
    // No entry 42 exists. The exact type is expected, because a vanished entry is a refusal of its
    // own and must not be turned into a new row.
    EXPECT_THROW(saveDisbursement(ctx(), entry(DisbursementKind::Disbursement, "5"), true, 42), shell::SaveRefused);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(movements().isEmpty());
}

TEST_F(DisbursementsTest, AFailedMovementLeavesNoEntryAndNoLostMovement)
{
    // Saved before the trigger exists, so there is a sound entry with a movement to lose.
    const qint32 n = saveDisbursement(ctx(), entry(DisbursementKind::Disbursement, "5"), true, {}).number;
    {
        // The movement's insert is refused by the engine.
        dao::Database db = dao::Database::open(yearFile("tesorer.mdb"));
        // RAISE(ABORT) makes the insert fail inside the engine, so the save breaks at its second
        // half, the movement.
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movimientos BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    EXPECT_ANY_THROW(saveDisbursement(ctx(), entry(DisbursementKind::Disbursement, "6"), true, {}));
    // Still the one row: the new entry was not kept without its movement.
    EXPECT_EQ(rowCount(), 1);
    // The harder case: a modification replaces the old movement, so a failed insert must bring
    // back both that movement and the entry's former values.
    EXPECT_ANY_THROW(saveDisbursement(ctx(), reopened(entry(DisbursementKind::Provision, "7"), n, true), true, n));
    EXPECT_EQ(readDisbursement(ctx(), QString::number(n), true)->kind, DisbursementKind::Disbursement);
    EXPECT_EQ(movements().size(), 1);
}

TEST_F(DisbursementsTest, ReadingANumberWithoutRowGivesNothing)
{
    EXPECT_FALSE(readDisbursement(ctx(), QStringLiteral("3"), true));
    // A text that is no number gives an empty result too, not an exception.
    EXPECT_FALSE(readDisbursement(ctx(), QStringLiteral("x"), true));
}

TEST_F(DisbursementsTest, ClientCheckMatchesTheWholeName)
{
    // Accent and apostrophe together test that the name reaches the lookup unchanged.
    const qint32 anec = testsupport::addCustomer(testCompany.yearDir(), {.nom = QStringLiteral("L'ÀNEC SL")});
    EXPECT_TRUE(Verifica_Client(ctx(), QStringLiteral("L'ÀNEC SL")));
    // The beginning of a stored name is not enough, and neither is an empty one.
    EXPECT_FALSE(Verifica_Client(ctx(), QStringLiteral("L'ÀNEC")));
    EXPECT_FALSE(Verifica_Client(ctx(), QString()));
    // By number: that client under that name, not another one of it.
    const qint32 other = testsupport::addCustomer(testCompany.yearDir(), {.nom = QStringLiteral("Bodegas Roca")});
    EXPECT_TRUE(Verifica_Client(ctx(), QStringLiteral("L'ÀNEC SL"), anec));
    // The name exists and the number exists, but they belong to different clients, so the pair is
    // refused.
    EXPECT_FALSE(Verifica_Client(ctx(), QStringLiteral("L'ÀNEC SL"), other));
}

} // namespace
