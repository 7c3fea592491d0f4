/*
 * Tests entries that move an amount between two accounts, each side being a bank or another
 * account, and the movements written from them. A test adds accounts, builds an entry with
 * entry(), stores it with save() and compares entries() and legs(), the two tables read back as
 * text. Entry numbers come from the stored rows, so the order of saves and deletions decides the
 * numbers expected. The last tests cover the search: its SQL text, the rows it lists and the typed
 * amounts it refuses.
 */
#include "other_movements_fixture.h"

#include "platform/dao/database.h"
#include "tests/support/test_rows.h"

namespace {

using namespace treasurytest;
using treasury::OtherMovementsFilter;

// A side on a bank writes one movement and a side on another account writes none, so the four
// pairings give one, one, two and no rows. The cuenta field holds the opposite side if that is
// another account, and 0 if it is a bank.
TEST_F(OtherMovementsTest, EachCombinationOfSidesWritesItsMovements)
{
    const qint32 bankA = addBank(QStringLiteral("Banco A"));
    const qint32 bankB = addBank(QStringLiteral("Banco B"));
    const qint32 otherX = addOther(QStringLiteral("Socios"));
    const qint32 otherY = addOther(QStringLiteral("Prestamo"));
    struct Case {
        const char *what;
        qint32 saleBank, saleOther, entraBank, entraOther;
        std::vector<std::string> legs; // data|entidad|cuenta|Otros|concepto|D|H
    };
    const std::string a = std::to_string(bankA), b = std::to_string(bankB);
    const std::string x = std::to_string(otherX), y = std::to_string(otherY);
    // The side the money leaves has 125.5 in H, the last field, and the side it enters has it in
    // D; "bank to bank" shows both under the same entry number 1.
    const Case cases[] = {
        {"bank to other", bankA, 0, 0, otherY, {"2008-03-15|" + a + "|" + y + "|1|Traspaso|0|125.5"}},
        {"other to bank", 0, otherX, bankB, 0, {"2008-03-15|" + b + "|" + x + "|1|Traspaso|125.5|0"}},
        {"bank to bank", bankA, 0, bankB, 0,
            {"2008-03-15|" + a + "|0|1|Traspaso|0|125.5", "2008-03-15|" + b + "|0|1|Traspaso|125.5|0"}},
        {"other to other", 0, otherX, 0, otherY, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied before each case, so the entry gets number 1 again and legs()
        // lists the movements of this case alone.
        dao::Database::open(tesorer()).execute(QStringLiteral("DELETE FROM otros_movimientos"));
        testsupport::writeByHand(tesorer(), QStringLiteral("DELETE FROM movimientos"));
        const qint32 n
            = save(entry(Date(2008, 3, 15), "Traspaso", "125,50", c.saleBank, c.saleOther, c.entraBank, c.entraOther));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(entries(),
            std::vector<std::string>(
                {"1|2008-03-15|Traspaso|125.5|" + std::to_string(c.saleBank) + "|" + std::to_string(c.saleOther) + "|"
                    + std::to_string(c.entraBank) + "|" + std::to_string(c.entraOther)}));
        EXPECT_EQ(legs(), c.legs);
    }
}

// The next number is one above the highest stored; it is not a counter that remembers what it
// gave.
TEST_F(OtherMovementsTest, NumbersStartAtOneAndAFreedTopNumberIsGivenAgain)
{
    EXPECT_EQ(treasury::Seguent_Asiento(ctx()), 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(save(entry(Date(2008, 1, 2), "Caja", "10", 1, 0, 1, 0)), i);
    // Without 5 the highest is 4, so the next save takes 5 again.
    treasury::deleteOtherMovement(ctx(), 5);
    EXPECT_EQ(save(entry(Date(2008, 1, 2), "Caja", "10", 1, 0, 1, 0)), 5);
    // 3 is below the top: the highest stays 5, the next number is 6 and the gap is not filled.
    treasury::deleteOtherMovement(ctx(), 3);
    EXPECT_EQ(save(entry(Date(2008, 1, 2), "Caja", "10", 1, 0, 1, 0)), 6);
}

TEST_F(OtherMovementsTest, TheConceptIsStoredAsTypedInBothTables)
{
    const qint32 other = addOther(QStringLiteral("Socios"));
    // The apostrophe would end an SQL literal if the concept were pasted into the statement, and
    // the blank at the end would show a trim. The negative amount must stay on the outgoing side,
    // as -5 in H, and not turn into a positive D.
    save(entry(Date(2008, 2, 1), "D'Amic +10% ", "-5", 1, 0, 0, other));
    EXPECT_EQ(entries(), std::vector<std::string>({"1|2008-02-01|D'Amic +10% |-5|1|0|0|" + std::to_string(other)}));
    EXPECT_EQ(legs(), std::vector<std::string>({"2008-02-01|1|" + std::to_string(other) + "|1|D'Amic +10% |0|-5"}));
}

TEST_F(OtherMovementsTest, AModificationKeepsItsNumberWithNewRows)
{
    const qint32 bank = addBank(QStringLiteral("Banco"));
    const qint32 other = addOther(QStringLiteral("Socios"));
    // Entry 1 goes from bank to bank and has two legs. The change below leaves it with one, so an
    // old leg that was not removed would show in legs().
    save(entry(Date(2008, 1, 2), "Uno", "10", 1, 0, bank, 0));
    save(entry(Date(2008, 1, 3), "Dos", "20", bank, 0, 0, other));
    const auto oldEntryIds = ids("otros_movimientos");
    const auto oldLegIds = ids("movimientos");

    // The second argument of save() is the number of the stored entry to replace, and the same
    // number comes back; without it the entry would become number 3.
    EXPECT_EQ(save(entry(Date(2008, 4, 9), "Uno bis", "11", 0, other, 1, 0), 1), 1);
    EXPECT_EQ(entries(),
        std::vector<std::string>({"1|2008-04-09|Uno bis|11|0|" + std::to_string(other) + "|1|0",
            "2|2008-01-03|Dos|20|" + std::to_string(bank) + "|0|0|" + std::to_string(other)}));
    EXPECT_EQ(legs(),
        std::vector<std::string>({"2008-01-03|" + std::to_string(bank) + "|" + std::to_string(other) + "|2|Dos|0|20",
            "2008-04-09|1|" + std::to_string(other) + "|1|Uno bis|11|0"}));
    // New ids show that the rows were deleted and inserted again, not updated in place, which the
    // texts above cannot tell.
    EXPECT_NE(ids("otros_movimientos"), oldEntryIds);
    EXPECT_NE(ids("movimientos"), oldLegIds);
}

TEST_F(OtherMovementsTest, AFailedModificationKeepsTheStoredEntryAndItsMovements)
{
    const qint32 bank = addBank(QStringLiteral("Banco"));
    save(entry(Date(2008, 1, 2), "Uno", "10", 1, 0, bank, 0));
    const auto before = entries();
    const auto legsBefore = legs();
    // The insert fails after the stored rows were deleted: the concept is one character too long.
    EXPECT_THROW(save(entry(Date(2008, 1, 5), std::string(41, 'x').c_str(), "12", 1, 0, bank, 0), 1), dao::Error);
    // The deletion has to be undone together with the failed insert; otherwise entry 1 would be
    // gone with nothing in its place.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(legs(), legsBefore);
    // The same failure without a number goes the way of a new entry, which must leave no row
    // behind either.
    EXPECT_THROW(save(entry(Date(2008, 1, 5), std::string(41, 'x').c_str(), "12", 1, 0, bank, 0)), dao::Error);
    EXPECT_EQ(entries(), before);
}

TEST_F(OtherMovementsTest, DeletingAnEntryRemovesBothLegsAndNothingElse)
{
    const qint32 bank = addBank(QStringLiteral("Banco"));
    testsupport::Movement collection;
    collection.data = Date(2008, 1, 2);
    collection.FrasOut = 3;
    collection.D = amount("50");
    testsupport::addMovement(yearDir(), collection);
    save(entry(Date(2008, 1, 2), "Uno", "10", 1, 0, bank, 0));
    save(entry(Date(2008, 1, 3), "Dos", "20", 1, 0, bank, 0));
    treasury::deleteOtherMovement(ctx(), 1);
    EXPECT_EQ(
        rows(tesorer(), QStringLiteral("SELECT asiento FROM otros_movimientos")), std::vector<std::string>({"2"}));
    // A row reads Otros, then FrasOut: the invoice's collection is "0|3" and the legs of entry 2
    // are "2|0". The collection has the date of entry 1 and is still passed over.
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT Otros, FrasOut FROM movimientos ORDER BY Id")),
        std::vector<std::string>({"0|3", "2|0", "2|0"}));
}

// Number 0 is "no origin" for a movement: an entry numbered 0, as an exchange
// file may bring one, deletes and rewrites its own legs and no movement of
// another origin or of none.
TEST_F(OtherMovementsTest, AnEntryNumberedZeroTouchesOnlyItsOwnLegs)
{
    const qint32 bank = addBank(QStringLiteral("Banco"));
    const qint32 other = addOther(QStringLiteral("Socios"));
    const treasury::OtherMovement zero = entry(Date(2008, 1, 2), "Cero", "10", 1, 0, bank, 0);
    {
        dao::Database db = dao::Database::open(tesorer());
        db.execute(QStringLiteral("INSERT INTO otros_movimientos (asiento, data, concepto, Importe, "
                                  "cta_sale_tesoreria, cta_entra_tesoreria) VALUES (0, ?, ?, ?, 1, ?)"),
            {zero.data, zero.concepto, zero.Importe, bank});
    }
    // Otros is not set, so these rows carry 0, just as the legs of an entry numbered 0 do.
    const auto movement = [&](qint32 entidad, const char *concepto, const char *d, const char *h, qint32 FrasOut) {
        testsupport::Movement m;
        m.data = Date(2008, 1, 2);
        m.entidad = entidad;
        m.concepto = QString::fromLatin1(concepto);
        m.D = amount(d);
        m.H = amount(h);
        m.FrasOut = FrasOut;
        m.cliente = FrasOut;
        testsupport::addMovement(yearDir(), m);
    };
    movement(1, "Cero", "0", "10", 0); // its legs
    movement(bank, "Cero", "10", "0", 0);
    // Same date, entity, concept and amount as the first leg, but with the 10 in D instead of H; a
    // match that ignored the side would take it.
    movement(1, "Cero", "10", "0", 0); // of no origin, but no leg of it
    movement(bank, "Cobro", "10", "0", 3); // an invoice's
    // This leg gets Id 5, so the rows to be left alone are 3, 4 and 5, while 1 and 2 are the legs
    // of entry 0.
    save(entry(Date(2008, 1, 3), "Uno", "20", 1, 0, 0, other));
    const auto others = [&] {
        return rows(tesorer(),
            QStringLiteral("SELECT entidad, concepto, D, H, FrasOut, Otros FROM movimientos WHERE "
                           "Id BETWEEN 3 AND 5 ORDER BY Id"));
    };
    const std::vector<std::string> kept = others();
    ASSERT_EQ(kept.size(), 3U);

    // The stored legs hold 10 and the changed entry says 12, so looking for the old legs by the
    // new amount would find none.
    treasury::OtherMovement changed = zero;
    changed.Importe = amount("12");
    save(changed, 0);
    EXPECT_EQ(others(), kept);
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT entidad, D, H FROM movimientos WHERE Id > 5 ORDER BY Id")),
        (std::vector<std::string> {"1|0|12", std::to_string(bank) + "|12|0"}));

    treasury::deleteOtherMovement(ctx(), 0);
    EXPECT_EQ(others(), kept);
    // Three rows in total also prove that the first pair of legs, Ids 1 and 2, went with the
    // change above.
    EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT count(*) FROM movimientos")), std::vector<std::string> {"3"});
    EXPECT_EQ(entries(), (std::vector<std::string> {"1|2008-01-03|Uno|20|1|0|0|" + std::to_string(other)}));
}

TEST_F(OtherMovementsTest, ReadingAnEntryBack)
{
    const qint32 other = addOther(QStringLiteral("Socios"));
    save(entry(Date(2008, 6, 30), "Aportación", "1234,5", 0, other, 1, 0));
    const auto m = treasury::readOtherMovement(ctx(), 1);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->data, Date(2008, 6, 30));
    EXPECT_EQ(m->concepto, QStringLiteral("Aportación"));
    EXPECT_EQ(m->Importe, amount("1234,5"));
    EXPECT_EQ(m->cta_sale_otra, other);
    EXPECT_EQ(m->cta_entra_tesoreria, 1);
    // A number with no entry gives an empty optional, not an exception or a blank entry.
    EXPECT_FALSE(treasury::readOtherMovement(ctx(), 2).has_value());
}

// Base filter: the full year, with no account and no amount. A bound on the edge of the year adds
// no condition, so changing one field shows what that field does by itself.
OtherMovementsFilter yearFilter()
{
    OtherMovementsFilter f;
    f.year = 2008;
    f.start = Date(2008, 1, 1);
    f.end = Date(2008, 12, 31);
    return f;
}

TEST_F(OtherMovementsTest, SearchFiltersAndTheirRows)
{
    const qint32 socios = addOther(QStringLiteral("Socios"));
    const qint32 prestamo = addOther(QStringLiteral("Prestamo"));
    // The numbers run against the dates, so sorting by number alone would fail; 3 and 4 share a
    // day, and that tie falls to the number.
    save(entry(Date(2008, 12, 31), "d", "12,5", 1, 0, 0, socios)); // 1
    save(entry(Date(2008, 1, 1), "a", "100", 0, socios, 1, 0)); // 2
    save(entry(Date(2008, 3, 1), "b", "100", 1, 0, 0, prestamo)); // 3
    save(entry(Date(2008, 3, 1), "c", "-7", 0, prestamo, 0, socios)); // 4
    struct Case {
        const char *what;
        Date start, end;
        const char *op, *amount;
        qint32 account;
        std::vector<std::string> asientos;
    };
    const Date first(2008, 1, 1), last(2008, 12, 31);
    // Results come in date order: "<= 12,50" keeps the -7 of 1 March and the 12.5 of 31 December,
    // hence 4 before 1. Socios pays in entry 2 and receives in 1 and 4, and is found on both
    // sides.
    const Case cases[] = {
        {"the whole year, by date then number", first, last, "", "", 0, {"2", "3", "4", "1"}},
        {"start moved", Date(2008, 3, 1), last, "", "", 0, {"3", "4", "1"}},
        {"end moved", first, Date(2008, 3, 1), "", "", 0, {"2", "3", "4"}},
        {"both moved", Date(2008, 1, 2), Date(2008, 12, 30), "", "", 0, {"3", "4"}},
        {"one day", Date(2008, 12, 31), Date(2008, 12, 31), "", "", 0, {"1"}},
        {"amount without operator", first, last, "", "100", 0, {"2", "3"}},
        {"decimal comma", first, last, "=", "12,5", 0, {"1"}},
        {"decimal point", first, last, "=", "12.5", 0, {"1"}},
        {"below", first, last, "<=", "12,50", 0, {"4", "1"}},
        {"not equal", first, last, "<>", "100", 0, {"4", "1"}},
        {"account on either side", first, last, "", "", socios, {"2", "4", "1"}},
        {"account with dates", Date(2008, 2, 1), last, "", "", socios, {"4", "1"}},
        {"account with amount", first, last, ">=", "100", socios, {"2"}},
        {"an operator outside the list is '='", first, last, "; drop", "100", 0, {"2", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OtherMovementsFilter f = yearFilter();
        f.start = c.start;
        f.end = c.end;
        f.op = QString::fromLatin1(c.op);
        f.amount = QString::fromLatin1(c.amount);
        // 0 in a case stands for no account; the field then stays as yearFilter() left it.
        if (c.account)
            f.account = c.account;
        std::vector<std::string> got;
        for (const treasury::OtherMovement &m : treasury::searchOtherMovements(ctx(), f))
            got.push_back(std::to_string(m.asiento));
        EXPECT_EQ(got, c.asientos);
        // The stored query holds the search.
        EXPECT_EQ(rows(tesorer(), QStringLiteral("SELECT asiento FROM SelOtros_movimientos ORDER BY data, asiento")),
            c.asientos);
    }
}

TEST_F(OtherMovementsTest, StatementsOfTheSearch)
{
    OtherMovementsFilter f = yearFilter();
    // Both bounds match the year, so there is no where clause, and its empty place leaves two
    // blanks.
    EXPECT_EQ(treasury::otherMovementsStatement(f),
        QStringLiteral("select * from otros_movimientos  order by data asc, Asiento asc"));
    f.start = Date(2008, 3, 1);
    EXPECT_EQ(treasury::otherMovementsStatement(f),
        QStringLiteral("select * from otros_movimientos where data >= '2008-03-01' order by data asc, Asiento asc"));
    // The amount condition is repeated in each half of the "or", so it limits both sides. Amounts
    // are compared in ten-thousandths: 100 becomes 1000000.
    f = yearFilter();
    f.account = 170;
    f.op = QStringLiteral(">=");
    f.amount = QStringLiteral("100");
    EXPECT_EQ(treasury::otherMovementsStatement(f),
        QStringLiteral("select * from otros_movimientos where (cta_entra_otra=170 and importe >= 1000000) or "
                       "(cta_sale_otra=170 and importe >= 1000000) order by data asc, Asiento asc"));
    // The amount as the box shows it: "1.234" is 1,234 euros, or 1234 whole pesetas.
    f = yearFilter();
    f.amount = QStringLiteral("1.234");
    EXPECT_EQ(treasury::otherMovementsStatement(f),
        QStringLiteral("select * from otros_movimientos where importe = 12340 order by data asc, Asiento asc"));
    // With whole units the point groups thousands: 1234 times 10000 is 12340000, against 1.234
    // times 10000, or 12340, above.
    f.wholeUnits = true;
    EXPECT_EQ(treasury::otherMovementsStatement(f),
        QStringLiteral("select * from otros_movimientos where importe = 12340000 order by data asc, Asiento asc"));
}

TEST_F(OtherMovementsTest, TypedTextThatIsNoAmountListsNothing)
{
    // The stored amount is 10, so a reading that took the leading number of "10 or 1=1" and
    // dropped the rest would list this entry.
    save(entry(Date(2008, 1, 2), "Uno", "10", 1, 0, 1, 0));
    for (const char *typed : {"-", "1' or 1=1", "abc", "10 or 1=1"}) {
        SCOPED_TRACE(typed);
        OtherMovementsFilter f = yearFilter();
        f.amount = QString::fromLatin1(typed);
        EXPECT_EQ(treasury::otherMovementsStatement(f), std::nullopt);
        EXPECT_TRUE(treasury::searchOtherMovements(ctx(), f).empty());
        // No statement was stored from the text, and the table is whole.
        EXPECT_TRUE(
            rows(tesorer(), QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'SelOtros_movimientos'"))
                .empty());
        EXPECT_EQ(entries().size(), 1U);
    }
}

} // namespace
