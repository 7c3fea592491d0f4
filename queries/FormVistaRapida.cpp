/*
 * Shows five figures of the open year and eighteen links to other windows, inside the main
 * window's MDI area. build() creates the controls once; refresh() then sets texts, link states,
 * figures and position, on each activation or on a resize that comes before the first figures.
 * m_computed, set by showFigures(), tells the resize and centring code that there is something to
 * place. Failures while updating files, reading figures or saving the setting go to the status bar
 * and never block the window. Closing stores the state of Check1 through writeSplashSetting().
 */
#include "queries/FormVistaRapida.h"

#include "queries/quick_view.h"

#include "platform/forms/building.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "store/upgrade.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <system_error>

namespace queries {

using namespace forms;
using strings::str;

namespace {

constexpr int FirstLinkText = 6914;

// The routine each link calls, lbl1 to lbl18.
using Routine = void (*)();
// The order must match the link labels and their texts, since all three share one index. Index 8,
// for example, is lbl9, takes text 6914 + 8 = 6922 and calls Obre_ConsIN. Obre_ConsSupl and
// Obre_CarteraRecibos each appear twice, once in the first group and once in the second.
const std::array<Routine, 18> &linkRoutines()
{
    static const std::array<Routine, 18> routines {
        shell::Obre_Clients,
        shell::Obre_Vendes,
        shell::Obre_ConsOUT,
        shell::Obre_ConsSupl,
        shell::Obre_CarteraRecibos,
        shell::Obre_CarteraCobrar,
        shell::Obre_Proveidors,
        shell::Obre_Compres,
        shell::Obre_ConsIN,
        shell::Obre_ConsSupl,
        shell::Obre_CarteraRecibos,
        shell::Obre_CarteraPagar,
        shell::Obre_Comptes,
        shell::Obre_Tesoreria_Cuentas,
        shell::Obre_ConsExtracto,
        shell::Obre_Tesoreria_OtrasCuentas,
        shell::Obre_TesoreriaOtros,
        shell::Obre_ConsOtros,
    };
    return routines;
}

// lbl1 to lbl28, by number.
Label *addLabel(QWidget *parent, int number, int left, int top, int width, int height = kLabelHeight)
{
    const QByteArray name = "lbl" + QByteArray::number(number);
    return label(parent, name.constData(), left, top, width, height);
}

// A figure: shown, never typed in or reached by Tab.
QLineEdit *addFigure(QWidget *parent, const char *name, int top)
{
    QLineEdit *t = edit(parent, name, 7560, top, 2160, 285);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

} // namespace

FormVistaRapida::FormVistaRapida()
    : Form(WindowKind::MdiChild)
{
    setObjectName(QStringLiteral("FormVistaRapida"));
    setWindowTitle(QStringLiteral("Asistente de Velmora 5"));
    setAutoFillBackground(true);
    setBackColor(this, White);
    resizeTwips(this, 10920, 7080);
    build();
}

// Slots of lbl: 0 to 17 are the links, 18 to 20 the group headings, 21 to 25 the captions of the
// figures, 26 and 27 the two lines at the top. Posa_Textos() and setLinkStates() rely on this
// layout.
void FormVistaRapida::build()
{
    FrameTot = placed<QFrame>(this, "FrameTot", 0, 0, 10800, 6960);

    lbl[27] = addLabel(FrameTot, 28, 240, 120, 9960, 480);
    setTitleFont(lbl[27], 16);
    lbl[26] = addLabel(FrameTot, 27, 240, 600, 9960);

    Frame1 = frame(FrameTot, "Frame1", 240, 960, 9960, 2160);
    const std::array<const char *, 5> figures {
        "txtVentas", "txtGastos", "txtRecibosPendientes", "txtFacturasPendientes", "txtsaldobancos"};
    std::array<QLineEdit *, 5> boxes {};
    // Rows are 360 twips apart, so the tops run from 300 to 1740. The caption sits 15 twips lower
    // than its box. The order of the names in figures must match the member assignments after the
    // loop.
    for (int i = 0; i < 5; ++i) {
        const int top = 300 + i * 360;
        lbl[21 + i] = addLabel(Frame1, 22 + i, 120, top + 15, 7320);
        boxes[i] = addFigure(Frame1, figures[i], top);
    }
    txtVentas = boxes[0];
    txtGastos = boxes[1];
    txtRecibosPendientes = boxes[2];
    txtFacturasPendientes = boxes[3];
    txtsaldobancos = boxes[4];

    // Three groups of six links, each under its heading.
    for (int group = 0; group < 3; ++group) {
        const int left = 240 + group * 3500;
        lbl[18 + group] = bold(addLabel(FrameTot, 19 + group, left, 3300, 3480));
        for (int row = 0; row < 6; ++row) {
            // Links are numbered down each column: group 1, row 2 gives n = 8, which is lbl9 at
            // left 3740 and top 3660 + 660 = 4320.
            const int n = group * 6 + row;
            Label *link = addLabel(FrameTot, n + 1, left, 3660 + row * 330, 3480);
            link->setCursor(Qt::PointingHandCursor);
            setForeColor(link, rgb(0, 0, 192));
            lbl[n] = link;
        }
    }

    Check1 = placed<QCheckBox>(FrameTot, "Check1", 240, 6360, 7200, 285);
    Check1->setChecked(true);

    Image1 = label(FrameTot, "Image1", 10200, 6240, 360, 360);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(24, 24));
    Image1->setCursor(Qt::PointingHandCursor);

    for (int i = 0; i < 18; ++i) {
        Label *link = lbl[i];
        const Routine routine = linkRoutines()[i];
        // The handler tests the state itself, so a link switched off by setLinkStates() opens
        // nothing even if a click reaches it. Link and routine are captured by value because both
        // are locals of the loop.
        events(link).click = [link, routine] {
            if (link->isEnabled())
                routine();
        };
    }
    // Unticking the box closes the window at once, and onQueryUnload() then stores 0. Closing with
    // Image1 while the box is ticked stores 1.
    events(Check1).click = [this] {
        if (!Check1->isChecked())
            unloadForm(vbFormCode);
    };
    events(Image1).click = [this] { unloadForm(vbFormCode); };
    // Key preview lets the form see F1 even while one of its controls has the focus.
    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("bloqmeses"), shell::vbMaximizedFocus);
    };
}

void FormVistaRapida::onLoad()
{
    // Every file of the year and the company is there, in its current layout, before any is read.
    if (const store::Failures failures = store::Actualiza_Bases(shell::yearContext()); !failures.empty())
        shell::Missatge_Barra(shell::failuresText(failures));
}

void FormVistaRapida::onActivate()
{
    refresh();
    // The first showing sizes the sub-window after its activation: place it again once that is done.
    if (!m_placedAfterOpening) {
        m_placedAfterOpening = true;
        // Queued, so it runs when control is back in the event loop, after the pending activation
        // work. m_placedAfterOpening limits this to the first activation; later ones are placed by
        // refresh() alone.
        QMetaObject::invokeMethod(this, trapped(this, [this] { place(); }), Qt::QueuedConnection);
    }
}

void FormVistaRapida::onComeBack()
{
    // Back from another program, which may have saved, collected or paid meanwhile.
    showFigures();
}

void FormVistaRapida::onDeactivate()
{
    Centra_Assistent();
}

void FormVistaRapida::onResize()
{
    // A resize can arrive before the first activation, and then the contents are filled here.
    // showFigures() sets m_computed before refresh() calls place(), so a resize caused by that
    // placement does not start another refresh.
    if (!m_computed)
        refresh();
    Centra_Assistent();
}

void FormVistaRapida::refresh()
{
    Posa_Textos();
    setLinkStates();
    showFigures();
    place();
}

void FormVistaRapida::Posa_Textos()
{
    lbl[18]->setCaption(str(6932));
    lbl[19]->setCaption(str(6933));
    lbl[20]->setCaption(str(6934));
    lbl[27]->setCaption(str(6935));
    lbl[26]->setCaption(str(6936));
    Frame1->setTitle(str(6937));
    for (int i = 0; i < 5; ++i)
        lbl[21 + i]->setCaption(str(6938 + i));
    Check1->setText(str(6943));
    for (int i = 0; i < 18; ++i)
        lbl[i]->setCaption(str(FirstLinkText + i));
}

void FormVistaRapida::setLinkStates()
{
    const bool shop = shell::app().year.isShop();
    const bool treasury = shell::app().company.TresoreriaActiva;
    // Example: in a shop with treasury on, lbl1 to lbl4 end up disabled while lbl5 and lbl6 are
    // enabled again by the second loop. Without treasury those two are disabled in either case.
    // Links 7 to 10 and 13 are in neither loop and keep their state.
    for (int i = 0; i < 6; ++i)
        lbl[i]->setEnabled(!shop);
    // The treasury switch comes second: in a shop, lbl5 and lbl6 come back with it.
    for (int n : {5, 6, 11, 12, 14, 15, 16, 17, 18})
        lbl[n - 1]->setEnabled(treasury);
}

void FormVistaRapida::showFigures()
{
    const QuickFigures f = quickFigures(shell::yearContext(), shell::app().company.TresoreriaActiva);
    QStringList errors;
    // The box takes the figure's text even when there is an error, so no value from an earlier
    // reading stays on show. Equal messages are reported once, as several figures may fail for the
    // same reason.
    const auto show = [&errors](QLineEdit *box, const QuickFigure &figure) {
        box->setText(figure.text);
        if (!figure.error.isEmpty())
            errors << figure.error;
    };
    show(txtVentas, f.sales);
    show(txtGastos, f.purchases);
    show(txtRecibosPendientes, f.receivables);
    show(txtFacturasPendientes, f.payables);
    show(txtsaldobancos, f.cashAndBanks);
    errors.removeDuplicates();
    // No message box: what failed goes to the status bar, the figures that could be read show.
    if (!errors.isEmpty())
        shell::Missatge_Barra(errors.join(QLatin1Char(' ')));
    // Set even when figures failed; otherwise each resize would read them all again.
    m_computed = true;
}

// Sizes go in as twips, and the callers convert the result back to pixels. An empty result means
// there is no MDI area.
std::optional<shell::QuickViewPlacement> FormVistaRapida::placement() const
{
    QMdiArea *area = forms::mdiArea();
    if (!area)
        return std::nullopt;
    // The main window's inner area: a child window has no use for its outer size.
    const QSize inner = area->viewport()->size();
    return shell::placeQuickView(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()),
        pixelsToTwips(area->window()->frameGeometry().height()), twipsWidth(FrameTot), twipsHeight(FrameTot));
}

void FormVistaRapida::place()
{
    QWidget *frame = frameWidget();
    const auto p = placement();
    // The test of p must come first: it proves that mdiArea() is not null before the last test
    // dereferences it. When frameWidget() is the form itself, there is no surrounding sub-window
    // to place.
    if (!p || frame == this || !frame->isVisible() || forms::mdiArea()->window()->isMinimized())
        return;
    if (shell::app().ui.PantallesMaximitzades) {
        if (frame->isMaximized())
            frame->showNormal();
        frame->setGeometry(0, 0, twipsToPixels(p->width), twipsToPixels(p->height));
    } else if (!frame->isMaximized()) {
        frame->showMaximized();
    }
}

// Moves FrameTot only, never the window. Until the figures have been read once it does nothing,
// and a minimized main window is skipped because its area gives no useful size.
void FormVistaRapida::Centra_Assistent()
{
    const auto p = placement();
    if (!m_computed || !p || forms::mdiArea()->window()->isMinimized())
        return;
    FrameTot->move(twipsToPixels(p->frameLeft), twipsToPixels(p->frameTop));
}

// Cancel is left untouched, so closing always goes on whatever the reason for it.
void FormVistaRapida::onQueryUnload(bool &, UnloadMode)
{
    // A file that cannot be written never keeps the window open; the next
    // opening reads the last file written.
    QString error;
    if (!writeSplashSetting(Check1->isChecked(), &error))
        shell::Missatge_Barra(error);
}

void FormVistaRapida::onUnload(bool &)
{
    if (auto *mdi = forms::loadedForm<shell::FormMDI>())
        mdi->setBackColor(0x808080);
}

bool writeSplashSetting(bool show, QString *error)
{
    const std::filesystem::path file = shell::app().folders.writableProgramFile(QStringLiteral("splash.cfg"));
    try {
        // A failure to create the folder lands in ec and is ignored; the write is attempted
        // regardless, and an exception from it becomes the false result.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec); // a first start may have no user folder yet
        text::writeItemFile(file, {{text::Item(qint64(show ? 1 : 0))}});
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = shell::errorText(e);
        return false;
    }
}

} // namespace queries
