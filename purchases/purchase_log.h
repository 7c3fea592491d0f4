// The summary the received-invoice window's entry log shows for a save: which
// rows, in which order, with which texts and styles, from what the window
// shows at the moment of the call (before it is cleared). The rows are those
// of the entry log shared with the other entry windows.
#pragma once

#include "shell/common/entry_log_rows.h"

#include <QString>

#include <array>
#include <vector>

namespace purchases {

// What the window shows of the entry, as texts of its fields and captions.
struct ShownPurchase {
    bool modifying = false; // lblOrdre has a caption
    QString fecha; // lblFecha, "dd/mm/yyyy"
    QString proveidor, despesa; // txtProveidor, txtDespesa
    QString descripcio, serie; // txtdescripcio, cmbSerie
    bool intraCommunity = false;
    QString clasificacion;
    bool treasury = false;
    QString bank; // the text of ListEntitats
    bool paidFromPortfolio = false; // the bank combo shows only "Marca"
    bool shop = false; // a shop's year (OpenYear::isShop): no exempt line
    struct Slot {
        QString base, vat; // txtBase, txtIVA
        QString rateCaption; // lbliva
    };
    std::array<Slot, 4> vatSlots;
    QString exempta; // txtexempta
    QString baseIRPF, tipusIRPF, retencio; // txtBaseIRPF, txtTipus, txtRetencio
    QString total; // txtTotal
};

// Diari_Apunt: the rows of the summary, affected being the number of
// invoice rows the save's statement affected (1: saved, with its modify row).
std::vector<shell::LogRow> purchaseSummaryRows(const ShownPurchase &e, int affected);

} // namespace purchases
