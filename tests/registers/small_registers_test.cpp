// Other accounts, cash and bank accounts and product references without a
// window: each registers, changes, refuses and deletes by its key.
#include "registers_fixture.h"

#include "registers/cash_accounts.h"
#include "registers/other_accounts.h"
#include "registers/references.h"

using namespace registers;
using registerstest::RegistersTest;
using text::Currency;

namespace {

// Drops the keys and keeps the order, so a comparison checks both the wording and the sequence of
// the lines.
QStringList texts(const std::vector<shell::ListItem> &lines)
{
    QStringList out;
    for (const shell::ListItem &l : lines)
        out << l.text;
    return out;
}

// The two lists as their register windows read them.
std::vector<shell::ListItem> otherAccountLines(const store::YearContext &ctx)
{
    // Upper changes only the line's text: a record loaded by the line's key still has its stored
    // spelling.
    return shell::accountItems(ctx, QStringLiteral("Otras"), shell::NameCase::Upper);
}
std::vector<shell::ListItem> cashAccountLines(const store::YearContext &ctx)
{
    return shell::bankItems(ctx, shell::NameCase::Upper);
}

class OtherAccounts : public RegistersTest {
protected:
    // Treasury on, billing off: the accounts under test need no billing file.
    void SetUp() override { openYear(true, false); }
};

TEST_F(OtherAccounts, TheSeededAccountsAreListedAndShown)
{
    EXPECT_EQ(texts(otherAccountLines(ctx)),
        (QStringList {QStringLiteral("CUENTA PERSONAL DEL TITULAR"),
            QString::fromUtf8("DEUDAS CON ENTIDADES DE CRÉDITO"),
            QString::fromUtf8("PAGO DEUDAS ADMINISTRACIONES PÚBLICAS")}));
    // The key is taken from the list, so the test relies on the personal account being the first
    // line and not on a fixed number.
    const std::optional<OtherAccount> a = loadOtherAccount(ctx, otherAccountLines(ctx).front().key);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->NomCompte, QStringLiteral("Cuenta personal del titular"));
    EXPECT_EQ(a->Grup, 550);
    EXPECT_EQ(a->NomGrup, QStringLiteral("Otras"));
    EXPECT_EQ(a->Tipus, QStringLiteral("P"));
    EXPECT_EQ(a->Saldo, Currency());
}

TEST_F(OtherAccounts, AddChangeAndTheirRefusals)
{
    // The apostrophe would end a quoted SQL text if the name were pasted into the statement. The
    // amount has a dot for thousands and a comma for decimals, and must equal "-1500,25" below.
    OtherAccount a {0, QStringLiteral("Préstamo d'en Pere + interessos"), Currency::parse(QStringLiteral("-1.500,25")),
        QStringLiteral("A"), 171, QStringLiteral("Deudas")};
    const SaveResult s = saveOtherAccount(ctx, a, true);
    ASSERT_TRUE(s.saved()) << s.failure.toStdString();
    // The record goes in with key 0 and the save hands back the new one. The later change finds
    // its row by this key.
    a.Compte = s.key;
    EXPECT_EQ(loadOtherAccount(ctx, s.key)->NomCompte, a.NomCompte);
    EXPECT_EQ(loadOtherAccount(ctx, s.key)->Saldo, Currency::parse(QStringLiteral("-1500,25")));

    OtherAccount copy = a;
    // The capitals turn "é" into "É", so the duplicate check has to fold accented letters as well
    // as plain ones.
    copy.NomCompte = a.NomCompte.toUpper();
    EXPECT_EQ(saveOtherAccount(ctx, copy, true).message, 6843);
    copy.NomCompte.clear();
    EXPECT_EQ(saveOtherAccount(ctx, copy, true).message, 6654);
    // A description nobody else has is put back first, so the next refusal can come only from the
    // empty group name.
    copy.NomCompte = QStringLiteral("Sin grupo");
    copy.NomGrup.clear();
    EXPECT_EQ(saveOtherAccount(ctx, copy, true).message, 9302); // the table takes no empty group name

    // A change writes every column; a description another account has is taken here.
    a.NomCompte = QStringLiteral("Cuenta personal del titular");
    a.Tipus.clear();
    a.Grup = 0;
    ASSERT_TRUE(saveOtherAccount(ctx, a, false).saved());
    // Read straight from the file, past loadOtherAccount: the group is a real 0, the amount is
    // stored with a point, and the closing bar is followed by the emptied Tipus.
    EXPECT_EQ(
        rows(yearFile("Comptes.mdb"),
            QStringLiteral("SELECT Grup, NomGrup, NomCompte, Saldo, Tipus FROM Otras WHERE Compte = ?"), {a.Compte}),
        QStringList {QStringLiteral("0|Deudas|Cuenta personal del titular|-1500.25|")});
}

TEST_F(OtherAccounts, MovementsAndOtherMovementsThatNameTheAccountRefuseTheDelete)
{
    struct Case {
        const char *table, *column;
        int refusal; // 0: the row names something else, the delete goes through
    } cases[] = {
        {"movimientos", "cuenta", 6653},
        {"otros_movimientos", "cta_sale_otra", 9308},
        {"otros_movimientos", "cta_entra_otra", 9308},
        // The cash-account sides of an other movement hold an entidades Id.
        {"otros_movimientos", "cta_sale_tesoreria", 0},
        {"otros_movimientos", "cta_entra_tesoreria", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Each case starts from a fresh year. Otherwise a row from an earlier case could still
        // refuse the delete, or the account would already be gone.
        reopenYear(true, false);
        const qint32 key = otherAccountLines(ctx).front().key;
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // key is bound to the question mark.
        exec(yearFile("tesorer.mdb"),
            QStringLiteral("INSERT INTO %1 (data, %2, concepto) VALUES ('2009-01-02', ?, 'x')")
                .arg(QLatin1String(c.table), QLatin1String(c.column)),
            {key});
        const DeleteResult d = deleteOtherAccount(ctx, key);
        if (c.refusal) {
            // A refusal must leave the list as it was, with its three seeded accounts.
            EXPECT_EQ(d.status, DeleteResult::Refused);
            EXPECT_EQ(d.message, c.refusal);
            EXPECT_EQ(otherAccountLines(ctx).size(), 3u);
        } else {
            EXPECT_TRUE(d.deleted());
            // One row deleted and two lines left: the number in a treasury column is equal to the
            // account's key but belongs to another table, so it must not hold the account back.
            EXPECT_EQ(d.rows, 1);
            EXPECT_EQ(otherAccountLines(ctx).size(), 2u);
        }
    }
}

class CashAccounts : public RegistersTest {
protected:
    void SetUp() override { openYear(true, false); }
};

TEST_F(CashAccounts, AddChangeDuplicatesAndTheMovementCheck)
{
    // The seeded year has a single cash account, which the duplicate check and the last delete
    // below rely on.
    EXPECT_EQ(texts(cashAccountLines(ctx)), QStringList {QStringLiteral("CAJA EFECTIVO")});
    CashAccount bank {0, QStringLiteral("Banc d'Osona +"), QStringLiteral("2100 0001"),
        Currency::parse(QStringLiteral("12,5")), kGroupBanks};
    const SaveResult s = saveCashAccount(ctx, bank, true);
    ASSERT_TRUE(s.saved()) << s.failure.toStdString();
    bank.Id = s.key;
    const std::optional<CashAccount> back = loadCashAccount(ctx, s.key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entidad, bank.entidad);
    EXPECT_EQ(back->ccc, bank.ccc);
    EXPECT_EQ(back->Saldo, bank.Saldo);
    // The kGroupBanks constant must reach the table as 572; the change to kGroupCash further down
    // turns it into 570.
    EXPECT_EQ(back->Grup, 572);

    CashAccount again = bank;
    // Differs from the seeded description only in case, and is still refused as a duplicate when
    // adding.
    again.entidad = QStringLiteral("caja EFECTIVO");
    EXPECT_EQ(saveCashAccount(ctx, again, true).message, 6843);
    again.entidad.clear();
    EXPECT_EQ(saveCashAccount(ctx, again, true).message, 6654);
    // A change to another's description is taken; movements hold the key, not the name.
    bank.entidad = QStringLiteral("Caja efectivo");
    bank.Grup = kGroupCash;
    ASSERT_TRUE(saveCashAccount(ctx, bank, false).saved());
    EXPECT_EQ(loadCashAccount(ctx, bank.Id)->Grup, 570);
    EXPECT_EQ(
        texts(cashAccountLines(ctx)), (QStringList {QStringLiteral("CAJA EFECTIVO"), QStringLiteral("CAJA EFECTIVO")}));

    // One movement now names the new account by its key, while the seeded account has the same
    // description and no movement.
    addMovement("entidad", bank.Id);
    EXPECT_EQ(deleteCashAccount(ctx, bank.Id).message, 6653);
    // Both lines read the same, so neither text nor position tells the accounts apart. The seeded
    // one is whichever key is not bank.Id.
    const qint32 seeded = cashAccountLines(ctx).front().key == bank.Id ? cashAccountLines(ctx).back().key
                                                                       : cashAccountLines(ctx).front().key;
    // The delete goes through although a movement names an account of the same description, which
    // shows that the check goes by key.
    EXPECT_TRUE(deleteCashAccount(ctx, seeded).deleted());
    EXPECT_EQ(cashAccountLines(ctx), (std::vector<shell::ListItem> {{bank.Id, QStringLiteral("CAJA EFECTIVO")}}));
}

class References : public RegistersTest {
protected:
    // Billing on, treasury off: the references need the company's billing file.
    void SetUp() override { openYear(false, true); }
};

TEST_F(References, ListedAsStoredAndRefusedAsTheTableWould)
{
    // The description has an apostrophe, a line break and a plus sign, all of which must come back
    // unchanged.
    Reference r {0, QStringLiteral("abc-1"), QStringLiteral("Cargol d'acer\n+ femella"),
        Currency::parse(QStringLiteral("0,35"))};
    const SaveResult s = saveReference(ctx, r, true);
    ASSERT_TRUE(s.saved()) << s.failure.toStdString();
    r.Id = s.key;
    ASSERT_TRUE(saveReference(ctx, {0, QStringLiteral("Zeta"), QStringLiteral("z"), Currency()}, true).saved());
    // Unlike the two account lists, the lines keep the case they were typed in.
    EXPECT_EQ(texts(referenceLines(ctx)), (QStringList {QStringLiteral("abc-1"), QStringLiteral("Zeta")}));
    EXPECT_EQ(loadReference(ctx, r.Id)->Descripcion, r.Descripcion);
    EXPECT_EQ(loadReference(ctx, r.Id)->Precio, r.Precio);

    // "ABC-1" meets the stored "abc-1" without regard to case. The next two leave out the code and
    // then the description, and share one message.
    EXPECT_EQ(saveReference(ctx, {0, QStringLiteral("ABC-1"), QStringLiteral("x"), Currency()}, true).message, 6843);
    EXPECT_EQ(saveReference(ctx, {0, {}, QStringLiteral("x"), Currency()}, true).message, 7000);
    EXPECT_EQ(saveReference(ctx, {0, QStringLiteral("New"), {}, Currency()}, true).message, 7000);

    r.Referencia = QStringLiteral("Zeta");
    // As with the accounts, only adding checks for duplicates, so two references may end up with
    // the same code.
    ASSERT_TRUE(saveReference(ctx, r, false).saved());
    EXPECT_EQ(texts(referenceLines(ctx)), (QStringList {QStringLiteral("Zeta"), QStringLiteral("Zeta")}));
    // Deleting by Id takes one of the two equal codes and leaves the other.
    EXPECT_TRUE(deleteReference(ctx, r.Id).deleted());
    EXPECT_EQ(texts(referenceLines(ctx)), QStringList {QStringLiteral("Zeta")});
}

TEST_F(References, ACompanyWithoutBillingHasNoneAndCannotSaveOne)
{
    // The file is removed after the year is open, so reading has to cope with its absence by
    // giving an empty list.
    std::filesystem::remove(companyFile("fact.mdb"));
    EXPECT_TRUE(referenceLines(ctx).empty());
    const SaveResult s = saveReference(ctx, {0, QStringLiteral("A"), QStringLiteral("B"), Currency()}, true);
    // Failed with a text in failure is a different outcome from the refusals above, which carry a
    // message number.
    EXPECT_EQ(s.status, SaveResult::Failed);
    EXPECT_FALSE(s.failure.isEmpty());
}

} // namespace
