// The two sides of the portfolio and of the treasury's invoice movements: a
// receivable ("Out") is an issued invoice's, owed by its customer; a payable
// ("In") is a received invoice's, owed to its supplier. Every step that walks
// both sides reads this one table.
#pragma once

#include "store/invoice_rows.h"
#include "store/year_databases.h"

#include <array>

namespace store {

struct PortfolioSide {
    InvoiceSide side;
    const char *In_Out; // cartera: "Out" receivables, "In" payables
    const char *partyField; // cartera and movimientos: cliente / proveedor
    const char *invoiceField; // cartera and movimientos: FrasOut / FrasIn
    DbFile invoiceFile; // FrasOUT.mdb / FrasIN.mdb
    const char *invoiceTable; // FrasOut / FrasIN
    const char *invoiceParty; // the invoice's party: Client / Proveidor
    const char *invoiceText; // the invoice's number as typed: Descripcio / descripcio
    const char *partyName; // the party's name on the invoice: NomClient / NomProveidor
    const char *settledFlag; // the invoice settled in full: Cobrada / Pagada
    const char *amountField; // the movement's column of it: D (money in) / H (money out)
};

inline constexpr std::array<PortfolioSide, 2> portfolioSides {{
    {InvoiceSide::Issued, "Out", "cliente", "FrasOut", DbFile::FrasOUT, "FrasOut", "Client", "Descripcio", "NomClient",
        "Cobrada", "D"},
    {InvoiceSide::Received, "In", "proveedor", "FrasIn", DbFile::FrasIN, "FrasIN", "Proveidor", "descripcio",
        "NomProveidor", "Pagada", "H"},
}};

constexpr const PortfolioSide &portfolioSide(InvoiceSide side)
{
    return portfolioSides[side == InvoiceSide::Issued ? 0 : 1];
}

} // namespace store
