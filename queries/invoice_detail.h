// What the detail panels of both invoice kinds share: the invoice's common
// columns, the panel's common texts, the withholding grid and the rate text.
#pragma once

#include "queries/collection.h"
#include "store/store_context.h"
#include "store/year_databases.h"

#include "platform/dao/recordset.h"
#include "platform/text/currency.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

namespace queries {

// The columns both invoice tables hold under the same names.
struct InvoiceDetail {
    qint32 Ordre = 0;
    QString Grup, NomGrup, Compte, NomCompte, Descripcio;
    text::Currency TOTAL, TipusIRPF, BaseIRPF, Retencio;
};

// The first row of that number in the table of that file, its common columns
// read into `detail` (the description from `descripcioColumn`) and the rest
// by `readRest`; false when there is none. Throws dao::Error when the file
// cannot be read.
bool readInvoiceDetail(const store::YearContext &ctx, store::DbFile file, const QString &table, qint32 ordre,
    const QString &descripcioColumn, InvoiceDetail &detail,
    const std::function<void(const dao::Recordset &)> &readRest);

struct InvoicePanel {
    QString id, grup, compte, descripcio, total;
    QStringList vatRows; // the heading row first, cells joined by tabs
    QStringList irpfRows; // likewise
    QString status; // empty with the treasury off
};

// The withholding grid's heading, shown too when the panel is reset.
QString irpfHeading();
// A rate as the panel shows it: plain number text and "%" ("21%", "7,5%").
QString rateText(const text::Currency &rate);
// A grid row: the cells joined by tabs.
QString gridRow(std::initializer_list<QString> cells);

// The texts both kinds show alike, the VAT grid left empty; amounts through
// shell::Format_Import.
void fillInvoicePanel(InvoicePanel &p, const InvoiceDetail &d, const std::optional<Collection> &collection);

} // namespace queries
