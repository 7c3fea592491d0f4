/*
 * Sets up the query window for received invoices on top of InvoiceQueryFrame, which is given its
 * search, columns, control names and options as one FrameParams value. The constructor passes that
 * value on and shows a few design texts; Posa_Textos then supplies the captions from the string
 * table. The two list methods pass on to the frame's filling, with the accounts taken from the
 * open year.
 */
#include "queries/FormConsIN.h"

#include "queries/account_list.h"

#include "platform/forms/controls.h"
#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"
#include "shell/common/state.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

FrameParams receivedFrame()
{
    // The braces fill the members by position, so their order must follow FrameParams; the rest
    // are set by name. The null entry stands where an account source would go, and fillAccountList
    // below does that work. A column has either a number and no text, as 820, or 0 and a literal,
    // as "FACTURA".
    FrameParams p {
        &receivedSearch(),
        QStringLiteral("consIN"),
        [](const store::YearContext &ctx) { return shell::supplierItems(ctx, shell::NameCase::AsStored); },
        nullptr, // six tables: fillAccountList
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {921, nullptr, 3500, 1},
            {922, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        shell::routine::ModificaFraIN,
    };
    p.partyList = "CmbProveidors";
    p.accountList = "CmbNaturalesa";
    p.partyOption = "OpProv";
    // Supplier, account, start date, end date, amount.
    p.clearPictures = {"Toolbar1", "Toolbar3", "Toolbar7", "Toolbar4", "Toolbar8"};
    p.partyTag = QStringLiteral("Proveidors");
    p.accountTag = QStringLiteral("Naturalesa");
    p.amountTag = QStringLiteral("Import");
    p.amountTagFocuses = false;
    p.endDateTag = QStringLiteral("Dtdata2");
    p.writesDefaultOperator = false;
    p.enterInOperatorMovesToAmount = true;
    p.managementEntries = {"AddCartera"};
    p.partyCaption = "lblProveidor";
    p.accountCaption = "lblCompte";
    p.emptyLabel = "Label7";
    p.hints = {
        {"Opdata", 925}, {"OpImport", 926}, {"OpNatur", 927}, {"OpProv", 928}, {"txtApunts", 929}, {"txtTotal", 930}};
    return p;
}

} // namespace

FormConsIN::FormConsIN()
    : InvoiceQueryFrame(
        QStringLiteral("FormConsIN"), receivedFrame(), InvoiceKind::Received, {1000, 1650, 1650}, {1000, 1650, 1650})
{
    // The design texts, in both languages.
    FrameCaptions design;
    // Posa_Textos sets button 6 and entry 0 again but not the empty-result text, which is given
    // only here.
    design.empty = QStringLiteral("NO SE HAN ENCONTRADO REGISTROS");
    design.buttons = {{6, QStringLiteral("Més info")}};
    design.entries = {{0, QStringLiteral("añadir recibo")}};
    showCaptions(design);
}

void FormConsIN::Posa_Textos()
{
    const QString title = str(900);
    setWindowTitle(title);
    FrameCaptions c;
    c.title = title;
    c.info = str(6696);
    c.party = str(902);
    c.account = str(907);
    c.amount = str(804);
    c.from = str(805);
    c.to = str(806);
    c.count = str(807);
    c.order = str(808);
    c.sortId = QStringLiteral("Id");
    c.sortDate = str(809);
    // Same string as the account caption, so the sort choice and the filter read alike.
    c.sortKind = str(907);
    c.sortParty = QStringLiteral("Prov.");
    c.sortAmount = QStringLiteral("Total");
    // Texts are paired with button numbers, not with positions in the list: 3 and 5 are skipped,
    // and the fourth pair belongs to button 6.
    c.buttons = {{1, str(813)}, {2, str(6865)}, {4, str(812)}, {6, str(819)}, {7, str(814)}};
    c.entries = {{0, str(6867) + QStringLiteral(" <F11>")}};
    showCaptions(c);
}

void FormConsIN::OMPLE_LLISTA_Proveidors()
{
    fillPartyList();
}

void FormConsIN::OMPLE_LLISTA_Comptes()
{
    fillAccountList();
}

void FormConsIN::fillAccountList()
{
    // The names are read from the current year's context at each call, so the list must be filled
    // again after a change of year.
    fillAccountNames(receivedAccountNames(shell::yearContext()));
}

bool FormConsIN::managementEnabled() const
{
    // Treasury alone: no billing or shop rule on this side.
    return shell::app().company.TresoreriaActiva;
}

} // namespace queries
