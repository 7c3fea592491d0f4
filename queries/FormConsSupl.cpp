#include "queries/FormConsSupl.h"

#include "queries/disbursements_query.h"

#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/error_text.h"
#include "shell/report_setup.h"
#include "shell/routine_names.h"
#include "shell/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

FrameParams disbursementFrame()
{
    FrameParams p {
        &disbursementSearch(),
        QStringLiteral("consSUPL"),
        disbursementParties,
        nullptr, // the two type names: fillAccountList
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {0, "PERCEPTOR / PAGADOR", 3500, 1},
            {6504, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        shell::routine::ModificaSuplit,
    };
    p.managementEntries = {};
    // Only the free area speaks: the grid and the count have no hint.
    p.hints = {};
    return p;
}

} // namespace

FormConsSupl::FormConsSupl()
    : QueryFrame(QStringLiteral("FormConsSupl"), disbursementFrame())
{
    // Five buttons: no drop-down and no detail.
    button(2)->setVisible(false);
    button(QStringLiteral("masinfo"))->setVisible(false);
    // Four sort options, none for the entry number; "Perc/Pag." is wider than
    // the option it shares a row with elsewhere.
    OpId->hide();
    Opdata->setChecked(true);
    setTwipsGeometry(OpClients, 120, 560, 1500, 300);
    setTwipsGeometry(OpImport, 1700, 560, 1000, 300);
}

void FormConsSupl::onLoad()
{
    QueryFrame::onLoad();
    // Choosing an operator searches nothing: the next key in the amount does.
    events(cmbOperacio).click = [this] { txtImport->setFocus(Qt::OtherFocusReason); };
}

void FormConsSupl::Posa_Textos()
{
    const QString title = str(6679);
    setWindowTitle(title);
    lbl_titulo_gral->setText(title.toUpper());
    lblinfo1->setText(str(6696));
    lblclient->setText(QStringLiteral("Perc/Pag."));
    lblingres->setText(str(810));
    lblimport->setText(str(804));
    lbldesde->setText(str(805));
    lblfinsa->setText(str(806));
    lblapunts->setText(str(807));
    FrameOrdre->setTitle(str(808));
    Opdata->setText(str(809));
    OpNatur->setText(str(810));
    OpClients->setText(QStringLiteral("Perc/Pag."));
    OpImport->setText(QStringLiteral("Total"));
    Label4->setText(str(811));
    button(1)->setText(str(813));
    button(4)->setText(str(812));
    button(7)->setText(str(814));
}

void FormConsSupl::OMPLE_LLISTA_Clients()
{
    fillPartyList();
}

void FormConsSupl::OMPLE_LLISTA_Vendes()
{
    fillAccountList();
}

void FormConsSupl::fillAccountList()
{
    fillKeepingText(CmbTipus, disbursementTypeNames());
}

void FormConsSupl::deleteCurrent()
{
    Esborra_Apunt();
}

void FormConsSupl::printList()
{
    Imprimeix_Llista();
}

void FormConsSupl::Esborra_Apunt()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    bool ok = false;
    const qint32 ordre = number.toInt(&ok);
    if (!ok)
        return;
    const QString payee = DbGrid1->textMatrix(DbGrid1->currentRow(), 2);
    if (MsgBox(str(815) + QStringLiteral("\r\r(") + number + QStringLiteral(") ") + payee, vbYesNo | vbQuestion)
        != vbYes)
        return;
    try {
        deleteDisbursement(shell::yearContext(), ordre);
    } catch (const std::exception &e) {
        // Nothing was deleted: the list stays as it is.
        MsgBox(shell::errorText(e), vbCritical);
        return;
    }
    Busca_Registres(QStringLiteral("Buscar"));
}

void FormConsSupl::Imprimeix_Llista()
{
    guarded(this, [this] {
        BusyPointer busy;
        report::Crystal &control = shell::crystal();
        shell::Neteja_Informe(control);
        Busca_Registres(QStringLiteral("Buscar"));
        prepareDisbursementList(control, shell::yearContext(),
            {shell::app().company.NomEmpresa, text::Date::today()});
        if (!shell::Hi_Ha_Impressora())
            return;
        control.setWindowTitle(str(DisbursementListTitle));
        control.setDestination(report::Destination::Window);
        shell::Marges_Informe(control);
        control.run();
    });
}

} // namespace queries
