/*
 * Adapts QueryFrame to disbursements, then adds deleting an entry and previewing the list.
 * disbursementFrame() switches off what this window does not offer, and Posa_Textos() supplies
 * captions only for what is left. The base reaches the two actions through the overrides
 * deleteCurrent() and printList(), which forward to Esborra_Apunt() and Imprimeix_Llista(). Both
 * actions run the search "Buscar" again, the first after its change and the second before building
 * the report.
 */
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
#include "shell/common/error_text.h"
#include "shell/common/routine_names.h"
#include "shell/common/state.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"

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
    // Five buttons: no drop-down and no detail; no sort by entry number.
    p.managementAndDetail = false;
    // With no sort by entry number, Posa_Textos() leaves sortId unset; the two settings must
    // change together.
    p.idSortOption = false;
    // Choosing an operator searches nothing: the next key in the amount does.
    p.operatorSearches = false;
    return p;
}

} // namespace

FormConsSupl::FormConsSupl()
    : QueryFrame(QStringLiteral("FormConsSupl"), disbursementFrame())
{
}

void FormConsSupl::Posa_Textos()
{
    const QString title = str(6679);
    setWindowTitle(title);
    FrameCaptions c;
    c.title = title.toUpper();
    c.info = str(6696);
    c.party = QStringLiteral("Perc/Pag.");
    // Text 810 names both this filter and the sort by kind, because the filter lists the two entry
    // types instead of accounts.
    c.account = str(810);
    c.amount = str(804);
    c.from = str(805);
    c.to = str(806);
    c.count = str(807);
    c.order = str(808);
    c.sortDate = str(809);
    c.sortKind = str(810);
    c.sortParty = QStringLiteral("Perc/Pag.");
    c.sortAmount = QStringLiteral("Total");
    c.empty = str(811);
    c.buttons = {{1, str(813)}, {4, str(812)}, {7, str(814)}};
    showCaptions(c);
}

void FormConsSupl::OMPLE_LLISTA_Clients()
{
    fillPartyList();
}

void FormConsSupl::OMPLE_LLISTA_Vendes()
{
    fillAccountList();
}

// The frame parameters carry a null account loader, so this override is what supplies the filter's
// names.
void FormConsSupl::fillAccountList()
{
    fillAccountNames(disbursementTypeNames());
}

void FormConsSupl::deleteCurrent()
{
    Esborra_Apunt();
}

void FormConsSupl::printList()
{
    Imprimeix_Llista();
}

// Does nothing without a current row, or when its number does not convert to a 32-bit integer. Any
// answer but Yes also leaves the entry alone. For entry 12 the question is text 815, a blank line,
// then "(12) " and the payee from grid column 2.
void FormConsSupl::Esborra_Apunt()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    bool ok = false;
    const qint32 ordre = number.toInt(&ok);
    if (!ok)
        return;
    const QString payee = currentRowText(2);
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
    // Reached only after a successful deletion, so that the grid stops showing the deleted entry.
    Busca_Registres(QStringLiteral("Buscar"));
}

void FormConsSupl::Imprimeix_Llista()
{
    guarded(this, [this] {
        // Tied to this scope, so it also ends on the early return without a printer and on an
        // exception.
        BusyPointer busy;
        report::Crystal &control = shell::crystal();
        shell::Neteja_Informe(control);
        Busca_Registres(QStringLiteral("Buscar"));
        prepareDisbursementList(control, shell::yearContext(), {shell::app().company.NomEmpresa, text::Date::today()});
        // The list is already prepared at this point; without a printer only the preview is
        // skipped.
        if (!shell::Hi_Ha_Impressora())
            return;
        control.setWindowTitle(str(DisbursementListTitle));
        control.setDestination(report::Destination::Window);
        shell::Marges_Informe(control);
        control.run();
    });
}

} // namespace queries
