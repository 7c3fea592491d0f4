// The billing panel of the sales window (FrameFacturacion): the line
// editors and buttons, the lines grid with the VAT bases it carries, the
// document type, the client's payment terms and the product reference
// search. It owns its controls; what it needs of the window goes through
// its Host. The logic is billing_lines.h.
#pragma once

#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "sales/billing_lines.h"
#include "shell/common/document_kind.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace forms {
class ComboBox;
class DatePicker;
class FlexGrid;
class Form;
class Label;
}

namespace sales {

class BillingPanel : public QGroupBox {
    Q_OBJECT
public:
    // What the panel asks of the window it lies on.
    class Host {
    public:
        // One of the panel's fields took the focus: the window's highlight goes.
        virtual void panelFieldFocused() = 0;
        // The details tab in front, and bringing it there.
        virtual bool detailsInFront() const = 0;
        virtual void selectDetails() = 0;
        // The client of a new line: the line chosen in the client list while
        // the client field shows it. None after the window told why.
        virtual std::optional<qint32> lineClient() = 0;
        virtual text::Date entryDate() const = 0;
        // The day, month, client and sales type are typed.
        virtual bool entryBegun() const = 0;
        // The grid was filled: its VAT bases into the VAT panel, the lines at
        // rate 0 as the base outside them.
        virtual void linesShown(const RateBases &bases) = 0;
        // A line was added or rewritten (added), or deleted: the totals follow.
        virtual void linesChanged(bool added) = 0;
        // A document type was chosen: its caption, and whether it collects money.
        virtual void documentTypeChosen(const QString &caption, bool collected) = 0;

    protected:
        ~Host() = default;
    };

    BillingPanel(forms::Form &form, Host &host);

    void setTexts();
    // The grid's columns, set at the window's load.
    void prepareGrid();
    // The year's rates in the line's rate list, none chosen.
    void fillLineRates(const std::array<text::Currency, 3> &rates);
    // The due date emptied with the line editors.
    void clearDueDate();
    void clearPaymentTerms();
    void clearGrid();
    // Every document type open to choose, the invoice chosen.
    void resetDocumentTypes();
    // The panel to the front, the focus on the quantity.
    void bringToFront();

    // The document type chosen; none with no type option on.
    std::optional<shell::DocumentKind> documentKind() const;
    bool invoiceChosen() const;
    // A saved invoice reopened: only the invoice type stays open.
    void markReopenedInvoice();
    // A saved document reopened: its type chosen and marked, every type open.
    void markReopenedDocument(shell::DocumentKind kind);

    struct Terms {
        text::Date vencimiento;
        QString formaPago, entidad, ccc;
    };
    Terms terms() const;
    void setTerms(const Terms &terms);
    void setDueDate(const text::Date &date);

    // The panel's routines, also run by the window's handlers.
    void Capcalera_Grid();
    void OMPLE_GRID_Facturacio();
    void Calcula_Import_Linia();
    void btnFacturacionAlta_Click();
    void btnFacturacionModificaLinea_Click();
    void btnFacturacionEliminaLinea_Click();
    void btnFacturacionLimpia_Click();
    // A stored line into the editors for modification; 0 or a missing Id loads nothing.
    void Carrega_Linia(qint32 Id);
    // The client's payment terms; empty ones for no client.
    void Carrega_Forma_Pagament(std::optional<qint32> client);
    // The reference search: opened over the line editors; the reference typed
    // there puts its description and price into the line and closes it.
    void FacRef_Muestra_Click();
    void FacRef_Busca_Click();
    void FacRef_Cancelar_Click();

private:
    void build();
    void buildReferenceSearch();
    void wireEditor(int index);
    void wirePaymentTerms();
    void wireButtons();
    void chooseDocumentType(QRadioButton *chosen);
    void showDetails();
    QWidget *editorWidget(int index) const;
    // The Id in the grid's current row; 0 for the header row or an empty cell.
    qint32 currentLineId() const;

    forms::Form &m_form;
    Host &m_host;

    QGroupBox *Frame3 = nullptr; // the document types
    QRadioButton *OpFacturacionFactura = nullptr;
    QRadioButton *OpFacturacionAlbaran = nullptr;
    QRadioButton *OpFacturacionBorrador = nullptr;
    QRadioButton *OpFacturacionPresupuesto = nullptr;
    QRadioButton *OpFacturacionProforma = nullptr;

    forms::Label *lblFacturacionCantidad = nullptr;
    QLineEdit *txtFacturacionCantidad = nullptr;
    forms::Label *lblFacturacionPrecio = nullptr;
    QLineEdit *txtFacturacionPrecio = nullptr;
    forms::Label *lblFacturacionDte = nullptr;
    QLineEdit *txtFacturacionDto = nullptr;
    forms::Label *Label13 = nullptr;
    forms::ComboBox *txtFacturacionIVA = nullptr;
    forms::Label *lblFacturacionImporte = nullptr;
    QLineEdit *txtFacturacionImporte = nullptr;
    forms::Label *lblFacturacionConcepto = nullptr;
    QPlainTextEdit *txtFacturacionConcepto = nullptr;
    QLineEdit *txtFacturacionID = nullptr;

    QPushButton *btnFacturacionAlta = nullptr;
    QPushButton *btnFacturacionModificaLinea = nullptr;
    QPushButton *btnFacturacionEliminaLinea = nullptr;
    QPushButton *btnFacturacionLimpia = nullptr;

    forms::FlexGrid *GridFacturacion = nullptr;

    forms::Label *lblFacturacionFormaPago = nullptr;
    QLineEdit *txtFacturacionFormadePago = nullptr;
    forms::Label *lblFacturacionEntidadBancaria = nullptr;
    QLineEdit *txtFacturacionEntidadBancaria = nullptr;
    forms::Label *lblFacturacionCuenta = nullptr;
    QLineEdit *txtFacturacionCCC = nullptr;
    forms::Label *lblFacturacionVencimiento = nullptr;
    forms::DatePicker *DtFacturacionVencimiento = nullptr;

    // The reference search over the line editors, and the button that calls it.
    QPushButton *FacRef_Muestra = nullptr;
    QGroupBox *FacRef_frame = nullptr;
    forms::Label *FacRef_lblTitulo = nullptr;
    QLineEdit *FacRef_txtReferencia = nullptr;
    QPushButton *FacRef_Busca = nullptr;
    QPushButton *FacRef_Referencias = nullptr;
    QPushButton *FacRef_Cancelar = nullptr;
};

// The work table of lines emptied, with the billing module on; a failure is told.
void Buida_Linies();

} // namespace sales
