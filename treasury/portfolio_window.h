// The collections window (FormCarteraCobrar) and the payments window
// (FormCarteraPagar): one window class, told apart by its portfolio side.
// On the left the side's pending list with the party filter and the amount
// box, on the right the draft list with the account, the date and the post
// button; between them the four staging buttons. The window writes nothing
// itself: staging.h and posting.h do, and the lists are read again after,
// and as the user comes back to the program, which another may have
// collected or paid in meanwhile: then the choices, what is typed and the
// line chosen in each list stay.
#pragma once

#include "platform/forms/form.h"
#include "treasury/portfolio_side.h"
#include "treasury/staging.h"

#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
}

namespace treasury {

class PostingCutShort;

class PortfolioWindow : public forms::Form {
    Q_OBJECT
public:
    Side side() const { return m_side; }

    // The window's procedures.
    void OMPLE_LLISTA_Parties(); // OMPLE_LLISTA_Clients / OMPLE_LLISTA_Proveidors
    void OMPLE_LLISTA_Entitats();
    void Totales();
    void Omple_Llistes();
    void Passa_Borrador();
    void Treu_Borrador();
    void Passa_Tots_Borrador();
    void Treu_Tots_Borrador();
    void Contabilizar(); // btnContabilizar's click
    void Tanca_Consulta();

protected:
    PortfolioWindow(Side side, const char *name);

    void onLoad() override;
    void onActivate() override;
    void onComeBack() override;
    void onResize() override;

private:
    // What the lists show, read at once.
    struct ListsRead {
        std::optional<text::Currency> total;
        std::vector<PortfolioLine> pending, draft;
        QString word; // the rows left out, under the lists
    };
    ListsRead readLists() const;
    void showLists(const ListsRead &read);
    // A row another program changed since the lists showed it: told, and
    // the lists read again.
    void tellChangedRow(int message);
    // Toolbar1's button of a key ("un", "dos", "tres", "cuatro"); Toolbar5's "Cancela".
    QAction *button(const QString &key) const;
    void build();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Grid();
    void Omple_Combos();
    void fillGrid(forms::FlexGrid *grid, const std::vector<PortfolioLine> &lines);
    // Key of the current row of a list; 0 for the header row or none.
    qint32 currentKey(forms::FlexGrid *grid) const;
    void runStaging(void (PortfolioWindow::*operation)());
    // What a posting cut short posted and left staged, with what failed.
    void tellCutShort(const PostingCutShort &cut);

    Side m_side;
    std::vector<PortfolioLine> m_draftShown; // the draft list as the user sees it: what a posting posts

    QLabel *lbl_titulo_gral = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblParties = nullptr; // lblClients / lblProveedores
    QLabel *Label1 = nullptr;
    QLabel *lblapunts = nullptr;
    QLabel *lblAway = nullptr; // the word on the rows of years away that the pending list leaves out
    QLabel *Label5 = nullptr;
    QLabel *lbldesde = nullptr;
    QLabel *Label3 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *FrameBorrador = nullptr;
    forms::ComboBox *CmbParties = nullptr; // CmbClients / CmbProveidors
    QToolButton *ClearClients = nullptr;
    forms::FlexGrid *DbGrid1 = nullptr;
    forms::FlexGrid *DbGrid2 = nullptr;
    QLineEdit *txtCobrar = nullptr;
    QLineEdit *txtTotal = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar5 = nullptr;
    forms::ComboBox *cmbEntitats = nullptr;
    forms::DatePicker *datePicker = nullptr; // FechaCobro / FechaPago
    QPushButton *btnContabilizar = nullptr;
};

} // namespace treasury
