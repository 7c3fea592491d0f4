// The listings of saved documents, one window class made four times: the
// documents of one kind of the open year by client and dates, reopened in the
// sales window, deleted with their lines, or printed as a list.
#pragma once

#include "billing/document_list.h"

#include "platform/forms/clear_picture.h"
#include "platform/forms/form.h"

#include <QFrame>

class QAction;
class QLabel;
class QToolBar;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
}

namespace billing {

// A picture box that clears one filter: it looks pressed while the mouse
// button is down on it.
using forms::ClearPicture;

class FormConsDOCS : public forms::Form {
    Q_OBJECT
public:
    DocumentKind kind() const { return m_kind; }

    // Toolbar5's buttons by key: "Buscar", "Modificar", "Esborrar", "Imprimir", "Cancela".
    QAction *button(const QString &key) const;
    // Runs a button's command as a click does.
    void runCommand(const QString &key);

    void Busca_Registres();
    void Inicia_Filtres();
    void OMPLE_LLISTA_Clients();
    void Esborra_Apunt();
    void Imprimeix_Llista();
    void Tanca_Consulta();
    void Posa_Textos();
    void Capcalera_Grid();

    // The filters as the window shows them.
    ListFilters filters() const;
    // The current row's cell of column col, "" unless a document row is current.
    QString currentCell(int col) const;
    // What the last search failed on; "" when it did not.
    QString lastError() const { return m_lastError; }

    QToolBar *Toolbar5 = nullptr;
    QLabel *lbl_titulo_gral = nullptr, *lblinfo1 = nullptr, *Image1 = nullptr;
    QFrame *SSPanel1 = nullptr;
    QLabel *lblclient = nullptr, *lbldesde = nullptr, *lblfinsa = nullptr;
    forms::ComboBox *CmbClients = nullptr;
    forms::DatePicker *Dtdata1 = nullptr, *Dtdata2 = nullptr;
    ClearPicture *Toolbar1 = nullptr, *Toolbar6 = nullptr, *Toolbar3 = nullptr;
    forms::FlexGrid *DbGrid1 = nullptr;
    QFrame *PanelINF = nullptr;
    QLabel *Label4 = nullptr;

protected:
    explicit FormConsDOCS(DocumentKind kind);

    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void build();
    void wireEvents();
    void reopenCurrent();
    void resetFilters();
    void clearFilter(ClearPicture *button);
    int year() const;

    const DocumentKind m_kind;
    QString m_lastError;
    bool m_quiet = false; // filters set by code start no search
};

// The four windows, one global instance each.
class FormConsDOCS_Pre : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Pre() : FormConsDOCS(DocumentKind::Quotation) { }
};
class FormConsDOCS_Bor : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Bor() : FormConsDOCS(DocumentKind::Draft) { }
};
class FormConsDOCS_Alb : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Alb() : FormConsDOCS(DocumentKind::DeliveryNote) { }
};
class FormConsDOCS_Pro : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Pro() : FormConsDOCS(DocumentKind::Proforma) { }
};

} // namespace billing
