// The sales window: what its modes show, hide and lock after the load and
// after every reset, what an activation refreshes, the window keys and the
// close button, and its captions in both languages.
#include "sales_fixture.h"

#include "platform/forms/colours.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/twips.h"
#include "sales/sales.h"
#include "shell/common/general_windows.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/menus.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace sales;
using forms::vbNo;
using forms::vbYes;
using namespace salestest;

namespace {

using WindowTest = SalesTest;

// One row of the mode table. The first five flags are input and go into the company's options or
// the year's second rate; the others say what the window must then show. The defaults describe a
// plain invoice year, so a row names just what differs: "shop" turns client and withholding off
// and leaves the rest alone.
struct ModeCase {
    const char *name;
    bool shop = false, billing = false, treasury = false, intra = false, zeroSecondRate = false;
    // What the window shows after its load and after every reset.
    bool client = true, withholding = true, secondSlot = true, billingShown = false, treasuryShown = false,
         classification = false;
    // Compared in order with the entries of CmbIva. It has no default but an empty list, so a row
    // has to give it even where the rates are the usual ones.
    QStringList rateItems;
};

// Builds a company and opens the window for each row, then runs the same checks twice. The "load"
// pass ends by dirtying the entry and calling Neteja, so the "reset" pass proves that Neteja
// brings back what the load showed, hidden controls included.
TEST_F(WindowTest, EachModeShowsHidesAndLocksItsControlsAfterTheLoadAndEveryReset)
{
    // The list is a fixed "0", the year's rates and "Otros". The second rate, IVAVendes[1], gives
    // the third entry, which is why the "second rate 0" row expects 0, 21, 0, 4 there instead of
    // 0, 21, 10, 4.
    const QStringList rates {
        QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("Otros")};
    // Designated initialisers have to follow the order in which ModeCase declares its members. A
    // member that is moved in the struct has to be moved in these rows too, or they no longer
    // compile.
    const ModeCase cases[] = {
        {.name = "invoices", .rateItems = rates},
        {.name = "shop", .shop = true, .client = false, .withholding = false, .rateItems = {QStringLiteral("0")}},
        {.name = "second rate 0",
            .zeroSecondRate = true,
            .secondSlot = false,
            .rateItems = {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("4"),
                QStringLiteral("Otros")}},
        {.name = "billing", .billing = true, .billingShown = true, .rateItems = rates},
        {.name = "treasury", .treasury = true, .treasuryShown = true, .rateItems = rates},
        {.name = "classification", .intra = true, .classification = true, .rateItems = rates},
    };
    for (const ModeCase &c : cases) {
        // The EXPECT checks go on after a failure and are shared by all rows and both passes, so
        // the two traces are what tells which mode and which moment failed.
        SCOPED_TRACE(c.name);
        testsupport::CompanyOptions o;
        o.billing = c.billing;
        o.treasury = c.treasury;
        o.intraCommunity = c.intra;
        o.newYear.shop = c.shop;
        build(o);
        // Has to come after build and before open: the first pass already expects the zero in the
        // list and the second slot hidden straight after the load.
        if (c.zeroSecondRate)
            shell::app().year.IVAVendes[1] = text::Currency();
        FormVendes &w = open();

        for (const char *when : {"load", "reset"}) {
            SCOPED_TRACE(when);
            // isHidden is asked rather than isVisible because isVisible is also false when a
            // parent is hidden. The test wants to know what was hidden on the control itself,
            // whatever panel or tab is in front.
            EXPECT_EQ(!editOf(w, "txtClient")->isHidden(), c.client);
            EXPECT_EQ(!labelOf(w, "lblclient")->isHidden(), c.client);
            // The helpers return different widget classes, so the element type has to be written
            // out; a plain braced list of them could not be deduced.
            for (QWidget *f : std::initializer_list<QWidget *> {editOf(w, "txtBaseIRPF"), editOf(w, "Text1"),
                     editOf(w, "txtRetencio"), labelOf(w, "lblRetencio"), labelOf(w, "Label9"), comboOf(w, "CmbIva"),
                     labelOf(w, "lblcmbIVA")})
                EXPECT_EQ(!f->isHidden(), c.withholding) << f->objectName().toStdString();
            // Also checked for the shop, where the combo is hidden: it must still hold its single
            // "0" and not the rates of an invoice year.
            EXPECT_EQ(items(comboOf(w, "CmbIva")), c.rateItems);
            // Index 2 is the slot of the year's second rate. With a zero rate its labels and its
            // three fields have to go together, so that no lone caption or box is left behind.
            for (QWidget *f : std::initializer_list<QWidget *> {labelOf(w, "lbliva", 2), labelOf(w, "lblRE", 2),
                     labelOf(w, "lblbase", 2), labelOf(w, "lblQuota", 2), editOf(w, "txtBase", 2),
                     editOf(w, "txtIVA", 2), editOf(w, "txtRE", 2)})
                EXPECT_EQ(!f->isHidden(), c.secondSlot) << f->objectName().toStdString();
            // Slot 1 is the counterpart: it looks the same in every row, even for the shop, whose
            // combo offers no 21, and in the row where slot 2 is hidden.
            EXPECT_FALSE(editOf(w, "txtBase", 1)->isHidden());
            EXPECT_EQ(labelOf(w, "lbliva", 1)->caption(), QStringLiteral("21 %"));
            EXPECT_EQ(labelOf(w, "lblRE", 1)->caption(), QStringLiteral("5,2 %"));

            EXPECT_EQ(!tabStripOf(w, "TabFacturacion")->isHidden(), c.billingShown);
            EXPECT_EQ(!checkOf(w, "chk_imprimir")->isHidden(), c.billingShown);
            EXPECT_EQ(!labelOf(w, "lblINFO")->isHidden(), c.billingShown);
            EXPECT_EQ(!frameOf(w, "FrameTesoreria")->isHidden(), c.treasuryShown);
            EXPECT_EQ(!comboOf(w, "CmbClasificacion")->isHidden(), c.classification);
            EXPECT_EQ(!labelOf(w, "lblClasificacion")->isHidden(), c.classification);
            // The classification list is filled just when the module is on, with three entries and
            // the text 6854 chosen. Otherwise it must be empty and not merely hidden.
            if (c.classification) {
                EXPECT_EQ(comboOf(w, "CmbClasificacion")->count(), 3);
                EXPECT_EQ(comboOf(w, "CmbClasificacion")->currentText(), strings::str(6854));
            } else {
                EXPECT_EQ(comboOf(w, "CmbClasificacion")->count(), 0);
            }

            // The computed fields of billing stay locked and grey through a focus reset.
            resetFocusHighlight(w);
            // Four single controls and then base, VAT and surcharge of the three slots, thirteen
            // in all. The hidden ones are included, because the lock does not depend on what is
            // shown.
            QList<QWidget *> computed {
                editOf(w, "txtTotal"), editOf(w, "txtdescripcio"), editOf(w, "txtRetencio"), comboOf(w, "CmbIva")};
            for (int i = 1; i <= 3; ++i)
                computed << editOf(w, "txtBase", i) << editOf(w, "txtIVA", i) << editOf(w, "txtRE", i);
            for (QWidget *f : computed) {
                // A line edit is locked by being read-only, a combo box has no such state and is
                // disabled instead. The cast gives null for CmbIva, which picks the second test.
                const auto *edit = qobject_cast<QLineEdit *>(f);
                const bool locked = edit ? edit->isReadOnly() : !f->isEnabled();
                EXPECT_EQ(locked, c.billingShown) << f->objectName().toStdString();
                if (c.billingShown) {
                    EXPECT_EQ(forms::backColor(f), 0xE0E0E0u) << f->objectName().toStdString();
                }
            }
            // The reverse of the grey check: without billing the focus reset just run must leave
            // these fields white and ready for typing.
            if (!c.billingShown) {
                EXPECT_EQ(forms::backColor(editOf(w, "txtBase", 1)), forms::White);
                EXPECT_EQ(forms::backColor(editOf(w, "txtRetencio")), forms::White);
            } else {
                // After the load and after a reset the document kind is back at the invoice, while
                // all five kinds stay open to choice.
                EXPECT_TRUE(optionOf(w, "OpFacturacionFactura")->isChecked());
                for (QRadioButton *op : {optionOf(w, "OpFacturacionFactura"), optionOf(w, "OpFacturacionBorrador"),
                         optionOf(w, "OpFacturacionPresupuesto"), optionOf(w, "OpFacturacionProforma"),
                         optionOf(w, "OpFacturacionAlbaran")}) {
                    EXPECT_TRUE(op->isEnabled());
                    EXPECT_EQ(forms::foreColor(op), 0x800000u);
                }
                // The one row is the heading, whose second cell is read further down as
                // "CONCEPTO"; the grid of lines starts with no line in it.
                EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 1);
                // Widths and alignments are parallel arrays indexed by column: column 1, the one
                // headed "CONCEPTO", is 4200 wide and aligned left. A new or moved column has to
                // change both arrays and the bound of 7 in the loop below.
                const int widths[] = {800, 4200, 1200, 1400, 700, 600, 1800};
                const forms::CellAlign aligns[] = {forms::CellAlign::CenterCenter, forms::CellAlign::LeftCenter,
                    forms::CellAlign::RightTop, forms::CellAlign::RightTop, forms::CellAlign::CenterCenter,
                    forms::CellAlign::CenterCenter, forms::CellAlign::RightTop};
                for (int col = 0; col < 7; ++col) {
                    EXPECT_EQ(gridOf(w, "GridFacturacion")->colWidth(col), widths[col]) << col;
                    EXPECT_EQ(gridOf(w, "GridFacturacion")->colAlignment(col), aligns[col]) << col;
                }
                EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(0, 1), QStringLiteral("CONCEPTO"));
                EXPECT_TRUE(control<forms::DatePicker>(w, "DtFacturacionVencimiento")->isEmpty());
                // Billing shows the tab strip, but the panel of the lines stays hidden until its
                // tab is chosen, as the test of the tabs further down does.
                EXPECT_TRUE(frameOf(w, "FrameFacturacion")->isHidden());
            }

            // The empty entry the reset leaves.
            EXPECT_TRUE(editOf(w, "txtDia")->text().isEmpty());
            EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
            // Amounts go back to a "0" and not to an empty text, unlike the day above. A check for
            // an untouched entry has to allow for both forms.
            EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("0"));
            EXPECT_EQ(editOf(w, "txtBase", 3)->text(), QStringLiteral("0"));
            // The button is looked up by its name, "Cancelar", and that does not change. Its text
            // does: with nothing typed it reads "Cerrar".
            EXPECT_EQ(w.button(QStringLiteral("Cancelar"))->text(), QStringLiteral("Cerrar"));
            EXPECT_TRUE(frameOf(w, "PanelIVA")->isHidden());
            EXPECT_FALSE(frameOf(w, "FrameList")->isHidden());
            // Trivial on the first pass. On the second it proves that Neteja dropped the running
            // save that the end of the first pass simulated.
            EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
            EXPECT_TRUE(w.isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtDia"));

            // Something typed, then the reset of the next entry.
            editOf(w, "txtDia")->setText(QStringLiteral("3"));
            editOf(w, "txtMes")->setText(QStringLiteral("4"));
            editOf(w, "txtTotal")->setText(QStringLiteral("121,00"));
            editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
            // The marks of a reopened entry and of a running save are set through the test access,
            // as no log line is opened and no save is run here. Together with the typed fields and
            // the VAT panel they give the second pass something to find undone.
            sales::FormVendesTesting::markReopened(w, QStringLiteral("12"));
            sales::FormVendesTesting::simulateSaveRunning(w, true);
            frameOf(w, "PanelIVA")->setVisible(true);
            // Runs at the end of both passes, but only the first call is checked, by the second
            // pass. The last one merely leaves the entry clean before the window closes.
            w.Neteja();
        }
        // The next row builds another company with other options, so the window goes first and
        // then the company it was working on.
        closeWindow();
        company.tearDown();
    }
}

// Bold captions and coloured fields are set by hand, without moving the focus, so what changes
// afterwards is the work of resetFocusHighlight alone.
TEST_F(WindowTest, TheFocusResetTakesBoldAndColourFromTheEntryFields)
{
    build();
    FormVendes &w = open();
    for (QWidget *l : std::initializer_list<QWidget *> {
             labelOf(w, "lblDia"), labelOf(w, "lblTipus"), labelOf(w, "lblcmbIVA"), frameOf(w, "FrameTesoreria")}) {
        // font() gives a constant reference, so the font is copied, made bold and set again;
        // changing the copy alone would leave the label as it was.
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // A sample across the kinds of control: line edits, a list and combo boxes, with slot 3 for
    // the indexed bases. The VAT and surcharge fields are left out on purpose; the end of the test
    // shows that they are treated differently.
    const QList<QWidget *> fields {editOf(w, "txtDia"), editOf(w, "txtClient"), editOf(w, "Text1"),
        listOf(w, "ListVendes"), comboOf(w, "ListEntitats"), editOf(w, "txtTotal"), comboOf(w, "CmbIva"),
        editOf(w, "txtRetencio"), editOf(w, "txtBase", 3)};
    for (QWidget *f : fields)
        forms::setBackColor(f, forms::FocusBackColor);
    resetFocusHighlight(w);
    for (QWidget *l : std::initializer_list<QWidget *> {
             labelOf(w, "lblDia"), labelOf(w, "lblTipus"), labelOf(w, "lblcmbIVA"), frameOf(w, "FrameTesoreria")})
        EXPECT_FALSE(l->font().bold()) << l->objectName().toStdString();
    for (QWidget *f : fields)
        EXPECT_EQ(forms::backColor(f), forms::White) << f->objectName().toStdString();
    // The VAT and surcharge amounts are whitened by their own handlers.
    forms::setBackColor(editOf(w, "txtIVA", 1), forms::FocusBackColor);
    resetFocusHighlight(w);
    // The colour must survive the reset. Adding txtIVA to the fields that resetFocusHighlight
    // whitens would break this check.
    EXPECT_EQ(forms::backColor(editOf(w, "txtIVA", 1)), forms::FocusBackColor);
}

// Goes through the menu function instead of the fixture's open, so it covers the registration, the
// opening and the first activation in one run.
TEST_F(WindowTest, TheMenuOpensTheRegisteredWindowWhoseActivationWritesItsOwnStatus)
{
    build();
    // Obre_Vendes is expected to find the window through its registration, so this has to come
    // first.
    sales::registerWindows();
    // Puts a text on the bar before the window opens. Without it an empty bar at the end would
    // prove nothing, as it could have been empty all along.
    forms::statusPanels().setText(forms::StatusPanels::Status, QStringLiteral("Modificando apunte... "));
    // With the flag off the window is expected maximised, however the name reads; the test of the
    // design size below shows both settings.
    shell::app().ui.PantallesMaximitzades = false;
    shell::Obre_Vendes();
    FormVendes *w = forms::loadedForm<FormVendes>();
    // An ASSERT, because the lines below use the pointer and a missing window would crash them
    // instead of failing.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->frameWidget()->isMaximized());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("REGISTRO DE FACTURAS EMITIDAS"));
    // After a reset the window's own status text is empty, and so the bar's.
    EXPECT_EQ(statusText(), QString());
    // The registration lasts beyond this window, so it is taken back for the tests that run
    // afterwards.
    shell::clearWindowRegistry();
}

// Where a document printed without a printer went stays on the status bar
// when the window comes back to the front, which empties its own status
// text; the next status text replaces it.
TEST_F(WindowTest, WhereAPrintWithoutPrinterWentOutlivesTheWindowComingBack)
{
    build();
    FormVendes &w = open();
    // Text 9830 carries a placeholder for the path, so the expected notice is built the same way
    // in any language.
    const QString notice = strings::str(9830).arg(QStringLiteral("/home/ana/Documentos/Factura 1.pdf"));
    shell::noticeOnStatusBar(notice);
    shell::Missatge_Barra(QString()); // the save road's end
    // The window's own status text is empty at this point. Writing it plainly would wipe the
    // notice, which is the case this test guards.
    activateAgain(w);
    EXPECT_EQ(statusText(), notice);
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    EXPECT_EQ(statusText(), QStringLiteral("Procesando..."));
    // Once a real status text has replaced the notice, an empty one empties the bar as usual; the
    // notice must not come back.
    shell::Missatge_Barra(QString());
    EXPECT_EQ(statusText(), QString());
}

TEST_F(WindowTest, TheWindowKeepsItsDesignSizeInTheMainWindowModeAndIsMaximisedOtherwise)
{
    // The first half relies on PantallesMaximitzades being on as the fixture leaves it. The test
    // turns it off later for the other mode.
    build();
    FormVendes &w = open();
    QWidget *frame = w.frameWidget();
    EXPECT_EQ(forms::twipsWidth(frame), 11460);
    EXPECT_EQ(forms::twipsHeight(frame), 7425);
    frame->showMaximized();
    // The change of window state is answered through events, so they have to run before the frame
    // can be seen back at its design size.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(forms::twipsWidth(frame), 11460);

    shell::app().ui.PantallesMaximitzades = false;
    // Changing the flag does nothing to an open window by itself; the mode is applied when the
    // window is activated.
    activateAgain(w);
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(WindowTest, AnActivationRefreshesTheListsAndReselectsTheTypedTextWithoutRegardToCase)
{
    build();
    addClient(QStringLiteral("Bea Soler"));
    addClient(QStringLiteral("Alberto Ruiz"));
    addSalesType(QStringLiteral("Ventas"));
    FormVendes &w = open();
    // The names come out in capitals and sorted: the client added second stands first. With an
    // empty client field no line is selected.
    EXPECT_EQ(
        lines(listOf(w, "ListClients")), (QStringList {QStringLiteral("ALBERTO RUIZ"), QStringLiteral("BEA SOLER")}));
    EXPECT_EQ(listOf(w, "ListClients")->itemValue(1), 1);
    EXPECT_EQ(listOf(w, "ListClients")->listIndex(), -1);

    // A client added in the register meanwhile; the typed text begins two names.
    addClient(QStringLiteral("Alba Puig"));
    addSalesType(QStringLiteral("Servicios"));
    // "alb" begins two of the three names, and the first of them in the sorted list has to win.
    // "serv" does the same for the sales types, whose list holds capitals, so both also cover the
    // comparison without regard to case.
    editOf(w, "txtClient")->setText(QStringLiteral("alb"));
    editOf(w, "txtTipus")->setText(QStringLiteral("serv"));
    // The caption of lblproces is what an activation writes to the status bar. Setting it shows
    // that the activation got as far as that step after reading the lists.
    labelOf(w, "lblproces")->setCaption(QStringLiteral("Modificando apunte..."));
    activateAgain(w);
    EXPECT_EQ(lines(listOf(w, "ListClients")),
        (QStringList {QStringLiteral("ALBA PUIG"), QStringLiteral("ALBERTO RUIZ"), QStringLiteral("BEA SOLER")}));
    EXPECT_EQ(listOf(w, "ListClients")->selectedText(), QStringLiteral("ALBA PUIG"));
    EXPECT_EQ(listOf(w, "ListVendes")->selectedText(), QStringLiteral("SERVICIOS"));
    EXPECT_EQ(statusText(), QStringLiteral("Modificando apunte..."));

    // A text that begins no name leaves no line selected.
    editOf(w, "txtClient")->setText(QStringLiteral("xyz"));
    activateAgain(w);
    EXPECT_EQ(listOf(w, "ListClients")->listIndex(), -1);

    // An empty table gives an empty list.
    exec("gest.mdb", QStringLiteral("DELETE FROM Clients"));
    // The deleted rows stay in the list until the next activation reads the table again.
    activateAgain(w);
    EXPECT_EQ(listOf(w, "ListClients")->count(), 0);
}

TEST_F(WindowTest, AListThatCannotBeReadLeavesTheActivationGoingOn)
{
    build();
    addClient(QStringLiteral("Alba Puig"));
    FormVendes &w = open();
    // Taken away after the load, so that the activation is the first to miss it. The sales types
    // are read from this file, the clients from gest.mdb, so one list must come out empty and the
    // other full.
    std::filesystem::remove(company.yearFile("Comptes.mdb"));
    labelOf(w, "lblproces")->setCaption(QStringLiteral("Modificando apunte..."));
    activateAgain(w);
    EXPECT_EQ(lines(listOf(w, "ListClients")), QStringList {QStringLiteral("ALBA PUIG")});
    EXPECT_EQ(listOf(w, "ListVendes")->count(), 0);
    // The next step ran, and no message was shown.
    EXPECT_EQ(statusText(), QStringLiteral("Modificando apunte..."));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(WindowTest, TheBankListKeepsItsBankAndItsMarkUntilTheReset)
{
    testsupport::CompanyOptions o;
    o.treasury = true;
    build(o);
    addBank(QStringLiteral("Banco Norte"));
    FormVendes &w = open();
    // The list opens with an empty entry, and the cash entry at its end is not added by this test.
    // The bank added here is therefore at index 1.
    const QStringList banks {QString(), QStringLiteral("Banco Norte"), QStringLiteral("Caja efectivo")};
    EXPECT_EQ(items(comboOf(w, "ListEntitats")), banks);
    // Index -1 means that nothing is chosen, which is not the same as the empty entry at index 0.
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentIndex(), -1);

    comboOf(w, "ListEntitats")->setCurrentIndex(1);
    // The activation may refresh the list but has to keep the chosen bank; falling back to -1
    // would lose what the user picked.
    activateAgain(w);
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentText(), QStringLiteral("Banco Norte"));

    // A reopened invoice collected through the portfolio.
    comboOf(w, "ListEntitats")->clear();
    // Imitates the state by hand: one entry in place of the banks, and the treasury frame hidden.
    // Filling the list again on activation would wipe the mark, so both have to last until Neteja.
    comboOf(w, "ListEntitats")->addItem(QStringLiteral("Marca"));
    comboOf(w, "ListEntitats")->setCurrentIndex(0);
    frameOf(w, "FrameTesoreria")->setVisible(false);
    activateAgain(w);
    EXPECT_EQ(items(comboOf(w, "ListEntitats")), QStringList {QStringLiteral("Marca")});
    EXPECT_TRUE(frameOf(w, "FrameTesoreria")->isHidden());

    w.Neteja();
    EXPECT_EQ(items(comboOf(w, "ListEntitats")), banks);
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentIndex(), -1);
    EXPECT_FALSE(frameOf(w, "FrameTesoreria")->isHidden());
}

TEST_F(WindowTest, EscapeAndTheCloseButtonAskHideOrClearAsTheEntryRequires)
{
    build();
    // day and ordre set up the entry, and answers are queued for the message box. asked, hidden
    // and cleared are the three results, checked separately because a Yes clears the entry yet
    // leaves the window open.
    struct Case {
        const char *name;
        bool closeButton;
        QString day, ordre;
        bool fromLog;
        std::vector<int> answers;
        bool asked, hidden, cleared;
    };
    // Traced for day "5": without an order number the question comes, No keeps the 5 and Yes
    // empties it, and the window stays either way. With order 7 not opened from the own log no
    // question comes, and the window is both cleared and hidden.
    const Case cases[] = {
        {"nothing typed", false, {}, {}, false, {}, false, true, true},
        {"typed, No", false, QStringLiteral("5"), {}, false, {vbNo}, true, false, false},
        {"typed, Yes", false, QStringLiteral("5"), {}, false, {vbYes}, true, false, true},
        {"own log, Yes", false, QStringLiteral("5"), QStringLiteral("7"), true, {vbYes}, true, false, true},
        {"reopened elsewhere", false, QStringLiteral("5"), QStringLiteral("7"), false, {}, false, true, true},
        {"close button, typed, No", true, QStringLiteral("5"), {}, false, {vbNo}, true, false, false},
        {"close button, reopened elsewhere", true, QStringLiteral("5"), QStringLiteral("7"), false, {}, false, true,
            true},
    };
    const QString question = QStringLiteral("No se guardaran los cambios en el apunte actual. ¿Esta seguro/a?");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormVendes &w = open();
        if (c.fromLog) {
            testsupport::IssuedInvoice inv;
            inv.Ordre = 7;
            // The invoice is dated in the company's own year, so that it belongs to the books the
            // window has open. Its order 7 is the number reopened on the line below.
            inv.data = text::Date(shell::app().year.Exercici.toInt(), 3, 14);
            testsupport::addIssuedInvoice(company.yearDir(), inv);
            reopenFromLog(w, 7);
        }
        editOf(w, "txtDia")->setText(c.day);
        // Runs in every row. An empty order stands for a new entry, and in the log row it repeats
        // the 7 that the reopening used.
        sales::FormVendesTesting::markReopened(w, c.ordre);
        labelOf(w, "lblproces")->setCaption(QStringLiteral("Modificando apunte..."));
        // Drops whatever opening and reopening may have said, so that the texts compared below
        // come from the Escape or the button alone.
        messages.clear();
        for (int a : c.answers)
            messages.answer(a);
        if (c.closeButton) {
            w.button(QStringLiteral("Cancelar"))->trigger();
        } else {
            // key names no target, so the focus is put on the day field, where a user would be
            // typing when pressing Escape.
            editOf(w, "txtDia")->setFocus();
            key(Qt::Key_Escape);
        }
        EXPECT_EQ(messages.texts(), c.asked ? QStringList {question} : QStringList {});
        EXPECT_EQ(w.isHidden(), c.hidden);
        EXPECT_EQ(editOf(w, "txtDia")->text().isEmpty(), c.cleared);
        if (c.hidden) {
            EXPECT_TRUE(labelOf(w, "lblproces")->caption().isEmpty());
        }
        // An answer left over would mean that a question expected by the row was not asked, and it
        // would go to the next row's question.
        EXPECT_EQ(messages.pendingAnswers(), 0u);
    }
}

TEST_F(WindowTest, NoFieldReceivesEscapeOrPlusAndF1OpensTheSalesHelp)
{
    build();
    FormVendes &w = open();
    editOf(w, "txtDia")->setFocus();
    // The plus is swallowed and the digits around it stay, so "1+2" leaves "12". The keypad's plus
    // is sent separately, as it arrives with its own modifier.
    QTest::keyClicks(editOf(w, "txtDia"), QStringLiteral("1+2"));
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("12"));
    EXPECT_FALSE(w.isHidden());
    key(Qt::Key_F1);
    // helpPages collects the pages asked for: one after F1, two after the help button.
    EXPECT_EQ(helpPages, QStringList {QStringLiteral("4_5.html")});
    w.button(QStringLiteral("Ayuda"))->trigger();
    EXPECT_EQ(helpPages.size(), 2);
}

TEST_F(WindowTest, TheSaveButtonWithoutBillingShowsItsTipFirst)
{
    build();
    FormVendes &w = open();
    // Without billing two messages come, and their order matters: the tip 6641 first, then the
    // check 635. The test of the tabs below shows that with billing the tip is left out.
    w.button(QStringLiteral("Guardar"))->trigger();
    // The tip, then the save's own first check on the empty entry.
    EXPECT_EQ(messages.texts(), (QStringList {strings::str(6641), strings::str(635)}));
}

TEST_F(WindowTest, TheTabsOfBillingShowTheEntryPanelOrTheLines)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    build(o);
    FormVendes &w = open();
    // An entry typed so far that the withholding's focus guard lets through.
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtClient")->setText(QStringLiteral("ACME"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS"));
    editOf(w, "txtTotal")->setText(QStringLiteral("100,00"));
    // Tab 2 is the one of the lines: it brings their frame up and moves the focus to the quantity.
    // Tab 1 hides the frame again and puts the focus on txtBaseIRPF.
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    EXPECT_FALSE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionCantidad"));
    // With the lines in front the save button saves all the same: its first check speaks.
    w.button(QStringLiteral("Guardar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(635)});

    tabStripOf(w, "TabFacturacion")->setSelectedItem(1);
    EXPECT_TRUE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBaseIRPF"));
}

TEST_F(WindowTest, TheCaptionsFollowTheInterfaceLanguage)
{
    // The expected texts are written out rather than taken from the string table, so a wrong entry
    // in the table is noticed too. They are decoded as UTF-8 when compared.
    struct Case {
        QString language;
        bool billing;
        const char *title, *receipt, *log, *logTitle, *quota, *detailsTab, *draft;
    };
    const Case cases[] = {
        {QStringLiteral("esp"), true, "REGISTRO DE FACTURAS EMITIDAS", "IMPRIMIR RECIBO",
            "---- DIARIO REGISTRO DE APUNTES ----", "Fecha: ", "Cuota (B)", "Detalles", "Borrador"},
        {QStringLiteral("cat"), true, "REGISTRE DE FACTURES EMESES", "IMPRIMIR REBUT",
            "---- DIARI REGISTRE D'APUNTS ----", "Data: ", "Quota (B)", "Detalls", "Esborrany"},
        // Without billing its captions keep the window's own.
        {QStringLiteral("cat"), false, "REGISTRE DE FACTURES EMESES", "IMPRIMIR REBUT",
            "---- DIARI REGISTRE D'APUNTS ----", "Data: ", "Quota (B)", "Detalles", "Borrador"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString() + (c.billing ? " billing" : ""));
        testsupport::CompanyOptions o;
        o.language = c.language;
        o.billing = c.billing;
        // Each case has a company of its own, because the language and the billing option are
        // given to build and have to stand before the window opens.
        build(o);
        FormVendes &w = open();
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(labelOf(w, "lbl_titulo_gral")->caption(), QString::fromUtf8(c.title));
        EXPECT_EQ(checkOf(w, "chk_rebut")->text(), QString::fromUtf8(c.receipt));
        EXPECT_EQ(labelOf(w, "lblListRegistres")->caption(), QString::fromUtf8(c.log));
        // Only the beginning of the heading cell is compared; what follows "Fecha: " or "Data: "
        // is not part of the case.
        EXPECT_TRUE(gridOf(w, "ListRegistres")->textMatrix(0, 0).startsWith(QString::fromUtf8(c.logTitle)));
        EXPECT_EQ(labelOf(w, "lblQuota", 2)->caption(), QString::fromUtf8(c.quota));
        EXPECT_EQ(tabStripOf(w, "TabFacturacion")->tabs().caption(2), QString::fromUtf8(c.detailsTab));
        EXPECT_EQ(optionOf(w, "OpFacturacionBorrador")->text(), QString::fromUtf8(c.draft));
        EXPECT_EQ(frameOf(w, "FrameTesoreria")->title(), strings::str(6758));
        closeWindow();
        company.tearDown();
    }
}

} // namespace
