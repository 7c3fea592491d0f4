// FormConsOUT: the query window over the open year's issued invoices, with
// the detail panel MesFrame that Mes_FraOut fills.
#pragma once

#include "queries/invoice_query_frame.h"

namespace queries {

class FormConsOUT : public InvoiceQueryFrame {
    Q_OBJECT
public:
    FormConsOUT();

    // The lists of the client and income-account filters.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Fills and shows the detail panel for an invoice; "" or an unknown
    // number changes nothing.
    void Mes_FraOut(const QString &number) { showDetail(number); }

protected:
    void Posa_Textos() override;
};

} // namespace queries
