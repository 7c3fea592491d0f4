// Rows of a fiscal year for tests: invoices, disbursements, movements,
// receivables and payables, billing documents, customers and suppliers. Each
// helper takes the year folder (the company's files are found in its parent,
// as the program finds them) and a small struct named by the table's fields,
// writes one row with bound values and returns the row's key. Fields the
// struct leaves alone keep the values a test rarely cares about.
//
// The year must be opened (the upgrade run adds fields the helpers write);
// movements and portfolio rows need the treasury files, documents fact.mdb.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

using text::Currency;
using text::Date;

// Writes as a test sets up what a clerk, an older build or another program
// left behind: in a transaction, as every write of the tables whose rows
// decide a close must be, noting nothing (what is noted is the program's
// roads' own). Inside a transaction the test holds, in that one.
void writeByHand(dao::Database &db, const std::function<void()> &write);
void writeByHand(dao::Database &db, const QString &sql, const dao::Params &params = {});
inline void writeByHand(dao::Database &&db, const QString &sql, const dao::Params &params = {})
{
    writeByHand(db, sql, params);
}
void writeByHand(const std::filesystem::path &file, const QString &sql, const dao::Params &params = {});

// A later year whose register is written by hand apart from the year
// before's (numbered otherwise, as a register an older build or another
// installation kept): no record of it says which of its parties each of the
// year before's is, and the rule alone finds them.
void forgetWhoIsWho(const std::filesystem::path &yearDir);

// The company's record (its cartera.mdb), written by hand: the year follows
// `before` on a side ("Out" clients, "In" suppliers), carried these rows
// (the year the number is of, the number, the year's party it went to, what
// it was carried at), each passed on whole.
struct CarriedRow {
    QString rowYear;
    qint64 origin = 0;
    qint64 destino = 0;
    text::Currency llevado;
};
void carriedByHand(const std::filesystem::path &companyDir, const QString &year, const QString &side,
    const QString &before, const std::vector<CarriedRow> &rows);
// The company as a build before it kept its notes of closes moved and its
// record of carries: cartera.mdb holds neither.
void withoutRecordOfCarries(const std::filesystem::path &companyDir);
// What the record keeps of the year as a later year goes: it follows no year.
void followsNothingByHand(const std::filesystem::path &companyDir, const QString &year);

// One VAT slot of an issued invoice: the base, the year's rates at entry and
// the amounts they gave (Base1, TIva1, Iva1, TRE1, RE1...).
struct SalesSlot {
    Currency base, rate, vat, surchargeRate, surcharge;
};

// FrasOut of FrasOUT.mdb.
struct IssuedInvoice {
    qint32 Ordre = 0; // 0: the year's next number
    Date data;
    qint32 Client = 1;
    QString NomClient = QStringLiteral("Cliente");
    std::array<SalesSlot, 3> rates {}; // slots 1 to 3
    Currency BaseIRPF, TipusIRPF, Retencio;
    std::optional<Currency> TOTAL; // the slots' sum less the withholding when not given
    QString Descripcio; // the invoice number text with its series
    Date Venciment;
    bool Cobrada = false;
    qint32 Grup = 70;
    QString NomGrup = QStringLiteral("Ingresos");
    qint32 Compte = 1;
    QString NomCompte = QStringLiteral("Ventas");
    QString NIF, Clasificacion;
};
// Returns Ordre.
qint32 addIssuedInvoice(const std::filesystem::path &yearDir, const IssuedInvoice &row);

// One VAT slot of a received invoice (Base1, TipusIva1, Iva1...).
struct PurchaseSlot {
    Currency base, rate, vat;
};

// FrasIN of FrasIN.mdb.
struct ReceivedInvoice {
    qint32 Ordre = 0; // 0: the year's next number
    Date data;
    qint32 Proveidor = 1;
    QString NomProveidor = QStringLiteral("Proveedor");
    std::array<PurchaseSlot, 4> rates {}; // slots 1 to 4
    Currency Exempta, BaseIRPF, TipusIRPF, Retencio;
    std::optional<Currency> TOTAL; // the slots' sum and the exempt amount less the withholding when not given
    QString descripcio;
    Date Venciment;
    bool Pagada = true;
    qint32 Grup = 60;
    QString NomGrup = QStringLiteral("Compras");
    qint32 Compte = 1;
    QString NomCompte = QStringLiteral("Compras");
    QString Periode = QStringLiteral("1T");
    QString Clasificacion;
};
// Returns Ordre.
qint32 addReceivedInvoice(const std::filesystem::path &yearDir, const ReceivedInvoice &row);

// Suplidos of Supl.mdb: Tipus "S" a disbursement for a supplier, "P" a
// provision of funds of a customer (Proveidor is then the customer).
struct Disbursement {
    qint32 Ordre = 0; // 0: the year's next number
    Date data;
    qint32 Proveidor = 1;
    QString NomProveidor = QStringLiteral("Proveedor");
    Currency TOTAL;
    QString descripcio;
    QString Periode = QStringLiteral("1T");
    QString Tipus = QStringLiteral("S");
    QString NomTipus; // empty: "Suplido" for "S", "Provisión" for "P"
};
// Returns Ordre.
qint32 addDisbursement(const std::filesystem::path &yearDir, const Disbursement &row);

// movimientos of tesorer.mdb.
struct Movement {
    Date data;
    qint32 entidad = 1; // the cash account the treasury set-up makes
    qint32 cliente = 0, proveedor = 0, cuenta = 0;
    qint32 FrasIn = 0, FrasOut = 0, Supl = 0, Otros = 0;
    QString concepto;
    Currency D, H;
    QString Ejercicio; // the settled invoice's year; empty: the folder's for an invoice movement, else none
};
// Returns Id. A movement of another year's invoice is noted in the company's
// record of the years holding its movements, as a collection notes it.
qint32 addMovement(const std::filesystem::path &yearDir, const Movement &row);
// That note alone, for a movement a test writes itself: yearDir's treasury
// holds movements of invoiceYear's invoices.
void noteHolder(const std::filesystem::path &yearDir, const QString &invoiceYear);

// cartera of the company's cartera.mdb.
struct PortfolioRow {
    Date data;
    qint32 cliente = 0, proveedor = 0;
    QString In_Out = QStringLiteral("Out"); // "Out" a receivable, "In" a payable
    QString Ejercicio; // empty: the year of the folder
    QString Factura;
    Currency Total, Pendiente;
    qint32 FrasIn = 0, FrasOut = 0;
    Date Vencimiento;
};
// Returns Id.
qint32 addPortfolioRow(const std::filesystem::path &yearDir, const PortfolioRow &row);

// One line of a billing document (detalle).
struct DocumentLine {
    QString concepto;
    double unidades = 1;
    Currency pvp;
    double dto = 0;
    Currency precio_neto, importe;
    double iva = 0;
};

// documentos of the company's fact.mdb, with its lines in detalle. The
// document's number stands in the field of its kind; the lines carry the
// same numbers, client, year and date.
struct BillingDocument {
    qint32 Client = 1;
    qint32 FrasOut = 0, Presupuesto = 0, Proforma = 0, Albaran = 0, Borrador = 0;
    qint32 Ejercicio = 0; // 0: the year of the folder
    Date Fecha, Vencimiento;
    QString FormaPago, Entidad, ccc;
    std::vector<DocumentLine> lines;
};
// Returns the document's Id; document and lines are written together or not at all.
qint32 addBillingDocument(const std::filesystem::path &yearDir, const BillingDocument &row);

// The billing lines this program is typing for the year's company (the table
// detalle_temp of its own work file), opened for a test to set them up or
// read them.
dao::Database openWorkLines(const std::filesystem::path &yearDir);

// Clients of gest.mdb.
struct Customer {
    QString nom = QStringLiteral("Cliente");
    QString direccio, poblacio, cp, provincia, telefon, fax, email, web, NIF;
    bool RE = false;
    std::optional<Currency> saldo; // the field comes with the treasury
};
// Returns client.
qint32 addCustomer(const std::filesystem::path &yearDir, const Customer &row);

// Proveidors of gest.mdb.
struct Supplier {
    QString nom = QStringLiteral("Proveedor");
    QString direccio, poblacio, cp, provincia, telefon, fax, email, web, nif;
    bool Retencio = false;
    std::optional<Currency> saldo; // the field comes with the treasury
};
// Returns proveidor.
qint32 addSupplier(const std::filesystem::path &yearDir, const Supplier &row);

// The party of that number in the year's register, named so, unless the
// register has one of that number already: the party a test's entries name,
// which a save confirms in the register.
void keepCustomer(const std::filesystem::path &yearDir, qint32 client, const QString &nom);
void keepSupplier(const std::filesystem::path &yearDir, qint32 proveidor, const QString &nom);

} // namespace testsupport
