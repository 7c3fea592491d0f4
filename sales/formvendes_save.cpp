// The save road of FormVendes: the checks, the number, the write of the
// invoice with its treasury rows, the end of the entry; the reopening of a
// saved invoice and the clicks of the entry log that ask for it.
#include "sales/FormVendes.h"
#include "sales/formvendes_p.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/report/report_error.h"
#include "platform/strings/strings.h"
#include "sales/invoice_save.h"
#include "sales/sales_checks.h"
#include "sales/sales_totals.h"
#include "shell/amounts.h"
#include "shell/billing_documents.h"
#include "shell/entry_log.h"
#include "shell/error_text.h"
#include "shell/general.h"
#include "shell/list_fill.h"
#include "shell/lookups.h"
#include "shell/menus.h"
#include "shell/entry_date.h"
#include "shell/month_locks.h"
#include "shell/report_setup.h"
#include "shell/routine_registry.h"
#include "shell/state.h"
#include "store/year_databases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace sales {

using namespace forms;
using strings::str;
using text::Currency;
using detail::shopMode;
using shell::DocumentKind;

namespace {

// What the billing print reads of the window. client: the entry's client, 0 for none.
shell::DocumentOnScreen documentOnScreen(const FormVendes &w, qint32 number, qint32 client)
{
    // Everything is copied as the text on screen, so the paper shows the same figures and rounding
    // as the window.
    shell::DocumentOnScreen d;
    // The key is the number the entry is stored under, while the next field is what the number box
    // says; the two may differ when the user typed a number.
    d.key = QString::number(number);
    d.number = w.txtdescripcio->text();
    d.series = w.cmbSerie->currentText();
    if (client != 0)
        d.client = client;
    d.clientName = w.txtClient->text();
    d.baseIRPF = w.txtBaseIRPF->text();
    d.tipusIRPF = w.Text1->text();
    d.retencio = w.txtRetencio->text();
    // A client who pays no surcharge gets no surcharge rates or amounts on paper.
    const bool surcharge = client != 0 && shell::Client_Te_RE(dao::Value(client));
    // The window's slots run from 1 to 3 and the document's arrays from 0 to 2, hence s - 1 on one
    // side.
    for (std::size_t s = 1; s <= 3; ++s) {
        d.base[s - 1] = w.txtBase[s]->text();
        d.iva[s - 1] = w.lbliva[s]->caption();
        d.quotaIva[s - 1] = w.txtIVA[s]->text();
        // Left blank rather than zero, so that no surcharge figure is handed to the print.
        d.re[s - 1] = surcharge ? w.lblRE[s]->caption() : QString();
        d.quotaRe[s - 1] = surcharge ? w.txtRE[s]->text() : QString();
    }
    d.total = w.txtTotal->text();
    return d;
}

constexpr VbColor ReopenedColour = 0xC0;

// The kind of the type option that is on; none with none on.
std::optional<DocumentKind> documentKind(const FormVendes &w)
{
    // The options sit in one frame and exclude each other, so the order of this table does not
    // decide the result. With none checked the result is empty, and the save then writes no
    // billing document.
    const std::pair<QRadioButton *, DocumentKind> options[] = {{w.OpFacturacionFactura, DocumentKind::Invoice},
        {w.OpFacturacionBorrador, DocumentKind::Draft}, {w.OpFacturacionPresupuesto, DocumentKind::Quotation},
        {w.OpFacturacionProforma, DocumentKind::Proforma}, {w.OpFacturacionAlbaran, DocumentKind::DeliveryNote}};
    for (const auto &[option, kind] : options)
        if (option->isChecked())
            return kind;
    return std::nullopt;
}

// The billing document of the entry shown, as the save hands it over.
shell::DocumentToSave documentToSave(const FormVendes &w, DocumentKind kind, qint32 client)
{
    shell::DocumentToSave doc;
    doc.kind = kind;
    doc.invoiceNumber = w.NumApunt;
    // Where the entry came from: the kind and number it was reopened with. The kind on screen may
    // be another by now, as when a quotation is saved as an invoice.
    doc.reopenedKind = w.Reobert.kind;
    doc.reopenedNumber = w.Reobert.number;
    doc.numberText = w.txtdescripcio->text();
    // In shop mode the invoice has no client: neither has its document.
    doc.client = client;
    // The caption is read back as a date; one that cannot be read gives a null date.
    doc.fecha = text::Date::fromDisplay(w.lblFecha->caption()).value_or(text::Date());
    doc.vencimiento = w.DtFacturacionVencimiento->value();
    doc.formaPago = w.txtFacturacionFormadePago->text();
    doc.entidad = w.txtFacturacionEntidadBancaria->text();
    doc.ccc = w.txtFacturacionCCC->text();
    doc.compte = w.CompteVenda;
    doc.nomCompte = w.NomCompteVenda;
    doc.baseIRPF = shell::amountOrZero(w.txtBaseIRPF->text());
    doc.tipusIRPF = shell::amountOrZero(w.Text1->text());
    doc.retencio = shell::amountOrZero(w.txtRetencio->text());
    return doc;
}

// Two of these between sentences leave a blank line in a message box.
const QString CR = QStringLiteral("\r");

} // namespace

// Chooses by key, since two lines may carry the same name. It stands outside the unnamed
// namespaces, so other source files can call it.
void selectByKey(forms::ListBox *list, qint32 key)
{
    list->setListIndex(shell::indexOfKey(list, key));
}

namespace {

// Cleans a copy and writes it back only when it differs, so a field already in order keeps its
// cursor and sets off no handler. Some callers want just this effect and drop the returned text.
QString cleaned(QLineEdit *e)
{
    QString t = e->text();
    shell::Neteja_Text_SQL(t);
    if (t != e->text())
        e->setText(t);
    return t;
}

} // namespace

void FormVendes::wireSave()
{
    // The grid's click carries no cell, so row and column are taken from the mouse position at
    // that moment.
    events(ListRegistres).click = [this] { ListRegistres_Click(ListRegistres->mouseRow(), ListRegistres->mouseCol()); };
}

namespace {

// The line chosen in a list, as its key and text; none with none chosen.
std::optional<shell::ListItem> chosenLine(const ListBox *list)
{
    // The key is tested rather than the text: a chosen line may have an empty text and still count
    // as chosen.
    const std::optional<qint32> key = shell::chosenKey(list);
    if (!key)
        return std::nullopt;
    return shell::ListItem {*key, list->selectedText()};
}

} // namespace

QWidget *FormVendes::fieldOf(EntryField field) const
{
    // There is no default case, so a compiler can warn when a field is added to the enumeration.
    // The total leaves the switch and shares the final return.
    switch (field) {
    case EntryField::Day: return txtDia;
    case EntryField::Month: return txtMes;
    case EntryField::Client: return txtClient;
    case EntryField::SalesType: return txtTipus;
    case EntryField::Total: break;
    }
    return txtTotal;
}

// Returns false in every case, so a check can end with a return of this call. The focus is set
// last: GrabaApunt disables the window during a save, and a disabled field cannot take the focus.
bool FormVendes::refuse(const Refusal &r)
{
    MsgBox(str(r.message), r.style);
    Fi_Proces();
    fieldOf(r.focus)->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks day and month against the open year and the locked months.
shell::EntryDateCheck FormVendes::entryDate()
{
    const shell::EntryDateCheck check = shell::checkEntryDate(txtDia->text(), txtMes->text(),
        shell::app().year.Exercici.toInt(), [](int month) { return shell::isMonthLocked(month); });
    // The test is for a date, not for acceptance. The caption changes when the check yields a
    // date, and otherwise keeps what it had.
    if (!check.date.isNull())
        lblFecha->setCaption(check.date.toQDate().toString(QStringLiteral("dd/MM/yyyy")));
    return check;
}

bool FormVendes::checkSavedDate()
{
    const shell::EntryDateCheck check = entryDate();
    if (check.accepted())
        return true;
    if (check.noSuchDate) {
        beep();
        MsgBox(str(619), vbCritical);
    }
    // A new entry's locked month is typed again; a reopened one's stays.
    if (check.message == 622 && lblOrdre->caption().isEmpty())
        txtMes->clear();
    // The check names its field in its own terms; here it becomes one of the entry's fields, with
    // the day for anything but the month.
    const bool month = check.focus == shell::EntryDateCheck::Field::Month;
    return refuse({check.message, vbInformation, month ? EntryField::Month : EntryField::Day});
}

// Runs the checks from cheap to costly: date, client and sales type, repeated invoice, VAT panel,
// sums. The first failure ends them, and the method has then told the user and placed the focus
// where that helps. It is no pure test: it also sets the sales group and account, fills empty
// amounts and keeps the accepted difference for the save.
bool FormVendes::Valida_Apunt()
{
    if (!checkSavedDate())
        return false;
    // A shop's entry has no client of its own, so the field gets a fixed text before the check
    // reads it.
    if (shopMode())
        txtClient->setText(str(639));
    EntryParties parties;
    parties.shop = shopMode();
    parties.client = txtClient->text();
    // Both the typed text and the chosen line are passed, because the text alone cannot tell two
    // clients of one name apart.
    parties.clientLine = chosenLine(ListClients);
    parties.tipus = txtTipus->text();
    parties.salesLine = chosenLine(ListVendes);
    parties.total = txtTotal->text();
    parties.wholeUnits = shell::wholeUnits();
    const PartiesCheck checked = checkParties(shell::yearContext(), parties);
    if (checked.refusal.refused())
        return refuse(checked.refusal);
    // Reading salesType without a test relies on checkParties giving one whenever it does not
    // refuse.
    GrupVenda = checked.salesType->Grup;
    NomGrupVenda = checked.salesType->NomGrup;
    CompteVenda = checked.salesType->Compte;
    NomCompteVenda = checked.salesType->NomCompte;

    const shell::OpenCompany &c = shell::app().company;
    // Asked of new invoices with billing active; a reopened one would meet its own row. Answering
    // anything but yes ends the save with the focus on the total.
    if (lblOrdre->caption().isEmpty() && OpFacturacionFactura->isChecked() && billingActive()) {
        const qint32 client = chosenClient().value_or(0);
        if (!shell::FraOut_Repetida(txtTotal->text(), txtdescripcio->text(), client)) {
            beep();
            if (MsgBox(str(6754), vbYesNo | vbQuestion) != vbYes) {
                Fi_Proces();
                txtTotal->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
    }
    // Saving takes two steps outside shop mode. With the VAT panel hidden, the first press shows
    // and fills it and returns false without an error; the next press finds it shown and goes on
    // to the sums. isHidden asks whether the panel itself was hidden, not whether it can be seen.
    if (!shopMode() && PanelIVA->isHidden()) {
        PanelIVA->setVisible(true);
        PanelIVA->raise();
        Fi_Proces();
        Mostra_PanelIVA();
        txtBase[1]->setFocus(Qt::OtherFocusReason);
        return false;
    }

    const bool whole = shell::wholeUnits();
    // Cleans the box, writes 0 into an empty one and returns its value, so the screen and the
    // figures checked below agree.
    const auto amount = [](QLineEdit *e) {
        if (cleaned(e).isEmpty())
            e->setText(QStringLiteral("0"));
        return shell::amountOrZero(e->text());
    };
    SumInput in;
    for (std::size_t s = 1; s <= 3; ++s) {
        in.base[s - 1] = amount(txtBase[s]);
        in.iva[s - 1] = amount(txtIVA[s]);
        in.re[s - 1] = amount(txtRE[s]);
    }
    in.baseIRPF = amount(txtBaseIRPF);
    // Called for its effect on the box; the rate takes no part in the sums.
    amount(Text1);
    in.retencio = amount(txtRetencio);
    in.total = amount(txtTotal);
    in.shop = shopMode();
    doEvents();
    // Three ways out: a refusal ends the save, a question lets the user accept the difference, and
    // anything else passes.
    const SumCheck sums = checkSums(in);
    if (sums.outcome == SumCheck::Outcome::Refuse) {
        MsgBox(sumsRefusalText(sums), vbCritical);
        Fi_Proces();
        return false;
    }
    // Cleared before the question, so no difference from an earlier attempt is in force while the
    // user decides.
    BaseNoAplicable = Currency();
    if (sums.outcome == SumCheck::Outcome::Ask
        && MsgBox(sumsQuestionText(sums, txtTotal->text(), whole), vbYesNo | vbQuestion) != vbYes) {
        // The refused difference must not reach later totals.
        BaseNoAplicable = Currency();
        Fi_Proces();
        return false;
    }
    // A line starting with Selec is the prompt to choose, not a classification. Without this step
    // its text would be stored with the invoice.
    if (c.IntracomunitariaActiva && CmbClasificacion->currentText().left(5) == QLatin1String("Selec"))
        CmbClasificacion->setCurrentIndex(-1);
    // The difference goes through its written form and back, which leaves it with the decimals the
    // window shows.
    BaseNoAplicable = shell::amountOrZero(shell::formatAmount(sums.baseNoAplicable, whole), whole);
    return true;
}

// Runs after the write, because the number is known only then. If the save gave 125 and the field
// held a lone minus sign, the field now reads 125; a number the user typed stays as typed.
void FormVendes::Seguent_Ordre(const SaveResult &saved, bool numberIsText)
{
    NumApunt = saved.Ordre;
    if (numberIsText)
        txtdescripcio->setText(QString::number(NumApunt));
}

void FormVendes::GrabaApunt()
{
    // Message boxes and doEvents let further events in while a save runs. This flag turns a second
    // call away, so one entry is not written twice.
    if (EnProces)
        return;
    EnProces = true;
    setEnabled(false);
    setBusyPointer(true);
    bool ok = false;
    try {
        ok = Valida_Apunt();
    } catch (const std::exception &e) {
        // A look-up that fails ends the checks; the user is told why.
        MsgBox(shell::errorText(e), vbCritical);
        ok = false;
    }
    // A failed check has called Fi_Proces already and it is called again here, for the sake of
    // checks that ended in an exception. It must therefore bear being called twice.
    if (!ok) {
        setBusyPointer(false);
        Fi_Proces();
        return;
    }
    const shell::OpenCompany &c = shell::app().company;
    try {
        // Taken before the name is cleaned, which types the list ahead again.
        const qint32 client = chosenClient().value_or(0);
        lblproces->setCaption(QStringLiteral("Grabando Apunte..."));
        shell::Missatge_Barra(str(725));
        cleaned(txtClient);
        cleaned(txtTipus);
        for (QLineEdit *e : txt_rebut_concepte)
            cleaned(e);

        IssuedInvoice inv;
        // The bank goes in by its key, and just when treasury is active and a real bank is chosen.
        // The line Marca is no bank: it sets its own flag and leaves the key unset.
        inv.treasury = c.TresoreriaActiva;
        const QString bank = ListEntitats->currentText();
        inv.marca = bank == QLatin1String("Marca");
        if (c.TresoreriaActiva && !bank.isEmpty() && !inv.marca)
            inv.entidad = ListEntitats->itemValue(ListEntitats->currentIndex());

        const bool billing = billingActive();
        const bool reopenedDocument = Reobert.kind && *Reobert.kind != DocumentKind::Invoice;
        // Decides between a new invoice number and the one shown. Without billing an empty
        // lblOrdre is enough. With it, the type must also be an invoice: quotation 40 reopened and
        // saved as an invoice takes a new number though the label reads 40, while saved as a
        // quotation it keeps 40.
        bool newNumber = false;
        if (!billing) {
            newNumber = lblOrdre->caption().isEmpty();
        } else {
            Calcula_Totals();
            // A new invoice, or a reopened document saved as one, takes the
            // next invoice number.
            newNumber = OpFacturacionFactura->isChecked() && (lblOrdre->caption().isEmpty() || reopenedDocument);
        }
        if (!lblOrdre->caption().isEmpty() && !newNumber)
            NumApunt = lblOrdre->caption().toInt();
        // The number is taken by the save itself, inside its transaction; "-"
        // (or, with billing, any number of a reopened document) asks for it
        // in the number field too.
        const bool numberIsText = newNumber
            && (txtdescripcio->text() == QLatin1String("-") || (billing && !lblOrdre->caption().isEmpty()));

        inv.client = client;
        const store::YearContext ctx = shell::yearContext();
        // Without the billing module every entry is an invoice.
        const bool invoice = !billing || OpFacturacionFactura->isChecked();
        // Stays empty for any other document type, and the save then gets no invoice row to write.
        std::optional<IssuedInvoice> invoiceRow;
        if (invoice) {
            inv.Ordre = NumApunt;
            // Set for new numbers alone; an invoice being modified carries its own number in Ordre
            // and leaves this empty.
            if (newNumber)
                inv.numbering = InvoiceNumbering {billing, shell::app().year.Exercici.toInt(), numberIsText};
            // A reopened quotation turned into an invoice has a number on screen but no invoice
            // row yet, so it does not count as a modification.
            inv.modification = !lblOrdre->caption().isEmpty() && !newNumber;
            inv.data = text::Date::fromDisplay(lblFecha->caption()).value_or(text::Date());
            const text::Date picked = billing ? DtFacturacionVencimiento->value() : text::Date();
            // The date picked comes first, then the one kept when the invoice was reopened.
            // Without billing the picker is ignored, so an old invoice keeps its due date.
            inv.vencimiento = !picked.isNull() ? picked : VencimentReobert;
            inv.nomClient = txtClient->text();
            // The invoice's own client's address, whatever the receipt frame last showed.
            const ClientAddress address = inv.client ? clientAddress(ctx, inv.client) : ClientAddress {};
            inv.direccio = address.direccio;
            inv.poblacio = address.poblacio;
            inv.nif = address.nif;
            for (std::size_t k = 0; k < 5; ++k)
                inv.concepte[k] = txt_rebut_concepte[k]->text();
            // When the number is still to be given, just the series goes in: a lone minus sign
            // with /Abon becomes /Abon. Otherwise both are joined, so 125 with /Rect becomes
            // 125/Rect.
            inv.descripcio = (numberIsText ? QString() : txtdescripcio->text()) + cmbSerie->currentText();
            inv.Grup = GrupVenda;
            inv.NomGrup = NomGrupVenda;
            inv.Compte = CompteVenda;
            inv.NomCompte = NomCompteVenda;
            inv.Clasificacion = CmbClasificacion->currentText();
            inv.total = shell::amountOrZero(txtTotal->text());
            inv.baseIRPF = shell::amountOrZero(txtBaseIRPF->text());
            inv.tipusIRPF = shell::amountOrZero(Text1->text());
            inv.retencio = shell::amountOrZero(txtRetencio->text());
            const SlotRates rates = yearSlotRates();
            for (std::size_t s = 1; s <= 3; ++s) {
                inv.base[s - 1] = shell::amountOrZero(txtBase[s]->text());
                inv.iva[s - 1] = shell::amountOrZero(txtIVA[s]->text());
                inv.re[s - 1] = shell::amountOrZero(txtRE[s]->text());
                inv.tiva[s - 1] = rates.iva[s - 1];
                inv.tre[s - 1] = rates.re[s - 1];
            }
            // Copied once all fields are filled; a change made to inv after this point would not
            // reach the save.
            invoiceRow = inv;
        }
        const std::optional<DocumentKind> kind = documentKind(*this);
        std::optional<shell::DocumentToSave> document;
        // A document needs billing active and a type chosen. An invoice with billing has both a
        // row and a document; the other types have the document alone.
        if (billing && kind)
            document = documentToSave(*this, *kind, inv.client);
        // The invoice and its document are written together or not at all.
        const EntrySaved saved = saveSalesEntry(ctx, shell::app().year.Exercici, invoiceRow, document);
        // Comes before the receipt, the log and the print, all of which use NumApunt and would
        // otherwise work with the previous number.
        if (invoice && newNumber)
            Seguent_Ordre(saved.invoice, numberIsText);
        // A warning after the fact: the write is done, and the message does not undo it.
        if (invoice && saved.invoice.rowsFound > 1)
            MsgBox(str(9861).arg(NumApunt), vbExclamation);
        if (saved.document && !invoice) {
            // The document's own number, new or kept, is what is printed and logged.
            NumApunt = static_cast<qint32>(saved.document->number);
            if (saved.document->newNumber)
                txtdescripcio->setText(QString::number(saved.document->number));
        }
        // A receipt is an invoice's, and only its own: never a quotation's or a note's.
        if (invoice && shell::receipts().GnradocActiu && chk_rebut->isChecked())
            Imprimeix_Rebut(QString::number(NumApunt));
        if (invoice)
            Diari_Apunt(saved.invoice.rowsWritten);
        else if (saved.document)
            Diari_Apunt(saved.document->rowsTouched);
        if (billing && chk_imprimir->isChecked()) {
            const shell::DocumentRoutines *routines = shell::documentRoutines();
            // A missing print routine is passed over without a message. The client is the one
            // taken at the start, before the name was cleaned.
            if (kind && routines && routines->print)
                routines->print(*kind, documentOnScreen(*this, NumApunt, client));
        }
        Final_Apunt();
    } catch (const report::ReportError &) {
        // What was written stays; the entry ends as after a save.
        MsgBox(str(6994), vbCritical);
        // A failed print must not look like a failed save, which is why this error has its own
        // branch: clearing the entry keeps the user from saving it a second time.
        Final_Apunt();
    } catch (const std::exception &e) {
        // Nothing was written; the entry stays to be corrected and saved again.
        setBusyPointer(false);
        lblproces->setCaption(QString());
        shell::Missatge_Barra(QString());
        MsgBox(str(9831) + QStringLiteral("\n\n") + shell::errorText(e), vbCritical);
        Fi_Proces();
    }
}

// Empties the window after a save and makes it ready for the next entry. The window is enabled
// first, since the focus cannot go to a field of a disabled one.
void FormVendes::Final_Apunt()
{
    setEnabled(true);
    doEvents();
    // Worked out before Neteja, so that the answer concerns the entry just saved. One reopened
    // from this window's log has the origin aqui and leaves the user here; one reopened by another
    // caller has an empty origin and ends in Cancela_Apunt.
    const bool fromElsewhere = !lblOrdre->caption().isEmpty() && OrigenApunt != QLatin1String("aqui");
    Neteja();
    SSPanel2->setVisible(true);
    SSPanel2->setEnabled(true);
    txtDia->setFocus(Qt::OtherFocusReason);
    if (fromElsewhere)
        Cancela_Apunt();
    setBusyPointer(false);
}

void FormVendes::ListRegistres_Click(int row, int col)
{
    // A click beside the cells can give a negative or too high position, which must not reach
    // textMatrix.
    if (row < 0 || col < 0 || row >= ListRegistres->rowCount())
        return;
    // The text of the clicked cell decides both whether anything happens and which kind is opened.
    // The number is read from column 1 of the row, wherever the click fell.
    const QString cellText = ListRegistres->textMatrix(row, col);
    const QString number = ListRegistres->textMatrix(row, 1);
    const std::optional<DocumentKind> kind = kindOfModifyCell(cellText);
    if (!kind)
        return;
    if (*kind == DocumentKind::Invoice)
        Modifica_FraOut(number);
    else
        Modifica_Document(*kind, number);
    // Must follow the reopening, because Modifica_FraOut clears the origin. Set earlier it would
    // be lost, and the end of the save would take the entry for one called from elsewhere.
    OrigenApunt = QStringLiteral("aqui");
    txtDia->setFocus(Qt::OtherFocusReason);
}

void showReopened(FormVendes &w)
{
    setBusyPointer(false);
    shell::pressMenuShortcut(Qt::Key_F5);
    shell::Missatge_Barra(str(726));
    w.showForm();
    w.raise();
    doEvents();
}

void reopenFailed(const std::exception &e)
{
    MsgBox(QStringLiteral("ERROR: ") + shell::errorText(e), vbCritical);
    setBusyPointer(false);
    shell::Missatge_Barra(QString());
}

// Loads a stored invoice into the one entry window for changing. It is a free function, so other
// windows can call it with just a number. The fields are filled first and the window shown last.
void Modifica_FraOut(const QString &number)
{
    if (number.isEmpty())
        return;
    FormVendes &w = forms::form<FormVendes>();
    // A day already typed counts as an entry in progress, which is kept: the user is told and
    // nothing is loaded.
    if (!w.txtDia->text().isEmpty()) {
        MsgBox(str(657) + CR + CR + str(658) + CR + CR + str(659), vbCritical);
        return;
    }
    try {
        setBusyPointer(true);
        shell::Missatge_Barra(QStringLiteral("Procesando..."));
        doEvents();
        const shell::OpenCompany &c = shell::app().company;
        const store::YearContext ctx = shell::yearContext();
        const QString year = shell::app().year.Exercici;
        bool numeric = false;
        // Text that is not a whole number, such as 12a, leaves numeric false. The store is then
        // not read, and the call ends as for an invoice not found.
        const qint32 ordre = number.trimmed().toInt(&numeric);
        const std::optional<StoredInvoice> stored
            = numeric ? readIssuedInvoice(ctx, year, ordre, c.TresoreriaActiva) : std::nullopt;
        if (!stored) {
            setBusyPointer(false);
            return;
        }
        w.lblproces->setCaption(QStringLiteral("Modificando apunte..."));
        doEvents();
        if (w.billingActive()) {
            // The save compares this kind with the type on screen to decide on a new number. With
            // an invoice here it keeps the old one.
            w.Reobert = {DocumentKind::Invoice, ordre};
            // An invoice cannot be turned into another document type, so the other four options
            // are closed.
            for (QRadioButton *o :
                {w.OpFacturacionBorrador, w.OpFacturacionPresupuesto, w.OpFacturacionProforma, w.OpFacturacionAlbaran})
                o->setEnabled(false);
            setForeColor(w.OpFacturacionFactura, ReopenedColour);
            // The receivable's due date unless the document has its own: never a stale picker.
            w.DtFacturacionVencimiento->setValue(stored->receivableDue);
            if (const auto doc = reopenBillingDocument(ctx, year.toInt(), ordre)) {
                w.DtFacturacionVencimiento->setValue(doc->vencimiento);
                w.txtFacturacionFormadePago->setText(doc->formaPago);
                w.txtFacturacionEntidadBancaria->setText(doc->entidad);
                w.txtFacturacionCCC->setText(doc->ccc);
            }
        }
        const IssuedInvoice &i = stored->inv;
        // From here on the entry counts as reopened, because the save looks for text in this
        // label.
        w.lblOrdre->setCaption(QString::number(ordre));
        w.OrigenApunt.clear();
        // Kept apart from the picker, so the due date survives a save without billing or with the
        // picker left empty.
        w.VencimentReobert = stored->receivableDue;
        w.lblFecha->setCaption(i.data.toQDate().toString(QStringLiteral("dd/MM/yyyy")));
        w.lblFecha->setVisible(true);
        w.txtDia->setText(QString::number(i.data.day()));
        w.txtMes->setText(QString::number(i.data.month()));
        w.txtClient->setText(i.nomClient);
        w.txtTipus->setText(i.NomCompte);
        // The invoice's own client and sales type by their numbers, whatever
        // the names typed ahead to: of two clients of one name, its own.
        selectByKey(w.ListClients, i.client);
        // Comes after txtTipus was filled: setting that text can move the choice in the list, and
        // the key then puts it right.
        selectByKey(w.ListVendes, i.Compte);
        w.txtdescripcio->setText(i.descripcio);
        w.txtBaseIRPF->setText(shell::Format_Import(i.baseIRPF));
        w.Text1->setText(shell::formatRate(i.tipusIRPF));
        w.txtRetencio->setText(shell::Format_Import(i.retencio));
        w.txtTotal->setText(shell::Format_Import(i.total));
        for (std::size_t s = 1; s <= 3; ++s) {
            w.txtBase[s]->setText(shell::Format_Import(i.base[s - 1]));
            w.txtIVA[s]->setText(shell::Format_Import(i.iva[s - 1]));
            w.txtRE[s]->setText(shell::Format_Import(i.re[s - 1]));
            // The captions show the rates stored with the invoice, not those of the year: one
            // issued at 21 reads 21 % whatever applies now.
            w.lbliva[s]->setCaption(rateCaption(i.tiva[s - 1]));
            w.lblRE[s]->setCaption(rateCaption(i.tre[s - 1]));
        }
        w.CmbIva->setVisible(false);
        w.lblcmbIVA->setVisible(false);
        // Surcharge columns for a client who pays it, or an invoice that carries it.
        if (std::all_of(i.re.begin(), i.re.end(), [](const Currency &re) { return re == Currency(); }))
            w.Activa_RE();
        if (!i.Clasificacion.isEmpty() && c.IntracomunitariaActiva) {
            // A classification no longer in the list is still shown as free text if the box allows
            // typing; otherwise the choice stays as it was.
            const int k = w.CmbClasificacion->findText(i.Clasificacion);
            if (k >= 0)
                w.CmbClasificacion->setCurrentIndex(k);
            else if (w.CmbClasificacion->isEditable())
                w.CmbClasificacion->setEditText(i.Clasificacion);
        }
        if (shell::receipts().GnradocActiu)
            for (std::size_t k = 0; k < 5; ++k)
                w.txt_rebut_concepte[k]->setText(i.concepte[k]);
        // A bank key of 0 means that none was stored.
        if (c.TresoreriaActiva && stored->bankId != 0) {
            // Chosen by its key: two accounts may share a name.
            const int k = shell::indexOfKey(w.ListEntitats, stored->bankId);
            if (k >= 0)
                w.ListEntitats->setCurrentIndex(k);
            doEvents();
        }
        // The list is reduced to the single line Marca, so the save finds that text and sets the
        // flag again. Hiding the frame does not hinder this, since the current line is read from
        // the box itself.
        if (stored->marca) {
            w.FrameTesoreria->setVisible(false);
            w.ListEntitats->clear();
            w.ListEntitats->addItem(QStringLiteral("Marca"));
            w.ListEntitats->setCurrentIndex(0);
        }
        showReopened(w);
    } catch (const std::exception &e) {
        reopenFailed(e);
    }
}

} // namespace sales
