// The entry being typed as the save takes it: every amount as the entry
// holds it, the parties and the bank by key, the reopened entry by number.
#include "purchases/disbursement_entry.h"
#include "purchases/purchase_checks.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_save.h"

#include <gtest/gtest.h>

namespace {

using purchases::ShownAmount;
using text::Currency;

TEST(ShownAmount, ReadOnceAndComputedAsShown)
{
    // In whole units the thousands dot groups: "1.234" is 1234 pesetas.
    EXPECT_EQ(ShownAmount::read(QStringLiteral("1.234"), true).value, Currency::fromUnits(1234));
    EXPECT_FALSE(ShownAmount::read(QStringLiteral("-"), false).value);
    EXPECT_TRUE(ShownAmount::read(QStringLiteral(" - "), false).blankOrMinus());
    // A computed amount keeps what its box shows, so a quota is of the shown base.
    const ShownAmount base = ShownAmount::computed(Currency::fromRaw(826446), false);
    EXPECT_EQ(base.text, QStringLiteral("82,64"));
    EXPECT_EQ(base.value, Currency::fromRaw(826400));
    // Left, a typed amount is shown formatted; what is no amount stays as typed.
    EXPECT_EQ(ShownAmount::read(QStringLiteral("121"), false).formatted(false).text, QStringLiteral("121,00"));
    EXPECT_EQ(ShownAmount::read(QStringLiteral("1x"), false).formatted(false).text, QStringLiteral("1x"));
}

purchases::PurchaseEntry typedEntry()
{
    purchases::PurchaseEntry e;
    e.date = text::Date(2008, 3, 15);
    // Two suppliers share the name: the one chosen is the one saved.
    e.proveidor = QStringLiteral("PEÑALARA S.L.");
    e.supplier = shell::ListItem {7, e.proveidor};
    e.number = QStringLiteral("F'1");
    e.serie = QStringLiteral("/Abon");
    e.amounts = purchases::clearedAmounts();
    e.amounts.total = ShownAmount::read(QStringLiteral("106"), false);
    e.amounts.base[1] = ShownAmount::computed(Currency::fromUnits(100), false);
    e.amounts.iva[1] = ShownAmount::computed(Currency::fromUnits(21), false);
    e.amounts.baseIRPF = ShownAmount::read(QStringLiteral("100"), false);
    e.amounts.tipus = ShownAmount::read(QStringLiteral("15"), false);
    e.amounts.retencio = ShownAmount::read(QStringLiteral("15,00"), false);
    return e;
}

TEST(PurchaseRecord, TakesTheAmountsAndPartiesAsTheEntryHoldsThem)
{
    const purchases::ExpenseAccount account {62, QStringLiteral("Servicios"), 7, QStringLiteral("Luz")};
    purchases::PurchaseEntry e = typedEntry();
    purchases::PurchaseRecord r = purchases::purchaseRecord(e, account);
    EXPECT_EQ(r.Ordre, 0);
    EXPECT_EQ(r.Proveidor, 7);
    EXPECT_EQ(r.NomProveidor, QStringLiteral("PEÑALARA S.L."));
    EXPECT_EQ(r.TOTAL, Currency::fromUnits(106));
    EXPECT_EQ(r.Base[1], Currency::fromUnits(100));
    EXPECT_EQ(r.Iva[1], Currency::fromUnits(21));
    EXPECT_EQ(r.Retencio, Currency::fromUnits(15));
    EXPECT_EQ(r.TipusIRPF, Currency::fromUnits(15));
    EXPECT_EQ(r.Compte, 7);
    EXPECT_EQ(r.payment, purchases::Payment::Unpaid);

    // The bank by key: the blank line is no payment; a bank named "Marca" is a bank.
    const struct {
        std::optional<shell::ListItem> bank;
        bool paidFromPortfolio;
        purchases::Payment payment;
        qint32 entidad;
    } cases[] = {
        {shell::ListItem {}, false, purchases::Payment::Unpaid, 0},
        {shell::ListItem {3, QStringLiteral("Marca")}, false, purchases::Payment::Paid, 3},
        {shell::ListItem {0, QStringLiteral("Marca")}, true, purchases::Payment::FromPortfolio, 0},
    };
    for (const auto &c : cases) {
        e.bank = c.bank;
        e.paidFromPortfolio = c.paidFromPortfolio;
        r = purchases::purchaseRecord(e, account);
        EXPECT_EQ(r.payment, c.payment) << c.bank->text.toStdString();
        EXPECT_EQ(r.entidad, c.entidad) << c.bank->text.toStdString();
    }

    // A reopened invoice keeps its entry number.
    e.reopened = 12;
    EXPECT_EQ(purchases::purchaseRecord(e, account).Ordre, 12);
}

TEST(DisbursementEntry, TheSaveTakesTheChosenCounterpartAndTheBankOnlyWithTheTreasury)
{
    purchases::DisbursementEntry e;
    e.kind = purchases::DisbursementKind::Provision;
    e.date = text::Date(2008, 3, 15);
    e.counterpart = QStringLiteral("MÜLLER");
    e.chosen = shell::ListItem {4, e.counterpart};
    e.total = ShownAmount::read(QStringLiteral("7,5"), false);
    e.bank = shell::ListItem {2, QStringLiteral("Caja")};
    purchases::Disbursement d = purchases::disbursement(e, true);
    EXPECT_EQ(d.Proveidor, 4);
    EXPECT_EQ(d.TOTAL, Currency::fromRaw(75000));
    EXPECT_EQ(d.entidad, 2);
    EXPECT_EQ(d.kind, purchases::DisbursementKind::Provision);
    EXPECT_EQ(purchases::disbursement(e, false).entidad, 0);
    // The checks see the chosen line's name and the total as typed.
    const purchases::DisbursementFields f = purchases::checkedFields(e, 2008, false, true);
    EXPECT_EQ(f.chosenName, QStringLiteral("MÜLLER"));
    EXPECT_EQ(f.total, QStringLiteral("7,5"));
    EXPECT_EQ(f.bankText, QStringLiteral("Caja"));
    EXPECT_TRUE(f.newEntry);
}

} // namespace
