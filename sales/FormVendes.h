// FormVendes: the entry window of issued invoices. One global instance, loaded
// on first use and afterwards shown, activated and hidden. This half holds
// the window itself: its controls under their given names, its modes (shop
// tickets, the billing, treasury, receipt and classification modules, the
// window mode), its load, activation, resize and window keys, the reset for
// the next entry, the focus highlight reset, the list fills, the captions and
// the entry log.
#pragma once

#include "platform/forms/form.h"
#include "platform/text/currency.h"
#include "sales/sales_log.h"

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Label;
class ListBox;
class TabStrip;
}

namespace sales {

class FormVendes : public forms::Form {
    Q_OBJECT
public:
    FormVendes();

    // Resets the whole window for a new entry; the lists and the log stay.
    void Neteja();
    // The entry fields lose their focus highlight (locked ones keep their grey).
    void NEGRETES();
    // Refill the lists and reselect the line that begins with the typed text.
    void OMPLE_LLISTA_Clients();
    void OMPLE_LLISTA_Vendes();
    // Refills the bank list keeping the bank shown, unless it shows "Marca".
    void OMPLE_LLISTA_Entitats();
    void Posa_Textos();
    // The window enabled, pending events run, no longer busy.
    void Fi_Proces();
    // Asks before dropping a typed entry; hides the window when nothing is typed.
    void Cancela_Apunt();
    // The save of the entry shown. Refused while a save runs.
    void GrabaApunt();

    // The entry log: one row by style key, and the summary of the entry shown.
    void Escriu_Diari(const QString &text, const QString &style, const QString &label);
    void Diari_Apunt(int affected);
    // What the window shows of the entry, as the log summarises it.
    ShownEntry shownEntry() const;

    // The billing panel.
    void TabFacturacion_Click();
    void Capcalera_Grid();
    void btnFacturacionLimpia_Click();

    // Toolbar1's buttons by key ("Guardar", "Ayuda", "Cancelar"), and their clicks.
    QAction *button(const QString &key) const;
    void runToolbarButton(const QString &key);

    // The window's variables.
    qint32 NumApunt = 0;
    QString OrigenApunt; // "aqui": reopened from this window's own log
    bool EnProces = false; // a save is running
    text::Currency BaseNoAplicable;
    qint32 GrupVenda = 0;
    QString NomGrupVenda;
    qint32 CompteVenda = 0;
    QString NomCompteVenda;

    // Containers.
    QGroupBox *FrameFacturacion, *FrameList, *PanelVendes, *PanelClients, *PanelIVA, *SSPanel2, *FRAME_recibos;
    QGroupBox *Frame4, *FrameTesoreria, *Frame1;
    QCheckBox *chk_imprimir, *chk_rebut;
    QToolBar *Toolbar1;
    forms::TabStrip *TabFacturacion;

    // Outside the containers.
    forms::Label *lbl_titulo_gral, *lblinfo1, *Label1, *lblproces;
    QLabel *Image2;

    // The entry log, the lists.
    forms::FlexGrid *ListRegistres;
    forms::Label *lblListRegistres, *Label_titol_tipus_vendes, *lblPanels;
    forms::ListBox *ListVendes, *ListClients;

    // The VAT panel; the slot arrays run 1 to 3 (0 is unused).
    std::array<QLineEdit *, 4> txtBase {}, txtIVA {}, txtRE {};
    std::array<forms::Label *, 4> lblbase {}, lblQuota {}, lbliva {}, lblRE {};
    forms::ComboBox *CmbClasificacion;
    forms::Label *lblClasificacion, *Label4_relacio_iva, *lblTitol, *Label7, *Label10;
    QFrame *LineClasificacion;

    // The entry panel.
    QLineEdit *txtDia, *txtMes, *txtClient, *txtTipus, *txtdescripcio, *txtTotal, *txtBaseIRPF, *Text1, *txtRetencio;
    forms::ComboBox *cmbSerie, *CmbIva, *ListEntitats;
    forms::Label *Label6, *Label9, *lblOrdre, *lblFecha;
    forms::Label *lblDia, *lblMes, *lblclient, *lblTipus, *lblDescripcio, *lbltotal, *lblcmbIVA, *lblRetencio;
    forms::Label *lbl_info_rebut, *lblINFO;

    // The receipt frame: the five concept lines, 0 to 4.
    std::array<QLineEdit *, 5> txt_rebut_concepte {};
    QPushButton *btn_rebut_grava, *btn_rebut_cancela;
    forms::Label *lbl_rebut_num, *lbl_rebut_data, *lblTitulo, *Label3, *lbl_rebut_nif, *lbl_rebut_poblacio;
    forms::Label *lbl_rebut_domicili, *lbl_rebut_client;

    // The billing panel.
    QRadioButton *OpFacturacionFactura, *OpFacturacionAlbaran, *OpFacturacionBorrador, *OpFacturacionPresupuesto,
        *OpFacturacionProforma;
    forms::FlexGrid *GridFacturacion;
    QLineEdit *txtFacturacionID, *txtFacturacionCantidad, *txtFacturacionPrecio, *txtFacturacionDto,
        *txtFacturacionImporte, *txtFacturacionConcepto;
    forms::ComboBox *txtFacturacionIVA;
    QLineEdit *txtFacturacionFormadePago, *txtFacturacionEntidadBancaria, *txtFacturacionCCC, *txtFacRef;
    forms::DatePicker *DtFacturacionVencimiento;
    forms::Label *lblFacturacionCantidad, *lblFacturacionPrecio, *lblFacturacionDte, *lblFacturacionConcepto,
        *lblFacturacionImporte, *lblFacturacionFormaPago, *lblFacturacionEntidadBancaria, *lblFacturacionVencimiento,
        *lblFacturacionCuenta, *lblFacturacionIVA;
    QPushButton *btnFacturacionModificaLinea, *btnFacturacionEliminaLinea, *btnFacturacionAlta, *btnFacturacionLimpia,
        *FacRef_Busca, *FacRef_Referencias;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;

private:
    void buildWindow();
    void buildEntryPanel();
    void buildRightStack();
    void buildReceiptFrame();
    void buildBillingPanel();
    void wireKeys();
    void prepareEntryLog();
    // Runs one step of a load, reset or activation: a failure is noted and
    // the next step runs.
    void step(const char *what, const std::function<void()> &run);
    void fillList(forms::ListBox *list, const QLineEdit *typed, bool clients);
    void lockComputedFields();
    void setVatRateCaptions();
};

// The window's rate captions: the rate as its number's text and " %" ("21 %", "5,2 %").
QString rateCaption(const text::Currency &rate);

} // namespace sales
