// FormConsSupl: the query window over the open year's disbursements and
// provisions of funds. No detail panel, no management menu, no F11.
#pragma once

#include "queries/query_frame.h"

namespace queries {

class FormConsSupl : public QueryFrame {
    Q_OBJECT
public:
    FormConsSupl();

    // The payee and payer list, and the list of the two types.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Deletes the current entry with its movements, after question 815.
    void Esborra_Apunt();
    // Searches again and previews the list.
    void Imprimeix_Llista();

protected:
    void Posa_Textos() override;
    void showDetail(const QString &) override { }
    void resetDetail() override { }
    void hideDetail() override { }
    void deleteCurrent() override;
    void printList() override;
    void fillAccountList() override;
    bool managementEnabled() const override { return false; }
};

} // namespace queries
