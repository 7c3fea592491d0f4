/*
 * Drives the window that prints the accounting books, listings and account extracts. A command
 * button reads the choices of its own tab into a request, wraps the work in a Command and passes
 * it to runCommand, which checks it, builds the report on the one shared control and runs it to
 * the printer or to a window. Month ranges, the print date and the destination are read from the
 * controls when the button is pressed, so the controls themselves are the state. The constructor
 * creates and wires them once, and onLoad then fills the lists and puts every choice in its
 * opening state.
 */
#include "books/FormLLibres.h"

#include "books/disbursements_book.h"
#include "books/extracts.h"
#include "books/issued_book.h"
#include "books/listings.h"
#include "books/month_range.h"
#include "books/received_book.h"
#include "books/results_reports.h"
#include "books/third_parties.h"

#include "platform/forms/busy.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "shell/common/error_text.h"
#include "shell/common/help.h"
#include "shell/common/list_fill.h"
#include "shell/common/routine_registry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"
#include "years/carry.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

namespace books {

using namespace forms;
using strings::str;

namespace {

// Background of a list that is switched off; enableList puts White back when it is switched on.
constexpr VbColor Grey = 0xE0E0E0;

void select(QRadioButton *option)
{
    option->setChecked(true);
}

// Changes colour and enabled state together, so that a list which takes no choice also looks so.
// The chosen item is left alone.
void enableList(ComboBox *list, bool on)
{
    list->setEnabled(on);
    setBackColor(list, on ? White : Grey);
}

} // namespace

FormLLibres::FormLLibres()
    : forms::Form(WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("FormLLibres"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resizeTwips(this, 9800, 8000);

    // The build steps come before wireEvents, which connects to the controls through their
    // pointers and so needs them all to exist.
    buildHeader();
    buildExpensesTab();
    buildIssuedTab();
    buildDisbursementsTab();
    buildReportsTab();
    buildListingsTab();
    buildSharedChoices();
    wireEvents();
}

void FormLLibres::wireEvents()
{
    // The key travels in the action's data, not in its text, because Posa_Textos changes the text
    // with the language.
    connect(Toolbar1, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar1_ButtonClick(a->data().toString()); }));
    events(TabStrip1).click = [this] { TabStrip1_Click(); };
    // Toolbar2 and Toolbar3 take back the choice of a client or a supplier: index -1 means that
    // nobody is chosen.
    connect(Toolbar2, &QToolButton::clicked, this, trapped(this, [this] { CmbClients->setListIndex(-1); }));
    connect(Toolbar3, &QToolButton::clicked, this, trapped(this, [this] { CmbProveidors->setListIndex(-1); }));

    for (QRadioButton *o : {Op_series_normales_ventas, Op_series_abonos_ventas, Op_series_rectificativas_ventas,
             Op_series_Intracomunitarias_Ventas, Op_series_Canarias_Ventas})
        events(o).click = [this, o] {
            // Only an option that is checked acts, so an event that reaches one being cleared
            // changes nothing.
            if (!o->isChecked())
                return;
            // The withholding listing exists for every series together only.
            OpLibroIRPF->setChecked(false);
            // Disabling alone would not do: btn_llibre_IVAr_Click reads isChecked() whatever the
            // enabled state, so the mark is cleared as well.
            OpLibroIRPF->setEnabled(false);
        };
    events(op_series_todas_ventas).click = [this] {
        if (!op_series_todas_ventas->isChecked())
            return;
        // Going back to all series makes the withholding listing available again but does not
        // restore an earlier mark; the user has to tick it anew.
        OpLibroIRPF->setEnabled(true);
        OpLibroIRPF->setChecked(false);
    };
    // These four options choose the subject of the extract, and with it which list and which
    // layout options can be used.
    for (QRadioButton *o : {OpExt1, OpExt2, OpExt3, OpExt4})
        events(o).click = [this, o] {
            if (o->isChecked())
                extractSubjectClick(o);
        };
    for (QRadioButton *o : {OPprinter, OpWindow})
        events(o).click = [this, o] {
            if (o->isChecked())
                TabStrip1->setFocus();
        };

    // The command buttons.
    const std::pair<QPushButton *, void (FormLLibres::*)()> commands[] = {
        {btn_llibre_IVAr, &FormLLibres::btn_llibre_IVAr_Click},
        {btnPiG, &FormLLibres::btnPiG_Click},
        {btnSaldos, &FormLLibres::btnSaldos_Click},
        {btnIVAs_simpli, &FormLLibres::btnIVAs_simpli_Click},
        {btnSuplidos, &FormLLibres::btnSuplidos_Click},
        {btn500, &FormLLibres::btn500_Click},
        {btnLListatClients, &FormLLibres::btnLListatClients_Click},
        {btnLListatProv, &FormLLibres::btnLListatProv_Click},
        {btnMajorPro, &FormLLibres::btnMajorPro_Click},
    };
    // The member pointer is captured by value because the table is local to this function and is
    // gone by the time a button is clicked.
    for (const auto &[button, command] : commands)
        events(button).click = [this, command] { (this->*command)(); };

    // F1 wherever the focus is.
    setKeyPreview(true);
    // Key preview, set just above, lets the form see the key before the focused control does, so a
    // single handler serves the whole window.
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("libros"), shell::vbMaximizedFocus);
    };
}

// Each item carries its month number 1 to 12 as its value and the text 5000 + k as its caption, so
// March is text 5003 with value 3. The lists are cleared first, so a second call does not double
// the months.
void FormLLibres::fillMonths()
{
    for (ComboBox *list : {OpInici, OpiniciR, OpIniciS, OpIniciE, OpFinal, OpFinalR, OpFinalS, OpFinalE}) {
        list->clear();
        for (int k = 1; k <= 12; ++k)
            list->addItem(str(5000 + k), k);
    }
    // The "from" lists start at index 0, January, and the "to" lists below at index 11, December:
    // every tab opens on the whole year.
    for (ComboBox *list : {OpInici, OpiniciR, OpIniciS, OpIniciE})
        list->setListIndex(0);
    for (ComboBox *list : {OpFinal, OpFinalR, OpFinalS, OpFinalE})
        list->setListIndex(11);
}

// Takes the captions from the string table by number, in the interface language. It ends by
// refilling the month lists, so calling it again also sets every month range back to January to
// December.
void FormLLibres::Posa_Textos()
{
    lbl_titulo_gral->setText(str(1000));
    setWindowTitle(str(1001));
    lblinfo1->setText(str(6698));
    // Captions in tab order. setCaption counts from 1, so tabs[2], text 6507, goes to tab 3, the
    // same number TabStrip1_Click uses for FrameSuplidos.
    const int tabs[] = {1002, 1003, 6507, 1004, 1005};
    for (int i = 0; i < 5; ++i)
        TabStrip1->tabs().setCaption(i + 1, str(tabs[i]));
    // Actions are told apart by their data key; one with any other key keeps the text it has.
    for (QAction *a : Toolbar1->actions()) {
        if (a->data().toString() == QLatin1String("Ajuda"))
            a->setText(str(617));
        else if (a->data().toString() == QLatin1String("Tancar"))
            a->setText(str(616));
    }
    OpWindow->setToolTip(str(1021));
    OpWindow->setText(str(6835));
    OPprinter->setToolTip(str(1022));
    OPprinter->setText(str(6834));
    label_tit_gastos->setText(str(1006));
    for (QLabel *l : {lbl_gastos_desde, lbl_ventas_desde, lblSuplidosDesde, lbl_informes_desde})
        l->setText(str(1007));
    for (QLabel *l : {lbl_gastos_hasta, lbl_ventas_hasta, lblSuplidosHasta, lbl_informes_hasta})
        l->setText(str(1008));
    Frame_gastos_series->setTitle(str(1013));
    Frame_ventas_series->setTitle(str(1013));
    // Gives one text to two options that mean the same on two sides, expenses and sales or clients
    // and suppliers, so that their wording cannot drift apart.
    const auto both = [](int n, QRadioButton *a, QRadioButton *b) {
        a->setText(str(n));
        b->setText(str(n));
    };
    both(1014, op_series_todas, op_series_todas_ventas);
    both(1023, Op_series_normales, Op_series_normales_ventas);
    both(1015, Op_series_abonos, Op_series_abonos_ventas);
    both(1016, Op_series_rectificativas, Op_series_rectificativas_ventas);
    both(6861, Op_series_Intracomunitarias, Op_series_Intracomunitarias_Ventas);
    both(6862, Op_series_Canarias, Op_series_Canarias_Ventas);
    Opct1->setText(str(1017));
    Opct2->setText(str(1018));
    Opct3->setText(str(1019));
    btnIVAs_simpli->setText(str(1020));
    btn_llibre_IVAr->setText(str(1020));
    OpIRPFpro->setText(str(7010));
    label_tit_ventas->setText(str(6000));
    FrameIRPF->setTitle(str(7009));
    OpLibroIRPF->setText(str(7008));
    lblSuplidos->setText(str(6508));
    btnSuplidos->setText(str(6509));
    lbl_informes_explotacion->setText(str(6013));
    lbl_informes_otros->setText(str(6014));
    OpE1->setText(str(6015));
    OpE2->setText(str(6016));
    OpE3->setText(str(6017));
    btnPiG->setText(str(6018));
    btn500->setText(str(6019));
    btnSaldos->setText(QStringLiteral("Informe de saldos")); // the same in every language
    lbl_informes_clientes->setText(str(6001));
    lbl_informes_proveedores->setText(str(6002));
    lbl_informes_extracto->setText(str(6003));
    both(6004, Opclidom, OpProdom);
    both(6005, Opclicon, OpProCon);
    OpExt1->setText(str(6006));
    OpExt2->setText(str(6007));
    OpExt3->setText(str(6008));
    OpExt4->setText(str(6009));
    both(6982, OpCliMayor, OpProMayor);
    both(6983, OpCliFac, OpProFac);
    btnLListatClients->setText(str(6010));
    btnLListatProv->setText(str(6011));
    btnMajorPro->setText(str(6012));
    lbl_fecha_impresion->setText(str(6106));
    fillMonths();
}

void FormLLibres::OMPLE_LLISTA_Clients()
{
    shell::fillUnchosen(CmbClients, shell::clientItems(shell::yearContext(), shell::NameCase::AsStored));
}

void FormLLibres::OMPLE_LLISTA_Proveidors()
{
    shell::fillUnchosen(CmbProveidors, shell::supplierItems(shell::yearContext(), shell::NameCase::AsStored));
}

// Sets the opening state in an order that matters: texts and month lists first, then the default
// options, then what the company and the type of year take away, and last the date and the first
// tab.
void FormLLibres::onLoad()
{
    const shell::AppState &app = shell::app();
    setBusyPointer(false);
    Posa_Textos();

    select(Opct1);
    select(op_series_todas);
    select(op_series_todas_ventas);
    OpLibroIRPF->setChecked(false);
    OpLibroIRPF->setEnabled(true);
    select(OpE3);
    select(Opclidom);
    select(OpProdom);
    select(OpExt1);
    select(OpCliMayor);
    select(OpProMayor);
    select(OpWindow);
    // Both lists start switched off because the default subject, OpExt1, is the expenses extract,
    // which takes neither a client nor a supplier.
    enableList(CmbClients, false);
    enableList(CmbProveidors, false);

    // The client and supplier extract frames are shown only when the company has TresoreriaActiva;
    // printExtract tests the year's own flag before it looks at the year before.
    FrameExtPro->setVisible(app.company.TresoreriaActiva);
    FrameExtCli->setVisible(app.company.TresoreriaActiva);
    if (app.year.isShop()) {
        OpIRPFpro->setVisible(false);
        // A hidden option must not stay the chosen one: btnIVAs_simpli_Click and
        // GENERA_LLIBRE_Rebudes would still read it and print the withholding listing.
        if (OpIRPFpro->isChecked())
            select(Opct1);
        FrameIRPF->setVisible(false);
        OpLibroIRPF->setVisible(false);
        // Cleared as well as hidden, because the issued book reads the mark and not the
        // visibility.
        OpLibroIRPF->setChecked(false);
    }
    OMPLE_LLISTA_Clients();
    OMPLE_LLISTA_Proveidors();
    // Today is only the starting value; each command reads the date again when it is pressed.
    data_fecha_impresion->setValue(text::Date::today());

    TabStrip1->setSelectedItem(1);
    // The tab frames lie over one another and raising one is what shows it. It is done here
    // directly, so that the frame on top matches tab 1 without relying on a click event.
    Frame1->raise();
    Prog->setValue(0);
}

void FormLLibres::Toolbar1_ButtonClick(const QString &key)
{
    // Only "Ajuda" is tested and every other key closes the window, so a further toolbar button
    // needs a branch of its own here.
    if (key == QLatin1String("Ajuda"))
        shell::Obre_Ajuda(QStringLiteral("libros"), shell::vbMaximizedFocus); // as F1
    else
        unloadForm();
}

void FormLLibres::TabStrip1_Click()
{
    // The index counts from 1 in the order of the captions set by Posa_Textos; moving a tab means
    // changing both places.
    switch (TabStrip1->selectedItem().index) {
    case 1:
        Frame1->raise();
        break;
    case 2:
        Frame2->raise();
        break;
    case 3:
        FrameSuplidos->raise();
        break;
    case 4:
        Frame3->raise();
        break;
    case 5:
        // The lists come back as for expenses, whichever subject stays selected.
        extractSubjectClick(OpExt1);
        Frame4->raise();
        break;
    default:
        break;
    }
}

// Works from the button it is given, not from the one that is checked, which lets the tab strip
// pass OpExt1 to switch everything off. OpExt3 enables the supplier list and its two layouts,
// OpExt4 those of the clients, and OpExt1 or OpExt2 neither.
void FormLLibres::extractSubjectClick(QRadioButton *subject)
{
    const bool suppliers = subject == OpExt3, clients = subject == OpExt4;
    enableList(CmbClients, clients);
    enableList(CmbProveidors, suppliers);
    OpCliMayor->setEnabled(clients);
    OpCliFac->setEnabled(clients);
    OpProMayor->setEnabled(suppliers);
    OpProFac->setEnabled(suppliers);
}

// Gives the month number stored with the item, not its position: index 0 gives 1. It needs a
// chosen item, which fillMonths leaves in every month list.
int FormLLibres::selectedMonth(const ComboBox *list)
{
    return list->itemValue(list->listIndex());
}

QString FormLLibres::selectedMonthName(const ComboBox *list)
{
    return list->currentText();
}

// Meant as a Command's check: it tells the user about a wrong range itself and returns false, on
// which runCommand leaves silently.
bool FormLLibres::monthRangeChecked(const ComboBox *first, const ComboBox *last)
{
    if (monthRangeValid(selectedMonth(first), selectedMonth(last)))
        return true;
    MsgBox(str(6142), vbCritical);
    return false;
}

// Undoes the two changes runCommand makes to the window while it works. Every way out after those
// changes has to pass through here, or the window would stay disabled.
void FormLLibres::restoreAfterCommand()
{
    setBusyPointer(false);
    setEnabled(true);
}

// The one path by which every report is produced. The build function is called before this
// returns, and that is why the callers may capture their local request and year by reference.
void FormLLibres::runCommand(const Command &command)
{
    // The check is optional and comes before anything is touched, so a refusal leaves the window,
    // the progress bar and the report control as they were.
    if (command.check && !command.check())
        return;
    Prog->setValue(command.firstProgress);
    setBusyPointer(true);
    report::Crystal &control = shell::crystal();
    QString failure;
    try {
        // Has to come before command.build: both work on the same shared control, and what the
        // build sets must be what the run finds.
        shell::Neteja_Informe(control);
        // With the window disabled, no button can start a second command on the shared control
        // while this one is at work.
        setEnabled(false);
        Prog->setValue(20);
        command.build(control);
        // Asked only after the build, so the report's data has already been prepared when this
        // ends the command. The early return has to restore the window itself.
        if (!shell::Hi_Ha_Impressora()) {
            restoreAfterCommand();
            return;
        }
        // A fixed title text wins over the string number. The test is for a null text, so a
        // command that sets no titleText gets its title in the interface language.
        control.setWindowTitle(command.titleText.isNull() ? str(command.title) : command.titleText);
        Prog->setValue(90);
        const bool printer = OPprinter->isChecked();
        control.setDestination(printer ? report::Destination::Printer : report::Destination::Window);
        // Margins are set for every printout, but on screen only for commands that ask for it; of
        // those in this window the issued book is the one that does not.
        if (printer || command.marginsOnScreen)
            shell::Marges_Informe(control);
        Prog->setValue(95);
        control.setPrintDate(data_fecha_impresion->value());
        control.run();
    } catch (const std::exception &e) {
        // The text is only kept here and shown at the end, when the window is enabled and the
        // pointer normal again, so the message does not appear over a disabled window.
        failure = shell::errorText(e);
    }
    restoreAfterCommand();
    Prog->setValue(0);
    if (!failure.isNull())
        MsgBox(failure, vbCritical);
}

namespace {

// The open company and year as the books need them.
BookYear openBookYear()
{
    // Gathers company and year into one value before the build starts, so that the book functions
    // need not read the application state themselves.
    const shell::AppState &app = shell::app();
    BookYear year;
    year.year = shell::yearContext();
    year.Exercici = app.year.Exercici;
    year.shop = app.year.isShop();
    year.NomEmpresa = app.company.NomEmpresa;
    year.NIFEmpresa = app.company.NIFEmpresa;
    year.IVAVendes = app.year.IVAVendes;
    year.RecarrecEquiv = app.year.RecarrecEquiv;
    year.IVACompres = app.year.IVACompres;
    return year;
}

// The first selected series option decides; none counts as all.
IssuedSeries selectedSeries(std::initializer_list<std::pair<QRadioButton *, IssuedSeries>> options)
{
    // Order decides only if several options were checked. With just the credit notes option
    // checked, the loop passes the entries before it and returns CreditNotes.
    for (const auto &[option, series] : options)
        if (option->isChecked())
            return series;
    return IssuedSeries::All;
}

} // namespace

void FormLLibres::btn_llibre_IVAr_Click()
{
    IssuedBookRequest request;
    request.first = selectedMonth(OpiniciR);
    request.last = selectedMonth(OpFinalR);
    request.firstName = selectedMonthName(OpiniciR);
    request.lastName = selectedMonthName(OpFinalR);
    request.series = selectedSeries({{op_series_todas_ventas, IssuedSeries::All},
        {Op_series_normales_ventas, IssuedSeries::Normal}, {Op_series_abonos_ventas, IssuedSeries::CreditNotes},
        {Op_series_rectificativas_ventas, IssuedSeries::Rectifying},
        {Op_series_Intracomunitarias_Ventas, IssuedSeries::IntraCommunity},
        {Op_series_Canarias_Ventas, IssuedSeries::Canary}});
    // True only while all series are selected, since the click handlers of the other series
    // options clear this mark.
    request.withholding = OpLibroIRPF->isChecked();
    request.printDate = data_fecha_impresion->value();
    const BookYear year = openBookYear();

    Command command;
    command.check = [this] { return monthRangeChecked(OpiniciR, OpFinalR); };
    // Captures request and year by reference; both outlive the call, because runCommand runs the
    // build before it returns.
    command.build = [&](report::Crystal &control) {
        prepareIssuedBook(control, year, request, [this](int value) { Prog->setValue(value); });
    };
    command.title = IssuedBookTitle;
    runCommand(command);
}

void FormLLibres::btnPiG_Click()
{
    Command command;
    command.check = [this] { return monthRangeChecked(OpIniciE, OpFinalE); };
    command.build = [this](report::Crystal &control) {
        Prog->setValue(30);
        // The months and the level are read while the build runs, when the window is disabled and
        // they can no longer change. OpE1 gives 1, OpE2 gives 2, and anything else, even no option
        // at all, gives 3.
        preparePiG(control,
            {selectedMonth(OpIniciE), selectedMonth(OpFinalE), selectedMonthName(OpIniciE), selectedMonthName(OpFinalE),
                OpE1->isChecked()       ? 1
                    : OpE2->isChecked() ? 2
                                        : 3,
                data_fecha_impresion->value()},
            [this](int value) { Prog->setValue(value); });
    };
    command.title = PiGTitle;
    command.marginsOnScreen = true;
    runCommand(command);
}

void FormLLibres::btnSaldos_Click()
{
    Command command;
    // The balance takes no months, so its check is whether the company has TresoreriaActiva.
    // Without it the user gets an information message and no report is begun.
    command.check = [] {
        if (shell::app().company.TresoreriaActiva)
            return true;
        MsgBox(str(6979), vbInformation);
        return false;
    };
    command.build = [this](report::Crystal &control) {
        prepareBalance(control, data_fecha_impresion->value(), [this](int value) { Prog->setValue(value); });
    };
    // Sets the text itself instead of a string number, so this title does not go through the
    // string table.
    command.titleText = BalanceTitle;
    command.marginsOnScreen = true;
    runCommand(command);
}

// Turns the selected option into the two flags. Opct1 and OpIRPFpro pass the same pair, and
// GENERA_LLIBRE_Rebudes tells them apart by reading OpIRPFpro again. With none of the four checked
// nothing is printed.
void FormLLibres::btnIVAs_simpli_Click()
{
    if (Opct1->isChecked())
        GENERA_LLIBRE_Rebudes(false, false);
    else if (Opct2->isChecked())
        GENERA_LLIBRE_Rebudes(true, false);
    else if (Opct3->isChecked())
        GENERA_LLIBRE_Rebudes(true, true);
    else if (OpIRPFpro->isChecked())
        GENERA_LLIBRE_Rebudes(false, false);
}

void FormLLibres::GENERA_LLIBRE_Rebudes(bool bIVA, bool bInversiones)
{
    ReceivedBookRequest request;
    // The withholding listing is read from its option, as the selection reads it.
    request.kind = OpIRPFpro->isChecked() ? ReceivedKind::Withholding
        : bInversiones                    ? ReceivedKind::Investments
        : bIVA                            ? ReceivedKind::VatBook
                                          : ReceivedKind::Simplified;
    request.first = selectedMonth(OpInici);
    request.last = selectedMonth(OpFinal);
    request.firstName = selectedMonthName(OpInici);
    request.lastName = selectedMonthName(OpFinal);
    request.series = selectedSeries({{op_series_todas, IssuedSeries::All}, {Op_series_normales, IssuedSeries::Normal},
        {Op_series_abonos, IssuedSeries::CreditNotes}, {Op_series_rectificativas, IssuedSeries::Rectifying},
        {Op_series_Intracomunitarias, IssuedSeries::IntraCommunity}, {Op_series_Canarias, IssuedSeries::Canary}});
    request.printDate = data_fecha_impresion->value();
    const BookYear year = openBookYear();

    Command command;
    command.check = [this] { return monthRangeChecked(OpInici, OpFinal); };
    command.build = [&](report::Crystal &control) {
        prepareReceivedBook(control, year, request, [this](int value) { Prog->setValue(value); });
    };
    command.title = ReceivedBookTitle;
    command.marginsOnScreen = true;
    runCommand(command);
}

// Follows the same steps as the issued book, with the month lists of its own tab and no choice of
// series.
void FormLLibres::btnSuplidos_Click()
{
    DisbursementsRequest request;
    request.first = selectedMonth(OpIniciS);
    request.last = selectedMonth(OpFinalS);
    request.firstName = selectedMonthName(OpIniciS);
    request.lastName = selectedMonthName(OpFinalS);
    request.printDate = data_fecha_impresion->value();
    const BookYear year = openBookYear();

    Command command;
    command.check = [this] { return monthRangeChecked(OpIniciS, OpFinalS); };
    command.build = [&](report::Crystal &control) {
        prepareDisbursementsBook(control, year, request, [this](int value) { Prog->setValue(value); });
    };
    command.title = DisbursementsTitle;
    command.marginsOnScreen = true;
    runCommand(command);
}

// Covers the open year with no month range, so command.check stays unset and runCommand goes
// straight to work.
void FormLLibres::btn500_Click()
{
    const BookYear year = openBookYear();
    const text::Date printDate = data_fecha_impresion->value();
    Command command;
    command.build = [&](report::Crystal &control) {
        prepareThirdPartyDeclaration(control, year, printDate, [this](int value) { Prog->setValue(value); });
    };
    command.title = ThirdPartyTitle;
    command.marginsOnScreen = true;
    runCommand(command);
}

// Shared by the client and supplier listings, which differ here only in who is listed and in the
// title. It needs neither months nor a BookYear, only the year context and the company name.
void FormLLibres::runListing(Listed who, bool addresses)
{
    ListingRequest request;
    request.who = who;
    request.addresses = addresses;
    request.NomEmpresa = shell::app().company.NomEmpresa;
    request.printDate = data_fecha_impresion->value();
    Command command;
    command.firstProgress = 20;
    command.build = [&](report::Crystal &control) {
        prepareListing(control, shell::yearContext(), request, [this](int value) { Prog->setValue(value); });
    };
    command.title = listingTitle(who);
    command.marginsOnScreen = true;
    runCommand(command);
}

void FormLLibres::btnLListatClients_Click()
{
    // Only the addresses option is asked: otherwise the contact layout.
    runListing(Listed::Customers, Opclidom->isChecked());
}

void FormLLibres::btnLListatProv_Click()
{
    runListing(Listed::Suppliers, OpProdom->isChecked());
}

// Sends the one button to the extract of the checked subject. Each of the four fills in a request
// and leaves the date and the notices to printExtract.
void FormLLibres::btnMajorPro_Click()
{
    if (OpExt1->isChecked())
        LLISTA_EXTRACTE_Despeses();
    else if (OpExt2->isChecked())
        LLISTA_EXTRACTE_Ingressos();
    else if (OpExt3->isChecked())
        LLISTA_EXTRACTE_Proveidors();
    else if (OpExt4->isChecked())
        LLISTA_EXTRACTE_Clients();
}

void FormLLibres::LLISTA_EXTRACTE_Clients()
{
    ExtractRequest request;
    request.kind = ExtractKind::Clients;
    // With nobody chosen listIndex() is -1, so partyFromItemData also has to turn what itemData
    // gives for that index into a party.
    request.party = partyFromItemData(CmbClients->itemData(CmbClients->listIndex()));
    // True asks for the ledger layout; with OpCliFac chosen instead it is false.
    request.ledger = OpCliMayor->isChecked();
    printExtract(request);
}

void FormLLibres::LLISTA_EXTRACTE_Proveidors()
{
    ExtractRequest request;
    request.kind = ExtractKind::Suppliers;
    request.party = partyFromItemData(CmbProveidors->itemData(CmbProveidors->listIndex()));
    request.ledger = OpProMayor->isChecked();
    printExtract(request);
}

// Expenses and income concern no single party, so party and ledger keep the defaults of
// ExtractRequest.
void FormLLibres::LLISTA_EXTRACTE_Despeses()
{
    ExtractRequest request;
    request.kind = ExtractKind::Expenses;
    printExtract(request);
}

void FormLLibres::LLISTA_EXTRACTE_Ingressos()
{
    ExtractRequest request;
    request.kind = ExtractKind::Income;
    printExtract(request);
}

void FormLLibres::printExtract(const ExtractRequest &request)
{
    // A copy, because the request comes in as const and the print date, common to all four
    // extracts, is added here.
    ExtractRequest full = request;
    full.printDate = data_fecha_impresion->value();
    const BookYear year = openBookYear();
    // A ledger opens each party at what the year before closes: what that
    // leaves to nobody is told first, with what the ledger lists that the
    // year after does not open at, in one message; a year it cannot read
    // stops it.
    if ((full.kind == ExtractKind::Clients || full.kind == ExtractKind::Suppliers) && year.year.TresoreriaActiva) {
        try {
            // Asked for every client or supplier extract, ledger or not; the two further notices
            // are added only when a ledger will be printed. All of it comes before runCommand, so
            // the user reads it before the report appears.
            QStringList told = shell::carryClosesOf(year.year);
            if (printsLedger(year, full)) {
                const bool clients = full.kind == ExtractKind::Clients;
                if (const QString leftOut = ledgerLeavesOut(year.year, clients, full.party); !leftOut.isEmpty())
                    told << leftOut;
                // What the year before closes for nobody of this year stays in sight until placed.
                if (const QString unplaced
                    = shell::unplacedNotice(year.year, clients ? shell::PartyKind::Client : shell::PartyKind::Supplier);
                    !unplaced.isEmpty())
                    told << unplaced;
            }
            // Notices are joined with a blank line between them: two give a single message with
            // two paragraphs, and none gives no message.
            if (!told.isEmpty())
                forms::MsgBox(told.join(QStringLiteral("\n\n")), forms::vbInformation);
        } catch (const shell::SaveRefused &e) {
            forms::MsgBox(e.message(), forms::vbCritical);
            // Leaves before a Command is made, so the report control and the window are untouched
            // after a refusal.
            return;
        }
    }

    // The ledger is rebuilt inside the frame: a failure is told and nothing prints.
    Command command;
    command.build = [&](report::Crystal &control) {
        prepareExtract(control, year, full, [this](int value) { Prog->setValue(value); });
    };
    command.title = extractTitle(full.kind);
    command.marginsOnScreen = true;
    runCommand(command);
}

void registerWindows()
{
    // Registers how the window is obtained under its name; the function runs at each request for
    // it, not at registration.
    shell::registerWindow(QStringLiteral("FormLLibres"), []() -> forms::Form & {
        // Every opening starts from the window's opening state.
        if (FormLLibres *open = loadedForm<FormLLibres>(); open && !open->isVisible())
            open->unloadForm();
        // A window that is still visible was not unloaded above, so asking for it again keeps the
        // choices the user has made in it.
        return form<FormLLibres>();
    });
}

} // namespace books
