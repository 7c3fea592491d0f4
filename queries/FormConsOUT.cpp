/*
 * Sets up the issued-invoice query by handing InvoiceQueryFrame a parameter set and the window's
 * texts. issuedFrame() gathers the search, two loaders that take the year context when called, the
 * six grid columns and the routine name ModificaFraOut. Posa_Textos() collects the captions in one
 * FrameCaptions and applies them together through showCaptions(). The two OMPLE_LLISTA methods
 * only forward to the base's list fillers.
 */
#include "queries/FormConsOUT.h"

#include "platform/strings/strings.h"
#include "shell/common/routine_names.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace queries {

using namespace forms;
using strings::str;

namespace {

// A column heading is either a text number or a literal: the first field is 0 where the second
// holds the words, and the second is null where a number such as 820 supplies them. The loaders
// capture nothing, so they stay valid after this function returns.
FrameParams issuedFrame()
{
    return FrameParams {
        &issuedSearch(),
        QStringLiteral("consOUT"),
        [](const store::YearContext &ctx) { return shell::clientItems(ctx, shell::NameCase::AsStored); },
        [](const store::YearContext &ctx) {
            return shell::accountItems(ctx, QStringLiteral("Ingresos"), shell::NameCase::AsStored);
        },
        {{
            {0, "ID", 800, 4},
            {820, nullptr, 1200, 4},
            {821, nullptr, 3500, 1},
            {822, nullptr, 2500, 1},
            {0, "FACTURA", 1200, 1},
            {0, "TOTAL", 1500, 6},
        }},
        shell::routine::ModificaFraOut,
    };
}

} // namespace

FormConsOUT::FormConsOUT()
    : InvoiceQueryFrame(
        QStringLiteral("FormConsOUT"), issuedFrame(), InvoiceKind::Issued, {800, 1250, 1150, 1150}, {800, 1450, 1350})
{
}

void FormConsOUT::Posa_Textos()
{
    const QString title = str(800);
    setWindowTitle(title);
    FrameCaptions c;
    c.title = title;
    c.info = str(6696);
    c.party = str(802);
    c.account = str(803);
    c.amount = str(804);
    c.from = str(805);
    c.to = str(806);
    c.count = str(807);
    c.order = str(808);
    c.sortId = QStringLiteral("Id");
    c.sortDate = str(809);
    c.sortKind = str(810);
    c.sortParty = str(802);
    c.sortAmount = QStringLiteral("Total");
    c.empty = str(811);
    c.buttons = {{1, str(813)}, {2, str(6865)}, {4, str(812)}, {6, str(819)}, {7, str(814)}};
    c.entries = {{0, str(6866)}, {1, str(6867) + QStringLiteral(" <F11>")}};
    showCaptions(c);
}

void FormConsOUT::OMPLE_LLISTA_Clients()
{
    fillPartyList();
}

void FormConsOUT::OMPLE_LLISTA_Vendes()
{
    fillAccountList();
}

} // namespace queries
