// The other-movement entry window: money leaving one account and entering
// another, each side a cash or bank account or an other account, with date,
// concept and amount. It saves through other_movements.h and keeps a journal
// of the entries saved since it was loaded, from which one is reopened.
#pragma once

#include "platform/forms/form.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace text {
class Currency;
}

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Label;
}

namespace treasury {

struct OtherMovement;

class FrmTesoreriaOtros : public forms::Form {
    Q_OBJECT
public:
    FrmTesoreriaOtros();

    void OMPLE_LLISTA_Entitats();
    void OMPLE_LLISTA_Comptes();
    void Omple_Llistes();
    void Contabilizar(); // btnContabilizar's click and Enter in txtImporte
    void Neteja();
    void Cancela_Apunt();
    // An entry is in progress: a list chosen, or lblOrdre, the concept or the amount not empty.
    bool entryInProgress() const;
    // Chooses the entry of key in a list; none when the key is not there.
    static void chooseByKey(forms::ComboBox *box, qint32 key);
    // A stored entry in the boxes, as the modification of it: each side by
    // its stored key, an account gone since leaving its side empty.
    void loadEntry(const OtherMovement &m);
    // The caption that says an entry is being modified.
    void showModifying();

    // The entry being saved; "aqui" once an entry was reopened from the journal.
    qint32 NumApunt = 0;
    QString OrigenApunt;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    // What the reopening of the entry shown read, which its save checks again.
    QByteArray m_asRead;

    QAction *button(const QString &key) const;
    void build();
    void wireEvents();
    void Posa_Textos();
    void Capcalera_Diari();
    void appendJournalLine(const text::Currency &amount);
    QString sideName(forms::ComboBox *cash, forms::ComboBox *other) const;

    QLabel *lbl_titulo_gral = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblproces = nullptr;
    forms::Label *lblOrdre = nullptr;
    QGroupBox *FrameSale = nullptr;
    QGroupBox *frmEntra = nullptr;
    QGroupBox *frmDetalles = nullptr;
    QGroupBox *FrameList = nullptr;
    QLabel *lblSaleTesoreria = nullptr;
    QLabel *lblSaleOtrasCuentas = nullptr;
    QLabel *lblEntraTesoreria = nullptr;
    QLabel *lblEntraOtrasCuentas = nullptr;
    forms::ComboBox *cmbSaleTesoreria = nullptr;
    forms::ComboBox *cmbSaleOtrasCuentas = nullptr;
    forms::ComboBox *cmbEntraTesoreria = nullptr;
    forms::ComboBox *cmbEntraOtrasCuentas = nullptr;
    QToolButton *clearSaleTesoreria = nullptr;
    QToolButton *clearSaleOtrasCuentas = nullptr;
    QToolButton *ClearEntraTesoreria = nullptr;
    QToolButton *clearEntraOtrasCuentas = nullptr;
    QLabel *lblFecha = nullptr;
    QLabel *lblConcepte = nullptr;
    QLabel *lblImporte = nullptr;
    QLabel *lblListRegistres = nullptr;
    forms::DatePicker *Fecha = nullptr;
    QLineEdit *txtConcepte = nullptr;
    QLineEdit *txtImporte = nullptr;
    QPushButton *btnContabilizar = nullptr;
    forms::FlexGrid *ListRegistres = nullptr;
    QToolBar *Toolbar5 = nullptr;
};

// Loads a stored entry into the entry window as a modification of it and
// brings the window up; refuses while an entry is in progress there. An
// empty or unknown number does nothing.
void Modifica_Moviment_Otros(const QString &number);

} // namespace treasury
