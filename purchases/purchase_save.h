// Writing a received invoice: its FrasIN row, new or updated, and with the
// treasury module on either the payment movement of the chosen bank
// (tesorer.mdb) or a payable with its due date (cartera.mdb). The files are
// attached on one connection and written in one transaction: all or nothing.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/common/state.h"
#include "shell/companies/invoice_as_read.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <optional>

namespace purchases {

// The treasury side as the bank combo shows it.
enum class Payment {
    Unpaid, // no bank chosen: a payable
    Paid, // a bank chosen: its payment movement
    // A reopened invoice whose payment came from the payment portfolio
    // ("Marca"): its payable, Pagada and Marca follow what it owes.
    FromPortfolio,
};

// The gathered values of the entry, as typed and checked.
struct PurchaseRecord {
    qint32 Ordre = 0; // 0 for a new invoice: numbered on saving
    text::Date data;
    qint32 Proveidor = 0;
    QString NomProveidor;
    QString number; // the invoice number field; "-" asks for the entry number
    QString serie; // "", "/Abon" or "/Rect"
    qint32 Grup = 0;
    QString NomGrup;
    qint32 Compte = 0;
    QString NomCompte;
    text::Currency TOTAL, BaseIRPF, TipusIRPF, Retencio, Exempta;
    std::array<text::Currency, 4> Base {}, Iva {};
    QString Clasificacion;
    Payment payment = Payment::Unpaid;
    qint32 entidad = 0; // entidades.Id of a paid invoice
    text::Date Vencimiento; // due date of the payable
    // A reopened invoice (Ordre not 0): what its reopening read. Without it,
    // or when anything read has changed since, the save writes nothing.
    std::optional<shell::InvoiceAsRead> asRead;
};

struct SaveSettings {
    bool treasury = false;
    QString Exercici;
    std::array<shell::Rate, 4> IVACompres {};
};

// "1T" .. "4T" by the date's month.
QString quarterOf(const text::Date &date);

// The next entry number of the year: the highest Ordre + 1, 1 in an empty year.
qint32 Seguent_Ordre(const store::YearContext &ctx);

// The invoice text: number and series; the number "-" becomes the entry number.
QString invoiceText(const PurchaseRecord &r, qint32 Ordre);

struct SaveOutcome {
    qint32 Ordre = 0; // the number written (new) or given (reopened)
    QString number; // the invoice number as stored, without its series: "-" has become Ordre
    // Rows of the FrasIN statement: 0 when a reopened invoice is gone, more
    // than 1 when its number is held by several (and then none was kept).
    int affected = 0;
};

// Saves the invoice and its treasury side in one transaction, the number of
// a new one taken inside it. A reopened invoice is checked inside the
// transaction against what its reopening read: anything changed since (a
// payment posted from the portfolio in any year, a change or a deletion
// saved, its number taken by a new entry) throws shell::SaveRefused; so does
// a save that would undo another year's payment (a payable written afresh,
// a payment at entry, or another supplier, while another year holds a
// payment of it), and any save whose supplier the register no longer has
// (deleted by another program or window), naming it as NomProveidor and its
// number. A number more than one invoice holds writes nothing
// (affected other than 1). Throws on any failure, and then no file has
// changed.
SaveOutcome savePurchase(const store::YearContext &ctx, const SaveSettings &settings, const PurchaseRecord &r);

} // namespace purchases
