/*
 * Drives one dialog with two stacked pages, one that exports the open year to a file and one that
 * imports such a file. The constructor creates the controls and then wires them, and the load hook
 * fills in texts and resets both pages. On the import side, picking a file reads its header into a
 * list and presets the options; the import button later works from that list, the noted content
 * kind and the boxes. An import passes through refusals, a confirmation, a full check, currency
 * questions and only then the writing. A successful one closes the other windows and leads back to
 * company selection.
 */
#include "exchange/frmImportar.h"

#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/value_text.h"

#include "platform/forms/building.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/company_hold.h"
#include "years/carry.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace exchange {

using namespace forms;
using strings::str;

namespace {

// A page of the tab strip: the one raised last is seen, and hides the other whole.
QFrame *page(QWidget *parent, const char *name)
{
    // Both pages get this same rectangle. It starts at 2220 because the tab strip sits at 1860 and
    // is 360 high, so moving one means moving the other.
    QFrame *f = placed<QFrame>(parent, name, 120, 2220, 9360, 5760);
    f->setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its own background by default; without this the lower page
    // would show through the raised one.
    f->setAutoFillBackground(true);
    return f;
}

} // namespace

// The build calls must precede the wire calls, which attach handlers to controls that are null
// until built. Captions are left to onLoad, apart from the few set in place.
frmImportar::frmImportar()
    : forms::Form(WindowKind::TopLevel)
{
    // The same text is the key used in registerWindows. Forms are also told apart by object name,
    // as the search for FormMDI after an import does.
    setObjectName(QStringLiteral("frmImportar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resizeTwips(this, 9600, 8100);
    buildHeader();
    buildExportPage();
    buildImportPage();
    wireExportOptions();
    wireImportOptions();
    wireCommands();
}

void frmImportar::buildHeader()
{
    Toolbar1 = toolbar(this, "Toolbar1", Qt::ToolButtonTextUnderIcon);
    setTwipsGeometry(Toolbar1, 0, 0, 9600, 780);
    // The key given here is what Posa_Textos and Toolbar1_ButtonClick later read back from the
    // action's data, so renaming it means changing all three places.
    addToolButton(Toolbar1, "Ayuda", QStyle::SP_DialogHelpButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Ocultar", QStyle::SP_DialogCloseButton);
    keepOutOfTabOrder(Toolbar1);

    lbl_titulo_gral = bold(label(this, "lbl_titulo_gral", 240, 840, 9120, 300));
    lblinfo1 = label(this, "lblinfo1", 240, 1140, 9120, 285);
    lblEmpresa = bold(label(this, "lblEmpresa", 240, 1440, 4500, 285));
    lblExercici = bold(label(this, "lblExercici", 4800, 1440, 4680, 285));
    TabStrip1 = placed<TabStrip>(this, "TabStrip1", 120, 1860, 9360, 360);
    // Two tabs without captions: they must exist before Posa_Textos sets captions 1 and 2.
    TabStrip1->tabs().add(QString());
    TabStrip1->tabs().add(QString());
}

void frmImportar::buildExportPage()
{
    frame_exporta = page(this, "frame_exporta");
    QFrame *p = frame_exporta;
    lbl_tit_exporta = bold(label(p, "lbl_tit_exporta", 120, 120, 9000, 285));
    Label7 = wrapping(label(p, "Label7", 120, 450, 9120, 480));
    Frame2 = label(p, "Frame2", 120, 1020, 6600, 285);
    txtDirExporta = placed<QLineEdit>(p, "txtDirExporta", 120, 1320, 6600, 315);
    txtDirExporta->setReadOnly(true); // the target comes from the file dialog
    btnBuscaExp = placed<QPushButton>(p, "btnBuscaExp", 6840, 1290, 2400, 375);
    OpExportaTodo = placed<QRadioButton>(p, "OpExportaTodo", 120, 1800, 5400, 285);
    OpExportaParcial = placed<QRadioButton>(p, "OpExportaParcial", 120, 2100, 5400, 285);
    OpChkClientes = placed<QCheckBox>(p, "OpChkClientes", 480, 2400, 2400, 285);
    OpChkProveedores = placed<QCheckBox>(p, "OpChkProveedores", 480, 2700, 2400, 285);
    OpChkCuentas = placed<QCheckBox>(p, "OpChkCuentas", 480, 3000, 2400, 285);
    btn_Exporta = placed<QPushButton>(p, "btn_Exporta", 6840, 1800, 2400, 600);
    btn_Exporta->setText(QStringLiteral("EXPORTA"));
    lblInfoFac1 = bold(wrapping(label(p, "lblInfoFac1", 3600, 2520, 5640, 480)));
    Label6 = label(p, "Label6", 120, 3420, 6000, 285);
    List_exporta = placed<ListBox>(p, "List_exporta", 120, 3720, 9120, 1920);
}

void frmImportar::buildImportPage()
{
    frame_importa = page(this, "frame_importa");
    QFrame *p = frame_importa;
    lbl_tit_importa = bold(label(p, "lbl_tit_importa", 120, 120, 9000, 285));
    Label8 = wrapping(label(p, "Label8", 120, 450, 9120, 480));
    Frame1 = label(p, "Frame1", 120, 1020, 6600, 285);
    txtDirImporta = placed<QLineEdit>(p, "txtDirImporta", 120, 1320, 6600, 315);
    // Typing is barred so that the path can only come from btnBuscaImp_Click, which reads the
    // header at once; a typed path would leave ListArchivo describing another file.
    txtDirImporta->setReadOnly(true);
    btnBuscaImp = placed<QPushButton>(p, "btnBuscaImp", 6840, 1290, 2400, 375);
    Label4 = label(p, "Label4", 120, 1740, 6000, 285);
    ListArchivo = placed<ListBox>(p, "ListArchivo", 120, 2040, 9120, 1020);
    OpImportaTodo = placed<QRadioButton>(p, "OpImportaTodo", 120, 3120, 6000, 285);
    OpImportaParcial = placed<QRadioButton>(p, "OpImportaParcial", 120, 3420, 6000, 285);
    OpChkClientesImporta = placed<QCheckBox>(p, "OpChkClientesImporta", 480, 3720, 2000, 285);
    OpChkProveedoresImporta = placed<QCheckBox>(p, "OpChkProveedoresImporta", 2520, 3720, 2000, 285);
    OpChkCuentasImporta = placed<QCheckBox>(p, "OpChkCuentasImporta", 4560, 3720, 2000, 285);
    btn_Importa = placed<QPushButton>(p, "btn_Importa", 6840, 3120, 2400, 600);
    btn_Importa->setText(QStringLiteral("IMPORTA"));
    lblInfoFac2 = bold(label(p, "lblInfoFac2", 120, 4020, 9120, 285));
    Label3 = label(p, "Label3", 120, 4320, 6000, 285);
    List1 = placed<ListBox>(p, "List1", 120, 4620, 9120, 1020);
}

// "Everything" leaves the three kinds unchosen and closed; "some" opens them.
void frmImportar::wireExportOptions()
{
    events(OpExportaParcial).click = [this] {
        if (OpExportaParcial->isChecked())
            for (QCheckBox *b : {OpChkClientes, OpChkProveedores, OpChkCuentas})
                b->setEnabled(true);
    };
    // The boxes are cleared as well as closed, so a kind ticked under the partial option is not
    // carried along in the choice read by btn_Exporta_Click.
    events(OpExportaTodo).click = [this] {
        if (!OpExportaTodo->isChecked())
            return;
        for (QCheckBox *b : {OpChkClientes, OpChkProveedores, OpChkCuentas}) {
            b->setEnabled(false);
            b->setChecked(false);
        }
    };
}

// These handlers run on the user's click and also from Llegeix_Capcalera through selectOption.
// They test isChecked first, so the option must be set before its handler is called.
void frmImportar::wireImportOptions()
{
    events(OpImportaParcial).click = [this] {
        if (OpImportaParcial->isChecked())
            for (QCheckBox *b : {OpChkClientesImporta, OpChkProveedoresImporta, OpChkCuentasImporta})
                b->setEnabled(true);
    };
    events(OpImportaTodo).click = [this] {
        if (!OpImportaTodo->isChecked())
            return;
        for (QCheckBox *b : {OpChkClientesImporta, OpChkProveedoresImporta, OpChkCuentasImporta}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
    };
}

void frmImportar::wireCommands()
{
    connect(Toolbar1, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar1_ButtonClick(a->data().toString()); }));
    events(TabStrip1).click = [this] { TabStrip1_Click(); };
    events(btnBuscaExp).click = [this] { btnBuscaExp_Click(); };
    events(btnBuscaImp).click = [this] { btnBuscaImp_Click(); };
    events(btn_Exporta).click = [this] { btn_Exporta_Click(); };
    events(btn_Importa).click = [this] { btn_Importa_Click(); };

    // Lets the form see keys while a child control has the focus; otherwise F1 would reach the
    // form's handler only when the form itself had it.
    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            shell::Obre_Ajuda(QStringLiteral("importa"), shell::vbMaximizedFocus);
    };
}

void frmImportar::Posa_Textos()
{
    setWindowTitle(str(6600));
    lbl_titulo_gral->setText(str(6600));
    lblinfo1->setText(str(6701));
    // Actions are found by key and not by position; the separator matches neither key and is left
    // alone.
    for (QAction *a : Toolbar1->actions()) {
        if (a->data().toString() == QLatin1String("Ayuda"))
            a->setText(str(617));
        else if (a->data().toString() == QLatin1String("Ocultar"))
            a->setText(str(616));
    }
    TabStrip1->tabs().setCaption(1, str(6601));
    TabStrip1->tabs().setCaption(2, str(6602));
    lbl_tit_importa->setText(str(6603));
    lbl_tit_exporta->setText(str(6608));
    Frame1->setText(str(6604));
    Label4->setText(str(6605));
    Label3->setText(str(6606));
    Label6->setText(str(6606));
    Label8->setText(str(6607));
    Frame2->setText(str(6609));
    Label7->setText(str(6610));
    btnBuscaExp->setText(str(6883));
    btnBuscaImp->setText(str(6883));
    OpChkClientes->setText(str(228));
    OpChkClientesImporta->setText(str(228));
    OpChkProveedores->setText(str(229));
    OpChkProveedoresImporta->setText(str(229));
    OpChkCuentas->setText(str(230));
    OpChkCuentasImporta->setText(str(230));
    OpExportaTodo->setText(str(6885));
    OpExportaParcial->setText(str(6886));
    OpImportaTodo->setText(str(6888));
    OpImportaParcial->setText(str(6889));
    lblInfoFac1->setText(str(6989));
    lblInfoFac2->setText(str(6989));
}

// Runs on load, on activation and on a tab click, so changing tabs drops the chosen paths and the
// listed header. ContingutFitxer keeps its value, but with txtDirImporta empty the import button
// stops at NoFile before reading it. The two progress lists are left as they are.
void frmImportar::Activa_Opcions()
{
    for (QRadioButton *o : {OpImportaTodo, OpImportaParcial}) {
        o->setEnabled(false);
        o->setAutoExclusive(false); // so that neither may be selected
        o->setChecked(false);
        // Restored at once, so that the next selection again unchecks the other option.
        o->setAutoExclusive(true);
    }
    for (QCheckBox *b : {OpChkClientesImporta, OpChkProveedoresImporta, OpChkCuentasImporta}) {
        b->setEnabled(false);
        b->setChecked(false);
    }
    OpExportaTodo->setEnabled(true);
    OpExportaParcial->setEnabled(true);
    // Setting the option from code does not run its click handler, so the three export boxes are
    // closed and cleared by hand below.
    OpExportaTodo->setChecked(true);
    for (QCheckBox *b : {OpChkClientes, OpChkProveedores, OpChkCuentas}) {
        b->setEnabled(false);
        b->setChecked(false);
    }
    txtDirExporta->clear();
    txtDirImporta->clear();
    ListArchivo->clear();
}

void frmImportar::onLoad()
{
    // Texts come first, then the facts of the open company and year, and last the reset, which
    // needs nothing but the controls.
    Posa_Textos();
    const shell::AppState &app = shell::app();
    lblEmpresa->setText(QStringLiteral("EMPRESA: ") + app.company.NomEmpresa);
    lblExercici->setText(str(6634) + app.year.Exercici);
    lblInfoFac1->setVisible(app.company.FacturacioActiva);
    lblInfoFac2->setVisible(app.company.FacturacioActiva);
    TabStrip1->setSelectedItem(1);
    frame_exporta->raise();
    Activa_Opcions();
}

void frmImportar::onActivate()
{
    Activa_Opcions();
}

void frmImportar::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Ayuda"))
        shell::Obre_Ajuda(QStringLiteral("importa"), shell::vbMaximizedFocus);
    else if (key == QLatin1String("Ocultar"))
        unloadForm();
}

void frmImportar::TabStrip1_Click()
{
    // The reset comes before the page is raised, so the page shown is already in its starting
    // state.
    Activa_Opcions();
    if (TabStrip1->selectedItem().index == 1)
        frame_exporta->raise();
    else
        frame_importa->raise();
}

void frmImportar::btnBuscaExp_Click()
{
    // One dialog object serves both search buttons, so title, filter and folder are set anew
    // before it is shown.
    CommonDialog1.DialogTitle = str(6881);
    CommonDialog1.Filter = str(6882) + QStringLiteral(" (.dat)") + QStringLiteral("|*.dat");
    CommonDialog1.InitDir = QDir::homePath();
    CommonDialog1.ShowSave(this);
    // An empty name means nothing was picked, and the path already in the box stays.
    if (!CommonDialog1.FileName.isEmpty())
        txtDirExporta->setText(CommonDialog1.FileName);
}

void frmImportar::btnBuscaImp_Click()
{
    CommonDialog1.DialogTitle = str(6887);
    CommonDialog1.Filter = str(6882) + QStringLiteral(" (.dat)") + QStringLiteral("|*.dat");
    CommonDialog1.InitDir = QDir::homePath();
    CommonDialog1.ShowOpen(this);
    if (!CommonDialog1.FileName.isEmpty()) {
        txtDirImporta->setText(CommonDialog1.FileName);
        // Until this runs the import options are disabled; the header decides which of them open.
        Llegeix_Capcalera();
    }
}

namespace {

// A selection made by the program runs the option's Click as the user's does.
void selectOption(forms::Form &w, QRadioButton *option)
{
    // The order matters: the handler returns without effect when the option is not yet checked.
    option->setChecked(true);
    if (const ControlEvents *e = w.eventsOf(option); e && e->click)
        e->click();
}

} // namespace

// Everything is closed first and reopened only as far as the header allows, so a file whose header
// is cut short leaves the options disabled while the lines it did have are still listed.
void frmImportar::Llegeix_Capcalera()
{
    ListArchivo->clear();
    for (QRadioButton *o : {OpImportaTodo, OpImportaParcial})
        o->setEnabled(false);
    for (QCheckBox *b : {OpChkClientesImporta, OpChkProveedoresImporta, OpChkCuentasImporta})
        b->setEnabled(false);
    const FileHeader h = readHeader(std::filesystem::path(txtDirImporta->text().toStdString()));
    // Five prefixes for the at most five lines readHeader returns. btn_Importa_Click cuts the
    // origin out of the third entry at position 18: "ORIGEN EN: " takes 11 characters, so the cut
    // begins at the eighth character of the folder. Changing that prefix shifts the cut. The fifth
    // prefix may change freely, as checkHeader reads only the last four characters of its entry.
    const QString prefixes[]
        = {str(6614), QStringLiteral("EMPRESA: "), QStringLiteral("ORIGEN EN: "), QStringLiteral("NIF: "), str(6615)};
    for (qsizetype i = 0; i < h.info.size(); ++i)
        ListArchivo->addItem(prefixes[i] + h.info[i]);
    if (!h.hasContent)
        return;
    ContingutFitxer = h.content;
    // Whatever is not exactly "ALL" is handled as partial, so an unknown content kind can't be
    // imported as everything.
    if (ContingutFitxer != QLatin1String("ALL")) {
        OpImportaTodo->setEnabled(false);
        OpImportaParcial->setEnabled(true);
        selectOption(*this, OpImportaParcial);
        // Selecting it enabled the three boxes; the kinds the file names
        // would enable theirs, which are enabled already.
    } else {
        OpImportaTodo->setEnabled(true);
        selectOption(*this, OpImportaTodo);
        // A complete file may also be imported in part, so this option opens too; its boxes stay
        // closed until the user clicks it.
        OpImportaParcial->setEnabled(true);
        for (QCheckBox *b : {OpChkClientesImporta, OpChkProveedoresImporta, OpChkCuentasImporta})
            b->setEnabled(false);
    }
}

void frmImportar::Tanca_Formularis()
{
    shell::closeOtherWindows(this, {QStringLiteral("FormMDI")});
}

// The steps run from cheap to costly: header, choice, other programs, confirmation, then the
// import itself. A return before the last step leaves the data and the window as they were.
void frmImportar::btn_Importa_Click()
{
    // The header is taken from the list on screen and not read from the file again; its entries
    // still carry the prefixes, which the later cuts allow for.
    const QString file = txtDirImporta->text();
    QStringList entries;
    for (int i = 0; i < ListArchivo->count(); ++i)
        entries << ListArchivo->item(i)->text();
    switch (checkHeader(file, entries)) {
    case ImportCheck::NoFile:
        return;
    case ImportCheck::NoHeader:
        MsgBox(str(6612), vbCritical);
        return;
    case ImportCheck::OldVersion:
        MsgBox(str(6613), vbCritical);
        return;
    default:
        break;
    }
    // Whatever refuses the run is told before the question: an answer is
    // never asked for a run that cannot go on.
    ImportChoice choice {OpImportaTodo->isChecked(), OpChkClientesImporta->isChecked(),
        OpChkProveedoresImporta->isChecked(), OpChkCuentasImporta->isChecked(), entries.value(2).mid(18, 6)};
    // ContingutFitxer was noted when the file was picked. For a partial choice it isn't consulted:
    // one ticked box is enough to go on.
    switch (checkChoice(ContingutFitxer, choice)) {
    case ImportCheck::NothingChosen:
        MsgBox(str(6891), vbCritical);
        return;
    case ImportCheck::EverythingFromPartial:
        MsgBox(str(9951), vbCritical);
        return;
    default:
        break;
    }
    // The method has already shown its own message when it returns false.
    if (!freeOfOtherPrograms(choice))
        return;
    if (MsgBox(str(6890), vbQuestion | vbYesNo) != vbYes)
        return;
    OrigenFitxer = choice.origin;
    // On false the window stays open, so the user can pick another file or choice.
    if (!importFile(file, choice))
        return;

    // Every window closes and the user opens a company and a year again.
    setBusyPointer(true);
    // The main window is spared by this call, so the loop below closes it separately, after the
    // windows it might own.
    Tanca_Formularis();
    for (forms::Form *f : loadedForms())
        if (f->objectName() == QLatin1String("FormMDI"))
            f->unloadForm(vbFormCode);
    setBusyPointer(false);
    // Past this point no member of the form is used; what follows needs only the window registry.
    unloadForm();
    if (forms::Form *selection = shell::registeredWindow(QStringLiteral("FormSeleccio")))
        selection->showModal();
}

bool frmImportar::freeOfOtherPrograms(const ImportChoice &choice)
{
    // Null means nothing was caught. The texts are kept until the inner block ends, so the message
    // box appears with the normal pointer.
    QString refusal, failure;
    {
        BusyPointer busy;
        try {
            refuseBesideOtherPrograms(shell::yearContext(), choice);
        } catch (const shell::CompanyInUse &e) {
            // The two expected refusals are caught ahead of the general handler and shown as they
            // stand, without the error heading a failure gets.
            refusal = QString::fromStdString(e.what());
        } catch (const YearAway &e) {
            refusal = QString::fromStdString(e.what());
        } catch (const std::exception &e) {
            failure = shell::errorText(e);
        }
    }
    if (!refusal.isNull())
        MsgBox(refusal, vbCritical);
    else if (!failure.isNull())
        MsgBox(str(9100) + QStringLiteral("\n\n") + failure, vbCritical);
    return refusal.isNull() && failure.isNull();
}

// Works in two passes. The first reads the whole file and collects faults without writing, the
// second writes; the currency questions sit between them, when cancelling still costs nothing.
// Messages are held back until each busy block has ended and the window is enabled again.
bool frmImportar::importFile(const QString &file, const ImportChoice &choice)
{
    List1->clear();
    QString failure, refusal;
    std::vector<Fault> faults;
    int skipped = 0;
    ImportOutcome outcome;
    // One context serves the check, the questions and the writing, so all three refer to the same
    // year.
    const store::YearContext ctx = shell::yearContext();
    ImportPlan plan;
    std::vector<QString> questions;
    {
        BusyPointer busy;
        setEnabled(false);
        try {
            // With KeepRows::No the rows are checked and counted but not held in the plan, so a
            // large file does not fill memory.
            plan = checkFile(ctx, std::filesystem::path(file.toStdString()), choice, KeepRows::No);
            skipped = plan.skippedLines;
            // Questions are worked out only for a file without faults; the user is never asked
            // about one that will be refused.
            if (plan.clean())
                questions = currencyQuestions(ctx, plan);
            else
                faults = plan.faults;
        } catch (const std::exception &e) {
            failure = shell::errorText(e);
        }
        setEnabled(true);
    }
    if (!faults.empty()) {
        // The message lists ten faults at most: with 13, ten are spelled out and a last line
        // counts the other 3.
        MsgBox(faultsMessage(faults), vbCritical);
        return false;
    }
    if (!failure.isNull()) {
        MsgBox(str(9100) + QStringLiteral("\n\n") + failure, vbCritical);
        return false;
    }
    // A year whose currency nothing tells (one the file brings that the
    // company does not have, or the year a partial file was written from):
    // the user says, the calendar's answer offered first; a Cancel imports
    // nothing.
    for (const QString &year : questions) {
        // Yes answers pesetas, so it is the default button when the year likely was kept in them,
        // and No otherwise.
        const int likely = shell::likelyPesetas(year) ? vbDefaultButton1 : vbDefaultButton2;
        const int answer
            = MsgBox(currencyQuestionLead(plan, year) + QStringLiteral("\n\n") + shell::carriedCurrencyQuestion(year),
                vbYesNoCancel + vbQuestion + likely);
        if (answer != vbYes && answer != vbNo)
            return false;
        // Stored per year, true for pesetas. The plan is local, so answers given before a Cancel
        // are lost with it.
        plan.inPesetas[year] = answer == vbYes;
    }
    {
        BusyPointer busy;
        // flush lets events through while the writing runs; with the window disabled, a click
        // can't start a second run or change the options meanwhile.
        setEnabled(false);
        // Items reach the list in batches: one repaint a batch, not a line.
        QStringList pending;
        auto flush = [&] {
            // The batch is emptied as soon as it is added, so no item is listed twice. Selecting
            // the last row keeps the newest item in view before the repaint.
            List1->addItems(pending);
            pending.clear();
            List1->setCurrentRow(List1->count() - 1);
            doEvents();
        };
        try {
            outcome = writePlan(ctx, plan, [&](const QString &item) {
                pending << item;
                // With 450 items this flushes at 200 and at 400; the remaining 50 wait for the
                // flush after the try block.
                if (pending.size() >= 200)
                    flush();
            });
        } catch (const shell::CompanyInUse &e) {
            refusal = QString::fromStdString(e.what());
        } catch (const YearAway &e) {
            refusal = QString::fromStdString(e.what());
        } catch (const ImportRefused &e) {
            refusal = QString::fromStdString(e.what());
        } catch (const shell::SaveRefused &e) {
            // The openings could not be brought up to date first: the year it names.
            refusal = e.message();
        } catch (const std::exception &e) {
            failure = shell::errorText(e);
        }
        if (failure.isNull() && refusal.isNull())
            flush();
        else
            List1->clear(); // nothing of it was stored
        // Reached after a failure too, since the handlers above do not rethrow; otherwise the
        // window would stay dead.
        setEnabled(true);
    }
    if (!refusal.isNull()) {
        MsgBox(refusal, vbCritical);
        return false;
    }
    if (!failure.isNull()) {
        MsgBox(str(9100) + QStringLiteral("\n\n") + failure, vbCritical);
        return false;
    }
    // These lines go in only after success, so the closing text never stands under a refused run.
    addProgress(List1, QString());
    addProgress(List1, QString());
    addProgress(List1, str(6611));
    MsgBox(closingMessage(outcome, skipped), vbInformation);
    return true;
}

// Adds a single row and makes it current so that the list follows. The import's rows go through
// flush instead, which does the same for a batch.
void frmImportar::addProgress(ListBox *list, const QString &item)
{
    list->addItem(item);
    list->setCurrentRow(list->count() - 1);
}

void frmImportar::btn_Exporta_Click()
{
    const shell::AppState &app = shell::app();
    const QString target = txtDirExporta->text();
    // Filled by position: everything, customers, suppliers, accounts. Reordering the struct's
    // members would silently swap the kinds.
    const ExportChoice choice {OpExportaTodo->isChecked(), OpChkClientes->isChecked(), OpChkProveedores->isChecked(),
        OpChkCuentas->isChecked()};
    switch (checkExport(target, app.year.Exercici, choice)) {
    case ExportCheck::NoTarget:
        return;
    case ExportCheck::TargetNamedAfterYear:
        MsgBox(str(6996), vbCritical);
        return;
    case ExportCheck::NothingChosen:
        MsgBox(str(6891), vbCritical);
        return;
    case ExportCheck::Go:
        break;
    }
    // Cleared only once the checks have passed, so a refused click leaves the previous run's list
    // readable.
    List_exporta->clear();
    QString folder = text::pathText(app.company.DirExercici);
    // The folder goes into the facts with exactly one separator added if it lacks one:
    // "/data/2003" becomes "/data/2003/", and "/data/2003/" stays.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const HeaderFacts facts {QDateTime::currentDateTime(), app.company.NomEmpresa, folder, app.company.NIFEmpresa};
    // The openings it writes are first brought to what the year before
    // closes: what that leaves to nobody is told, a year it cannot read stops it.
    if (choice.everything || choice.customers || choice.suppliers) {
        // An export of accounts alone skips this step. Otherwise a returned notice is shown and
        // the export goes on, while an exception ends it before the file is begun.
        try {
            if (const QStringList told = shell::carryClosesOf(shell::yearContext()); !told.isEmpty())
                MsgBox(told.join(QStringLiteral("\n\n")), vbInformation);
        } catch (const std::exception &e) {
            MsgBox(str(6604) + shell::errorText(e), vbCritical);
            return;
        }
    }
    QString failure;
    {
        BusyPointer busy;
        setEnabled(false);
        try {
            exportYear(shell::yearContext(), std::filesystem::path(target.toStdString()), facts, choice,
                [this](const QString &item) { addProgress(List_exporta, item); });
        } catch (const std::exception &e) {
            failure = shell::errorText(e);
        }
        setEnabled(true);
    }
    // Unlike a failed import, a failed export keeps its list, which shows how far it got.
    if (!failure.isNull()) {
        MsgBox(str(6604) + failure, vbCritical);
        return;
    }
    addProgress(List_exporta, QString());
    addProgress(List_exporta, QString());
    addProgress(List_exporta, str(6611));
    MsgBox(str(6611), vbInformation);
}

void registerWindows()
{
    // The lambda hands the form out by reference under its name, so callers can reach this window
    // through the registry without including its header.
    shell::registerWindow(QStringLiteral("frmImportar"), []() -> forms::Form & { return form<frmImportar>(); });
}

} // namespace exchange
