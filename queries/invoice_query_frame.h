// The frame of the two invoice query windows: the detail panel MesFrame and
// the actions on the current invoice, each for the window's kind.
#pragma once

#include "queries/detail_panel.h"
#include "queries/invoice_deletion.h"
#include "queries/query_frame.h"

#include <initializer_list>

namespace queries {

struct InvoicePanel;

class InvoiceQueryFrame : public QueryFrame, private DetailPanel {
    Q_OBJECT
protected:
    // The panel's grids get these column widths.
    InvoiceQueryFrame(const QString &name, FrameParams params, InvoiceKind kind, std::initializer_list<int> vatWidths,
        std::initializer_list<int> irpfWidths);

    // Fills and shows the detail panel for an invoice; "" or an unknown
    // number changes nothing. A received invoice carries no NIF: its label
    // keeps what it showed.
    void showDetail(const QString &number) override;
    void resetDetail() override;
    void hideDetail() override;
    void deleteCurrent() override;
    void printList() override;
    void managementEntry(const QString &key) override;
    void onF11() override;
    void onResize() override;

private:
    void showTexts(const InvoicePanel &p);
    // The panel where it covers none of the result grid: under the count and
    // sum when the window has the room, else at the grid's foot, the grid
    // shorter while it shows.
    void placeDetail();

    const InvoiceKind m_kind;
};

} // namespace queries
