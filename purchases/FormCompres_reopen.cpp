// Reopening a saved received invoice in the entry window: the checks, the
// reading of every row, then the window filled and brought up.
#include "purchases/FormCompres.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_reopen.h"
#include "purchases/purchase_save.h"
#include "purchases/purchase_vat_panel.h"
#include "shell/common/amounts.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/list_fill.h"
#include "shell/common/state.h"
#include "shell/main_window/menus.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace forms;
using strings::str;

namespace {

const QString kModifying = QStringLiteral("Modificando apunte...");

} // namespace

namespace purchases {

void FormCompres::fillReopened(const StoredPurchase &s)
{
    const bool whole = wholeUnits(shell::app().year);
    const auto money = [whole](const text::Currency &c) { return ShownAmount::computed(c, whole); };
    lblOrdre->setCaption(QString::number(s.Ordre));
    m_entry.asRead = s.asRead;
    lblFecha->setText(s.data.toDisplay());
    lblFecha->show();
    m_entry.date = s.data;
    txtDia->setText(QString::number(s.data.day()));
    txtMes->setText(QString::number(s.data.month()));
    txtProveidor->setText(s.NomProveidor);
    // The stored supplier by its number, so a later save keeps it: the list
    // read first, as a window never shown has not read it yet.
    OMPLE_LLISTA_Provs();
    if (const int i = shell::indexOfKey(ListProv, s.Proveidor); i >= 0)
        ListProv->setListIndex(i);
    txtDespesa->setText(s.NomCompte);
    txtdescripcio->setText(s.descripcio);
    AmountFields &f = m_entry.amounts;
    f.baseIRPF = money(s.BaseIRPF);
    f.tipus = {shell::formatRate(s.TipusIRPF), s.TipusIRPF}; // a rate keeps its decimals in pesetas too
    f.retencio = money(s.Retencio); // the stored withholding stands
    f.total = money(s.TOTAL);
    for (std::size_t k = 0; k < f.base.size(); ++k) {
        f.base[k] = money(s.Base[k]);
        f.iva[k] = money(s.Iva[k]);
    }
    showAmounts();
    PanelIVA->showSavedRates(s.TipusIva);
    m_entry.exempta = money(s.Exempta);
    txtexempta->setText(m_entry.exempta.text);
    lblcmbIVA->hide();
    CmbIva->hide();
    if (!s.Clasificacion.isEmpty() && shell::app().company.IntracomunitariaActiva)
        PanelIVA->chooseClassification(s.Clasificacion);
    if (const int group = groupListIndex(s.Grup); group >= 0)
        ComboOP->setListIndex(group);
    if (shell::app().company.TresoreriaActiva) {
        if (s.entidad != 0) {
            if (const int i = shell::indexOfKey(ListEntitats, s.entidad); i >= 0)
                ListEntitats->setListIndex(i);
            doEvents();
        }
        if (!s.Vencimiento.isNull())
            PanelIVA->setDueDate(s.Vencimiento);
        if (s.Marca == -1) {
            FrameTesoreria->hide();
            PanelIVA->setDueDateShown(false);
            setPaidFromPortfolio();
        }
    }
}

void FormCompres::logClicked(int row, int col)
{
    if (!m_entry.dia.isEmpty())
        return; // an entry is being typed
    if (row < 0 || col < 0 || ListRegistres->textMatrix(row, col) != QLatin1String("MODIFICAR"))
        return;
    const QString number = ListRegistres->textMatrix(row, 1);
    reopen(number);
    if (lblOrdre->caption() != number)
        return; // not reopened
    OrigenApunt = QStringLiteral("aqui");
    enterGroup();
}

void FormCompres::reopen(const QString &number)
{
    if (number.isEmpty())
        return;
    if (!m_entry.dia.isEmpty() && PanelDades->isVisible()) {
        MsgBox(str(657) + QStringLiteral("\r\r") + str(658) + QStringLiteral("\r\r") + str(659), vbCritical);
        return;
    }
    setBusyPointer(true);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    doEvents();
    std::optional<StoredPurchase> stored;
    try {
        SaveSettings settings;
        settings.treasury = shell::app().company.TresoreriaActiva;
        settings.Exercici = shell::app().year.Exercici;
        stored = purchases::readStoredPurchase(shell::yearContext(), settings, number);
    } catch (const std::exception &err) {
        // Nothing was written to the window: it stays as it was.
        setBusyPointer(false);
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(err), vbCritical);
        shell::Missatge_Barra(QString());
        return;
    }
    setBusyPointer(false);
    if (!stored) {
        shell::Missatge_Barra(QString());
        return;
    }
    try {
        lblproces->setCaption(kModifying);
        doEvents();
        fillReopened(*stored);
        shell::Obre_Compres();
        lblproces->setCaption(kModifying);
        shell::Missatge_Barra(str(726));
        doEvents();
        showForm();
        raise();
        activateWindow();
        doEvents();
        // Already active, the window had no activation to open its data panel.
        if (PanelDades->isHidden())
            enterGroup();
    } catch (const std::exception &err) {
        MsgBox(QStringLiteral("ERROR: ") + shell::errorText(err), vbCritical);
        shell::Missatge_Barra(QString());
    }
}

} // namespace purchases
