// Receipts of issued invoices: what the receipt frame shows of a client and
// an entry, the stored query the printed receipt reads, and the report
// control's setup for it. Plain functions the sales window calls.
#pragma once

#include "store/year_databases.h"

#include <QString>

#include <optional>

namespace report {
class Crystal;
}

namespace sales {

// The frame's texts for one client of the register and the entry shown.
struct ReceiptTexts {
    QString client; // number, two spaces, name
    QString domicili, poblacio, nif;
    QString number; // "RECIBO: " and the typed number or "NUEVO RECIBO"
    QString date; // "FECHA: " and dd/mm/yyyy
};

// Empty when the client is no longer in the register. The client is read by
// its number, so two clients of one name each get their own data.
std::optional<ReceiptTexts> receiptTexts(
    const store::YearContext &ctx, qint32 client, const QString &typedNumber, const QString &dateCaption);

// Recreates SelFras in the year's FrasOUT.mdb: the one row of that number.
// Throws when it cannot be created.
void Crea_SelFras(const store::YearContext &ctx, qint32 number);

// The company block of the receipt; empty values when it carries no company data.
struct ReceiptCompany {
    QString nom, nif, cp, poblacio, domicili;
};

// Template, data file 0 and the four company formulas on a control already emptied.
void prepareReceiptPrint(
    report::Crystal &control, const store::YearContext &ctx, const ReceiptCompany &company, bool withCompany);

} // namespace sales
