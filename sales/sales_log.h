// The summary the sales window's entry log shows for a save: which rows, in
// which order, with which texts and styles, from what the window shows at the
// moment of the call (before it is cleared). The rows are those of the entry
// log shared with the other entry windows (shell/common/entry_log_rows.h).
#pragma once

#include "platform/text/currency.h"
#include "shell/common/document_kind.h"
#include "shell/common/entry_log_rows.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace sales {

// What the window shows of the entry, as texts of its fields and captions.
struct ShownEntry {
    bool modifying = false; // lblOrdre has a caption
    QString fecha; // lblFecha, "dd/mm/yyyy"
    QString client; // txtClient
    // The receipt box shown and ticked: the address lines and the five concept lines.
    bool receiptLines = false;
    QString domicili, poblacio, nif;
    std::array<QString, 5> concepts;
    QString tipus; // txtTipus
    QString descripcio, serie; // txtdescripcio, cmbSerie
    bool intraCommunity = false;
    QString clasificacion;
    bool billing = false;
    // The billing document type chosen; none when no type option is on.
    std::optional<shell::DocumentKind> document = shell::DocumentKind::Invoice;
    bool treasury = false;
    QString bank; // the text of ListEntitats
    struct Slot {
        QString base, vat, surcharge; // txtBase, txtIVA, txtRE
        QString rateCaption, surchargeCaption; // lbliva, lblRE
    };
    std::array<Slot, 3> vatSlots;
    text::Currency baseNoAplicable;
    QString baseIRPF, tipusIRPF, retencio; // txtBaseIRPF, Text1, txtRetencio
    QString total; // txtTotal
};

// The row styles of the document type's label and modify row; "" for none.
QString documentLabel(const ShownEntry &e);
QString modifyStyle(const ShownEntry &e);
// The kind whose modify row shows that cell text ("MODIFICAR (PRE)"); none for any other text.
std::optional<shell::DocumentKind> kindOfModifyCell(const QString &cell);

// Diari_Apunt: the rows of the summary, affected being the number of records
// the save's last statement affected (1: saved, with its modify row).
std::vector<shell::LogRow> summaryRows(const ShownEntry &e, int affected);

} // namespace sales
