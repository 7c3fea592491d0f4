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

    // The documents of the filters shown into the grid; a failure is kept in lastError.
    void Busca_Registres();
    // The filters back to the whole year and every client, starting no search.
    void Inicia_Filtres();

    // The filters as the window shows them.
    ListFilters filters() const;
    // The current row's cell of column col, "" unless a document row is current.
    QString currentCell(int col) const;

protected:
    explicit FormConsDOCS(DocumentKind kind);

    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

private:
    friend struct FormConsDOCSTesting; // tests read what the last search failed on

    // What the last search failed on; "" when it did not.
    QString lastError() const { return m_lastError; }

    void OMPLE_LLISTA_Clients();
    // The current document deleted after the question; the listing searched again.
    void Esborra_Apunt();
    void Imprimeix_Llista();
    void Tanca_Consulta();
    void Posa_Textos();
    void Capcalera_Grid();
    // The documents found listed; the grid hidden for none.
    void showRows(const std::vector<ListedDocument> &rows);
    void build();
    void wireEvents();
    void reopenCurrent();
    void resetFilters();
    void clearFilter(ClearPicture *button);
    int year() const;

    QToolBar *Toolbar5 = nullptr;
    QLabel *lbl_titulo_gral = nullptr;
    QLabel *lblinfo1 = nullptr;
    QLabel *Image1 = nullptr;
    // The filters: client and dates, each with its clear button.
    QFrame *SSPanel1 = nullptr;
    QLabel *lblclient = nullptr;
    forms::ComboBox *CmbClients = nullptr;
    ClearPicture *Toolbar1 = nullptr;
    QLabel *lbldesde = nullptr;
    forms::DatePicker *Dtdata1 = nullptr;
    ClearPicture *Toolbar6 = nullptr;
    QLabel *lblfinsa = nullptr;
    forms::DatePicker *Dtdata2 = nullptr;
    ClearPicture *Toolbar3 = nullptr;
    // The documents found, and the notice shown in their place when there are none.
    forms::FlexGrid *DbGrid1 = nullptr;
    QFrame *PanelINF = nullptr;
    QLabel *Label4 = nullptr;

    const DocumentKind m_kind;
    QString m_lastError;
    bool m_quiet = false; // filters set by code start no search
};

// The four windows, one global instance each.
class FormConsDOCS_Pre : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Pre()
        : FormConsDOCS(DocumentKind::Quotation)
    {
    }
};
class FormConsDOCS_Bor : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Bor()
        : FormConsDOCS(DocumentKind::Draft)
    {
    }
};
class FormConsDOCS_Alb : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Alb()
        : FormConsDOCS(DocumentKind::DeliveryNote)
    {
    }
};
class FormConsDOCS_Pro : public FormConsDOCS {
    Q_OBJECT
public:
    FormConsDOCS_Pro()
        : FormConsDOCS(DocumentKind::Proforma)
    {
    }
};

} // namespace billing
