// Two years whose registers number their parties the other way round. In
// 2025 client 1 is Àngels (with a NIF) and 2 Martí, supplier 1 Núria and 2
// Joan Puig; in 2026, the open year, client 1 is Martí (with a NIF 2025 did
// not give him: the same client by name) and 2 Àngels, supplier 1 Joan Puig
// and 2 Núria. Each year's invoices 1 and 2 of each side, each with its row
// in the portfolio:
//   2025  A-1/25 Àngels 100   A-2/25 Martí 200    P-1/25 Núria 50   P-2/25 Joan Puig 60
//   2026  A-1/26 Martí 300    A-2/26 Àngels 400   P-1/26 Joan Puig 70   P-2/26 Núria 80
#pragma once

#include "tests/support/test_rows.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury_fixture.h"

#include <map>

namespace treasurytest {

class SwappedRegistersTest : public TreasuryTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = TreasuryTest::companyOptions();
        o.year = QStringLiteral("2025");
        return o;
    }
    void SetUp() override
    {
        TreasuryTest::SetUp();
        const std::filesystem::path y2025 = dir("2025");
        testsupport::addCustomer(y2025, {.nom = QStringLiteral("Àngels"), .NIF = QStringLiteral("11111111H")});
        testsupport::addCustomer(y2025, {.nom = QStringLiteral("Martí")});
        testsupport::addSupplier(y2025, {.nom = QStringLiteral("Núria"), .nif = QStringLiteral("22222222J")});
        testsupport::addSupplier(y2025, {.nom = QStringLiteral("Joan Puig")});
        invoice("2025", Side::Receivables, 1, "A-1/25", "100");
        invoice("2025", Side::Receivables, 2, "A-2/25", "200");
        invoice("2025", Side::Payables, 1, "P-1/25", "50");
        invoice("2025", Side::Payables, 2, "P-2/25", "60");

        ASSERT_NO_THROW(testCompany.openAnotherYear(QStringLiteral("2026")));
        testsupport::forgetWhoIsWho(dir("2026"));
        dao::Database gest = dao::Database::open(dir("2026") / "gest.mdb");
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Clients SET nom = 'Martí', NIF = '44444444A' WHERE client = 1"));
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Clients SET nom = 'Àngels', NIF = '11111111H' WHERE client = 2"));
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Proveidors SET nom = 'Joan Puig', nif = '' WHERE proveidor = 1"));
        testsupport::writeByHand(
            gest, QStringLiteral("UPDATE Proveidors SET nom = 'Núria', nif = '22222222J' WHERE proveidor = 2"));
        invoice("2026", Side::Receivables, 1, "A-1/26", "300");
        invoice("2026", Side::Receivables, 2, "A-2/26", "400");
        invoice("2026", Side::Payables, 1, "P-1/26", "70");
        invoice("2026", Side::Payables, 2, "P-2/26", "80");
    }

    using Side = treasury::Side;

    std::filesystem::path dir(const char *year) const { return testCompany.companyDir() / year; }

    // The invoice (its year's next number) of party, dated 1 March, with its
    // receivable or payable; Ids of the rows by Factura.
    void invoice(const char *year, Side side, qint32 party, const char *factura, const char *total)
    {
        const Date data(QString::fromLatin1(year).toInt(), 3, 1);
        testsupport::PortfolioRow row;
        row.data = data;
        row.Factura = QString::fromLatin1(factura);
        row.Total = amount(total);
        if (side == Side::Receivables) {
            testsupport::IssuedInvoice inv;
            inv.data = data;
            inv.Client = party;
            inv.TOTAL = row.Total;
            inv.Descripcio = row.Factura;
            row.cliente = party;
            row.FrasOut = testsupport::addIssuedInvoice(dir(year), inv);
        } else {
            testsupport::ReceivedInvoice inv;
            inv.data = data;
            inv.Proveidor = party;
            inv.TOTAL = row.Total;
            inv.descripcio = row.Factura;
            inv.Pagada = false;
            row.proveedor = party;
            row.In_Out = QStringLiteral("In");
            row.FrasIn = testsupport::addReceivedInvoice(dir(year), inv);
        }
        ids[factura] = testsupport::addPortfolioRow(dir(year), row);
    }

    // The rows, staged whole, posted from 2026 into its cash account on 1 June.
    void settle(Side side, std::initializer_list<const char *> facturas)
    {
        for (const char *factura : facturas)
            ASSERT_EQ(treasury::stageRow(ctx(), ids.at(factura), Currency()).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(treasury::postDraft(ctx(), {side, 1, Date(2026, 6, 1), QStringLiteral("2026")}).posted,
            static_cast<int>(facturas.size()));
    }

    // Moves 2025's folder where the company does not look for it.
    void take2025Away() const { std::filesystem::rename(dir("2025"), testCompany.companyDir() / "2025 fuera"); }

    std::map<std::string, qint32> ids;
};

} // namespace treasurytest
