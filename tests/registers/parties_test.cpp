// Customers and suppliers without a window: the list, a save new and changed
// with the copies of the name, the delete checks, the module switches.
#include "registers_fixture.h"

#include "registers/parties.h"
#include "store/closes_moved.h"

#include <tuple>

using namespace registers;
using registerstest::RegistersTest;
using text::Currency;

namespace {

// Fills the ten text fields with fixed values, so a test sets just what it is about. The key, RE
// and saldo stay as PartyRecord starts them.
PartyRecord party(const QString &nom)
{
    PartyRecord r;
    r.nom = nom;
    r.direccio = QStringLiteral("C/ Major, 3");
    r.poblacio = QStringLiteral("Vic");
    r.provincia = QStringLiteral("Barcelona");
    r.cp = QStringLiteral("08500");
    r.NIF = QStringLiteral("B12345678");
    r.telefon = QStringLiteral("+34 938 000");
    r.fax = QStringLiteral("938 001");
    r.email = QStringLiteral("a@b.es");
    r.web = QStringLiteral("b.es");
    return r;
}

// Every TEST_P below runs twice, as a customer and as a supplier. The helpers turn the kind into
// the right list, invoice table, type letter and column, so the test bodies name neither kind
// unless the results differ.
class Parties : public RegistersTest, public testing::WithParamInterface<PartyKind> {
protected:
    PartyKind kind() const { return GetParam(); }
    bool customers() const { return kind() == PartyKind::Customer; }

    // Saves r as a new party and hands back the key the save gave it. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failure the test
    // runs on with whatever key came back.
    qint32 add(const PartyRecord &r)
    {
        const SaveResult s = saveParty(ctx, kind(), r, true);
        EXPECT_EQ(s.status, SaveResult::Saved) << s.failure.toStdString();
        EXPECT_EQ(s.rows, 1);
        return s.key;
    }
    qint32 add(const QString &nom) { return add(party(nom)); }
    // The list as the register window reads it.
    std::vector<shell::ListItem> listed() const
    {
        // Both lists are asked for in upper case, so the names expected below are in capitals
        // however they were typed.
        return customers() ? shell::clientItems(ctx, shell::NameCase::Upper)
                           : shell::supplierItems(ctx, shell::NameCase::Upper);
    }
    QStringList names() const
    {
        QStringList out;
        for (const shell::ListItem &l : listed())
            out << l.text;
        return out;
    }
    // Rows of other subsystems that name party key with its copied name.
    void addInvoice(int ordre, qint32 key, const QString &name)
    {
        // Customers are named in issued invoices, suppliers in received ones. The name is given
        // apart from the key, so a test can plant a copy that no longer matches the register.
        if (customers())
            addIssuedInvoice(ordre, key, name);
        else
            addReceivedInvoice(ordre, key, name);
    }
    QStringList invoiceNames() const
    {
        // Each row comes back as one text with its columns joined by "|", such as "1|New name".
        // Sorting by Ordre puts the rows in the order the tests number them.
        return customers()
            ? rows(yearFile("FrasOUT.mdb"), QStringLiteral("SELECT Client, NomClient FROM FrasOut ORDER BY Ordre"))
            : rows(yearFile("FrasIN.mdb"), QStringLiteral("SELECT Proveidor, NomProveidor FROM FrasIN ORDER BY Ordre"));
    }
    // Customers and suppliers share the Suplidos table and may have the same number, so a
    // disbursement belongs to a party only if both the number and this letter match.
    QString ownType() const { return customers() ? QStringLiteral("P") : QStringLiteral("S"); }
    QString otherType() const { return customers() ? QStringLiteral("S") : QStringLiteral("P"); }
    // Movements and portfolio rows have a column for each kind; this is the one that holds the
    // party under test.
    const char *movementColumn() const { return customers() ? "cliente" : "proveedor"; }
};

INSTANTIATE_TEST_SUITE_P(Registers, Parties, testing::Values(PartyKind::Customer, PartyKind::Supplier),
    [](const testing::TestParamInfo<PartyKind> &param) {
        // The text ends the test's name in the report. GoogleTest wants it unique and made of
        // letters, digits and underscores.
        return param.param == PartyKind::Customer ? "Customers" : "Suppliers";
    });

TEST_P(Parties, AddsListsInUpperCaseAndLoadsByKey)
{
    // The first switch is treasury, the second billing. Treasury has to be on here, or the balance
    // checked below would be neither written nor read.
    openYear(true, false);
    PartyRecord r = party(QStringLiteral("Serveis Vall"));
    r.RE = true;
    r.saldo = Currency::parse(QStringLiteral("1234,5"));
    const qint32 key = add(r);
    add(QStringLiteral("aigües d'Osona"));
    // The second party added comes first: the list is sorted by name, not by key. The "ü" has to
    // become "Ü" as well.
    EXPECT_EQ(names(), (QStringList {QString::fromUtf8("AIGÜES D'OSONA"), QStringLiteral("SERVEIS VALL")}));
    // The last line is Serveis Vall, so its key must be the one its save returned.
    EXPECT_EQ(listed().back().key, key);

    const std::optional<PartyRecord> back = loadParty(ctx, kind(), key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, key);
    for (const auto &[got, want] : {std::pair {back->nom, r.nom}, {back->direccio, r.direccio},
             {back->poblacio, r.poblacio}, {back->provincia, r.provincia}, {back->cp, r.cp}, {back->NIF, r.NIF},
             {back->telefon, r.telefon}, {back->fax, r.fax}, {back->email, r.email}, {back->web, r.web}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(back->RE, customers()); // suppliers have no surcharge flag
    // Typed as "1234,5" and compared with "1234,50": the amounts are equal as values, whatever the
    // number of decimals written.
    EXPECT_EQ(back->saldo, Currency::parse(QStringLiteral("1234,50")));
    // A key nobody has gives an empty optional, not a blank record.
    EXPECT_FALSE(loadParty(ctx, kind(), key + 100));
}

TEST_P(Parties, ANewNameMustNotExistInAnyCaseAndANameIsNeeded)
{
    openYear(false, false);
    add(QStringLiteral("Acme"));
    // The last spelling is the stored one, the other two differ in case alone; all three must be
    // refused.
    for (const char *taken : {"ACME", "acme", "Acme"}) {
        const SaveResult s = saveParty(ctx, kind(), party(QString::fromLatin1(taken)), true);
        EXPECT_EQ(s.status, SaveResult::Refused) << taken;
        EXPECT_EQ(s.message, 6843);
    }
    const SaveResult empty = saveParty(ctx, kind(), party(QString()), true);
    EXPECT_EQ(empty.status, SaveResult::Refused);
    // The missing name has a message for each kind, while the taken name shares 6843.
    EXPECT_EQ(empty.message, customers() ? 312 : 412);
    // A name of blanks is a name.
    EXPECT_TRUE(saveParty(ctx, kind(), party(QStringLiteral("  ")), true).saved());
    // "Acme" and the blanks: the four refused saves left no row behind.
    EXPECT_EQ(names().size(), 2);
}

TEST_P(Parties, ApostrophesAndPlusSignsAreStoredAsTyped)
{
    openYear(false, false);
    // An apostrophe closes a quoted text in SQL, so a name pasted into a statement without care
    // would break it.
    const QString nom = QStringLiteral("L'Hostal +1 100%");
    PartyRecord r = party(nom);
    r.direccio = QStringLiteral("Pl. d'en Coll");
    const qint32 key = add(r);
    EXPECT_EQ(names(), QStringList {QStringLiteral("L'HOSTAL +1 100%")});
    EXPECT_EQ(loadParty(ctx, kind(), key)->nom, nom);
    EXPECT_EQ(loadParty(ctx, kind(), key)->direccio, QStringLiteral("Pl. d'en Coll"));
    // The search for a taken name must cope with the same characters as the write. Here it has to
    // find the stored name in another case.
    EXPECT_EQ(saveParty(ctx, kind(), party(QStringLiteral("l'hostal +1 100%")), true).message, 6843);
}

TEST_P(Parties, AChangeRewritesTheNameWhereverTheOpenYearCopiesIt)
{
    openYear(false, false);
    const qint32 key = add(QStringLiteral("Old name"));
    const qint32 other = add(QStringLiteral("Someone else"));
    addInvoice(1, key, QStringLiteral("Old name"));
    addInvoice(2, other, QStringLiteral("Someone else"));
    // This copy was out of date before the change. It must be rewritten too, which shows that
    // copies are found by key and not by the old name.
    addInvoice(3, key, QStringLiteral("Older name"));
    addDisbursement(1, key, QStringLiteral("Old name"), ownType());
    // The same number in the other kind's disbursements is another party.
    addDisbursement(2, key, QStringLiteral("Not this one"), otherType());

    // Loading first gives the record its key and the stored values, so the save below changes
    // nothing but the name.
    PartyRecord r = *loadParty(ctx, kind(), key);
    r.nom = QStringLiteral("New name");
    const SaveResult s = saveParty(ctx, kind(), r, false);
    ASSERT_TRUE(s.saved()) << s.failure.toStdString();
    EXPECT_EQ(s.rows, 1);
    // The counts come in a fixed order, invoices then disbursements: invoices 1 and 3 make 2, and
    // one disbursement has the party's own letter.
    EXPECT_EQ(s.copies, (std::vector<int> {2, 1}));
    EXPECT_EQ(invoiceNames(),
        (QStringList {QStringLiteral("%1|New name").arg(key), QStringLiteral("%1|Someone else").arg(other),
            QStringLiteral("%1|New name").arg(key)}));
    // Both rows carry the same number. The second keeps its name because its Tipus is the other
    // kind's.
    EXPECT_EQ(rows(yearFile("Supl.mdb"), QStringLiteral("SELECT NomProveidor, Tipus FROM Suplidos ORDER BY Ordre")),
        (QStringList {QStringLiteral("New name|") + ownType(), QStringLiteral("Not this one|") + otherType()}));

    // Saved unchanged, the copies are written again and counted.
    EXPECT_EQ(saveParty(ctx, kind(), r, false).copies, (std::vector<int> {2, 1}));
    // A change to a name another party has is taken; each is still found by its key.
    PartyRecord twin = party(QStringLiteral("Twin"));
    // With equal names the address is what tells the twin from the other party in the checks
    // below.
    twin.direccio = QStringLiteral("Elsewhere");
    twin.key = add(twin);
    twin.nom = QStringLiteral("someone ELSE");
    EXPECT_TRUE(saveParty(ctx, kind(), twin, false).saved());
    EXPECT_EQ(names(),
        (QStringList {QStringLiteral("NEW NAME"), QStringLiteral("SOMEONE ELSE"), QStringLiteral("SOMEONE ELSE")}));
    EXPECT_EQ(loadParty(ctx, kind(), twin.key)->direccio, QStringLiteral("Elsewhere"));
    // The other party still has the address that party() gives everybody, so the change went to
    // the twin's row alone.
    EXPECT_EQ(loadParty(ctx, kind(), other)->direccio, party(QString()).direccio);
    EXPECT_TRUE(deleteParty(ctx, kind(), twin.key).deleted());
    // Two parties had this name when the delete ran. The one left is other, so the delete went by
    // key.
    EXPECT_EQ(listed(),
        (std::vector<shell::ListItem> {{key, QStringLiteral("NEW NAME")}, {other, QStringLiteral("SOMEONE ELSE")}}));
}

TEST_P(Parties, AChangeOfAPartyThatIsGoneSaysSo)
{
    openYear(false, false);
    PartyRecord r = party(QStringLiteral("Gone"));
    r.key = add(r);
    ASSERT_TRUE(deleteParty(ctx, kind(), r.key).deleted());
    // The record still has its old key, but no row answers to it. A change that reaches no row is
    // reported as failed, with 0 rows and its own message, and does not pass for a save.
    const SaveResult s = saveParty(ctx, kind(), r, false);
    EXPECT_EQ(s.status, SaveResult::Failed);
    EXPECT_EQ(s.rows, 0);
    EXPECT_EQ(s.message, 9307);
}

TEST_P(Parties, TheOpeningBalanceIsWrittenOnlyWithTreasury)
{
    openYear(true, false);
    PartyRecord r = party(QStringLiteral("Balance"));
    r.saldo = Currency::parse(QStringLiteral("-12,5"));
    r.key = add(r);
    const char *table = customers() ? "Clients" : "Proveidors";
    // Reads the column straight from the file, because loadParty leaves the balance out when
    // treasury is off.
    const auto saldo
        = [&] { return rows(yearFile("gest.mdb"), QStringLiteral("SELECT saldo FROM %1").arg(QLatin1String(table))); };
    // The raw value has a decimal point, though the amount was typed with a comma.
    EXPECT_EQ(saldo(), QStringList {QStringLiteral("-12.5")});

    setSwitches(false, false);
    // An amount unlike the stored one, so that a write would show.
    r.saldo = Currency::parse(QStringLiteral("99"));
    ASSERT_TRUE(saveParty(ctx, kind(), r, false).saved());
    // The save went through but left the column alone: neither 99 nor zero replaced -12.5.
    EXPECT_EQ(saldo(), QStringList {QStringLiteral("-12.5")});
    EXPECT_EQ(loadParty(ctx, kind(), r.key)->saldo, Currency()); // not read either
    add(party(QStringLiteral("Without")));
    // A party added with the module off starts at 0.
    EXPECT_EQ(saldo(), (QStringList {QStringLiteral("-12.5"), QStringLiteral("0")}));
}

// A party typed again under a short name would count twice what the year
// before closes her at: the parties of the year carrying that close are
// found by the NIF as the tax office reads it, or by the name written
// alike; a NIF that tells nobody, a name written otherwise, or a party the
// year before closes at nothing finds nobody.
TEST_P(Parties, APartyCarryingTheYearBeforesCloseIsFoundByItsNifOrItsWrittenName)
{
    openYear(true, false);
    const auto withNif = [](const char *nom, const char *nif) {
        PartyRecord r = party(QString::fromUtf8(nom));
        r.NIF = QString::fromLatin1(nif);
        return r;
    };
    PartyRecord montserrat = withNif("Montserrat Giró", "47111222-K");
    // The opening balance equals the close carried below, and it is the saldo each find of montse
    // must report.
    montserrat.saldo = Currency::parse(QStringLiteral("60,10"));
    const qint32 montse = add(montserrat);
    const qint32 pere = add(withNif("Pere Vila", "B-61234567"));
    const qint32 caixa = add(withNif("Venta al contado", "00000000"));
    const qint32 anna = add(withNif("Anna Soler", ""));
    const qint32 joan = add(withNif("Joan Roig", "38222111-L"));
    {
        // Carried rows are kept apart by side, customers under Out and suppliers under In.
        const QString side = customers() ? QStringLiteral("Out") : QStringLiteral("In");
        const Currency closes = Currency::parse(QStringLiteral("60,10"));
        // Joan's close is of 2007, no year before this one.
        std::vector<testsupport::CarriedRow> rows;
        // Each tuple gives the year closed, the number there, the party's key in this year and the
        // amount carried. Pere's amount is zero, Joan's year is not the one before, and the last
        // row goes to number 0, which no case expects back.
        for (const auto &[year, origin, destino, llevado] :
            {std::tuple {"2008", 3, montse, closes}, {"2008", 4, pere, Currency()}, {"2008", 5, caixa, closes},
                {"2008", 6, anna, closes}, {"2007", 7, joan, closes}, {"2008", 8, 0, closes}})
            rows.push_back({QString::fromLatin1(year), origin, destino, llevado});
        testsupport::carriedByHand(companyDir, ctx.year(), side, QStringLiteral("2008"), rows);
    }
    // Punctuation, blanks, case and a leading "ES" do not count in a NIF: "ES 47.111.222-k" and
    // "47111222-K" both come down to 47111222K. In a name, case, doubled blanks and end
    // punctuation do not count but accents do, so "MONTSERRAT  GIRÓ," finds montse and "Montserrat
    // Giro" does not.
    const struct {
        const char *nom, *nif;
        // Either match is enough, and both can give somebody: "Anna Soler." with montse's NIF
        // finds montse by the NIF and anna by the name.
        std::vector<qint32> found;
    } cases[] = {
        {"Montse Giró", "47111222K", {montse}},
        {"M. Giró", "ES 47.111.222-k", {montse}},
        {"MONTSERRAT  GIRÓ,", "", {montse}},
        {"Montserrat Giro", "", {}}, // written otherwise
        {"Pere Vila", "B61234567", {}}, // carried nothing
        {"Caja", "00000000", {}}, // a NIF that tells nobody
        {"Anna Soler.", "47111222K", {montse, anna}},
        {"Joan Roig", "38222111L", {}}, // carries no close of the year before
        {"", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nom);
        std::vector<qint32> found;
        for (const CarryingParty &p :
            carryingPartiesLike(ctx, kind(), QString::fromUtf8(c.nom), QString::fromLatin1(c.nif))) {
            found.push_back(p.key);
            EXPECT_EQ(p.year, QStringLiteral("2008"));
            if (p.key == montse) {
                // The name reported is the register's, not the one that was asked about.
                EXPECT_EQ(p.nom, QStringLiteral("Montserrat Giró"));
                EXPECT_EQ(p.saldo, Currency::parse(QStringLiteral("60,10")));
            }
        }
        // The whole list is compared, so a party too many or another order fails as well.
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(Parties, EveryRowThatNamesThePartyRefusesTheDelete)
{
    // Here treasury is the switch at the moment of the delete. The year is opened with the module
    // on in every case, so its files exist even where the switch is then turned off.
    struct Case {
        const char *what;
        int customerMessage, supplierMessage;
        bool treasury;
    } cases[] = {
        {"invoice", 310, 410, false},
        {"disbursement", 9305, 9306, false},
        {"movement", 6838, 6841, true},
        {"movement", 6838, 6841, false}, // the module off, its files still there
        {"portfolio", 6840, 6842, true},
        {"portfolio of another year", 6840, 6842, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.treasury ? " treasury on" : " treasury off"));
        // Starts each case from an empty register; a row left by the case before could refuse the
        // delete in place of the one under test.
        reopenYear(true, false);
        const qint32 key = add(QStringLiteral("Named"));
        const QString what = QString::fromLatin1(c.what);
        if (what == QStringLiteral("invoice"))
            addInvoice(1, key, QStringLiteral("Named"));
        else if (what == QStringLiteral("disbursement"))
            addDisbursement(1, key, QStringLiteral("Named"), ownType());
        else if (what == QStringLiteral("movement"))
            addMovement(movementColumn(), key);
        else if (what.contains(QStringLiteral("another"))) {
            // 2008's register names the party as 2009's does.
            std::filesystem::create_directories(companyDir / "2008");
            // Copied after the party was added, so 2008's register holds her under the same key
            // and name. Copied earlier, it would not know her.
            std::filesystem::copy_file(yearFile("gest.mdb"), companyDir / "2008" / "gest.mdb",
                std::filesystem::copy_options::overwrite_existing);
            addPortfolioRow(movementColumn(), key, QStringLiteral("2008"));
        } else
            addPortfolioRow(movementColumn(), key, QStringLiteral("2009"));
        // Switched after the rows are planted, so the last movement and portfolio cases run with
        // treasury off but its rows in place.
        setSwitches(c.treasury, false);
        const DeleteResult d = deleteParty(ctx, kind(), key);
        EXPECT_EQ(d.status, DeleteResult::Refused);
        EXPECT_EQ(d.message, customers() ? c.customerMessage : c.supplierMessage);
        // A refusal must leave the party in the register.
        EXPECT_EQ(names(), QStringList {QStringLiteral("NAMED")});
    }
}

TEST_P(Parties, ADeleteGoesThroughWhenNothingNamesTheParty)
{
    openYear(true, false);
    const qint32 key = add(QStringLiteral("Free"));
    const qint32 other = add(QStringLiteral("Busy"));
    // Rows of another party, and rows of the other kind of party with the same number.
    addInvoice(1, other, QStringLiteral("Busy"));
    // The number matches but the letter is the other kind's, as the column is in the two rows
    // after it. A check that looked at the number alone would refuse this delete.
    addDisbursement(1, key, QStringLiteral("Free"), otherType());
    addMovement(customers() ? "proveedor" : "cliente", key);
    addPortfolioRow(customers() ? "proveedor" : "cliente", key);
    const DeleteResult d = deleteParty(ctx, kind(), key);
    EXPECT_EQ(d.status, DeleteResult::Deleted);
    EXPECT_EQ(d.rows, 1);
    EXPECT_EQ(names(), QStringList {QStringLiteral("BUSY")});
    // Deleting a key already gone is no error; it counts 0 rows.
    EXPECT_EQ(deleteParty(ctx, kind(), key).rows, 0);
}

TEST_P(Parties, WithoutTreasuryFilesTheChecksFindNothing)
{
    openYear(false, false);
    // The test proves something only if the file is really absent, so it stops here if opening the
    // year made one.
    ASSERT_FALSE(std::filesystem::exists(yearFile("tesorer.mdb")));
    const qint32 key = add(QStringLiteral("Plain"));
    EXPECT_TRUE(deleteParty(ctx, kind(), key).deleted());
}

TEST_P(Parties, ADatabaseFailureIsAFailedSaveNotACountOfNothing)
{
    openYear(false, false);
    // With the register's file gone, the check for a taken name cannot run. That must not be read
    // as "nobody has this name".
    std::filesystem::remove(yearFile("gest.mdb"));
    const SaveResult s = saveParty(ctx, kind(), party(QStringLiteral("Lost")), true);
    EXPECT_EQ(s.status, SaveResult::Failed);
    EXPECT_FALSE(s.failure.isEmpty());
    // The engine's code goes with the words, for the window to say why in the interface language.
    EXPECT_EQ(dao::causeOf(s.failureCode), dao::Cause::Missing);
    // Told by its status: a delete that found no row would also count nothing, but would not have
    // failed.
    const DeleteResult d = deleteParty(ctx, kind(), 1);
    EXPECT_EQ(d.status, DeleteResult::Failed);
    EXPECT_EQ(dao::causeOf(d.failureCode), dao::Cause::Missing);
}

// Customers only: the payment terms of the billing module and its check.
class CustomerBilling : public RegistersTest { };

TEST_F(CustomerBilling, PaymentTermsFollowTheCustomer)
{
    // The second switch turns billing on. The terms are kept in fact.mdb, a file of the company,
    // while the customer is in the year's gest.mdb.
    openYear(false, true);
    PartyRecord r = party(QStringLiteral("Client"));
    r.FormaPago = QStringLiteral("Transferència a 30 d'ies");
    r.Entidad = QStringLiteral("Caixa");
    r.ccc = QStringLiteral("21000000000000000000");
    const SaveResult s = saveParty(ctx, PartyKind::Customer, r, true);
    ASSERT_TRUE(s.saved());
    const QString terms = QStringLiteral("SELECT Client, FormaPago, Entidad, ccc FROM comercial_clientes");
    EXPECT_EQ(rows(companyFile("fact.mdb"), terms),
        QStringList {QStringLiteral("%1|%2|Caixa|21000000000000000000").arg(s.key).arg(r.FormaPago)});
    // One load gathers the record from both databases.
    EXPECT_EQ(loadParty(ctx, PartyKind::Customer, s.key)->FormaPago, r.FormaPago);

    r.key = s.key;
    r.Entidad = QStringLiteral("Banc");
    ASSERT_TRUE(saveParty(ctx, PartyKind::Customer, r, false).saved());
    // Still a single row: the change updated the customer's terms and did not add a second set.
    EXPECT_EQ(rows(companyFile("fact.mdb"), terms),
        QStringList {QStringLiteral("%1|%2|Banc|21000000000000000000").arg(s.key).arg(r.FormaPago)});

    addBillingDocument(s.key);
    EXPECT_EQ(deleteParty(ctx, PartyKind::Customer, s.key).message, 6839);
    // With the document gone nothing else names the customer, so the next delete goes through and
    // takes the terms row with it.
    exec(companyFile("fact.mdb"), QStringLiteral("DELETE FROM documentos"));
    EXPECT_TRUE(deleteParty(ctx, PartyKind::Customer, s.key).deleted());
    EXPECT_TRUE(rows(companyFile("fact.mdb"), terms).isEmpty());
}

TEST_F(CustomerBilling, WithoutBillingTermsAreNeitherReadNorWrittenNorChecked)
{
    openYear(false, true);
    PartyRecord r = party(QStringLiteral("Client"));
    r.FormaPago = QStringLiteral("Contado");
    // Saved with billing still on, so there are stored terms that the later steps could wrongly
    // overwrite or read.
    r.key = saveParty(ctx, PartyKind::Customer, r, true).key;
    addBillingDocument(r.key);
    setSwitches(false, false);
    r.FormaPago = QStringLiteral("Giro");
    ASSERT_TRUE(saveParty(ctx, PartyKind::Customer, r, false).saved());
    EXPECT_EQ(rows(companyFile("fact.mdb"), QStringLiteral("SELECT FormaPago FROM comercial_clientes")),
        QStringList {QStringLiteral("Contado")});
    EXPECT_EQ(loadParty(ctx, PartyKind::Customer, r.key)->FormaPago, QString());
    // The billing document is still there, but with the module off it is not looked at and does
    // not hold up the delete.
    EXPECT_TRUE(deleteParty(ctx, PartyKind::Customer, r.key).deleted());
}

} // namespace
