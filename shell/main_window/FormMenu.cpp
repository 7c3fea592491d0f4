/*
 * Lets the user pick, open, create or delete a fiscal year of the company held in the program-wide
 * state. Toolbar clicks reach Toolbar3_ButtonClick and Toolbar1_ButtonClick by key and go on to
 * Obre_Exercici, Alta_Exercici or Elimina_Exercici, which read the list or the panel, call the
 * company functions and turn the outcome they return into a message. ListExercicis is the working
 * copy of the company's list, so fillYears rebuilds it after a change. Opening a year unloads this
 * window before the main one is shown, and the later messages draw on the returned outcome, not on
 * the controls.
 */
#include "shell/main_window/FormMenu.h"

#include "platform/forms/building.h"
#include "shell/common/error_text.h"
#include "shell/common/general.h"
#include "shell/common/help.h"
#include "shell/common/reentry.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/blockmes.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/company.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/companies/rate_box.h"
#include "shell/main_window/startup.h"
#include "shell/settings/settings_files.h"
#include "years/fiscal_year.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <QAction>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using namespace forms;
using strings::str;

namespace {

// Makes one entry box of the rate grids, where only the place differs. The width of 735 twips
// matches the column headings above the boxes, so both must change together, and right alignment
// keeps the figures lined up by their last digit.
QLineEdit *rateBox(QWidget *parent, const char *name, int left, int top)
{
    QLineEdit *box = edit(parent, name, left, top, 735);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Errors in a toolbar command end that command, never the window.
template <class Command> void ignoringErrors(Command &&run)
{
    // Only exceptions derived from std::exception stop here; anything else thrown passes on to the
    // caller. The user sees nothing of a caught error, so a command that must tell a failure has
    // to show it itself before this point.
    try {
        run();
    } catch (const std::exception &e) {
        qWarning("velmora: %s", e.what());
    }
}

} // namespace

namespace shell {

// The order matters: the rate frames are children of FrameAlta, which buildNewYearPanel makes, and
// wireEvents connects widgets that the three builders must have created. The panel stays hidden
// until Nou_Exercici shows it.
FormMenu::FormMenu()
    : Form(WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("FormMenu"));
    resizeTwips(this, 10680, 8880);

    buildYearList();
    buildNewYearPanel();
    buildRateFrames();
    FrameAlta->hide();
    wireEvents();
}

// The toolbar, the company and the list of its years.
void FormMenu::buildYearList()
{
    Toolbar3 = toolbar(this, "Toolbar3", Qt::ToolButtonTextUnderIcon);
    setTwipsGeometry(Toolbar3, 0, 0, 10680, 780);
    // The second argument is the button's key, not its caption: Toolbar3_ButtonClick compares it
    // and Posa_Textos finds the button by it to set the translated text. Renaming a key means
    // changing it in those places too.
    addToolButton(Toolbar3, "Nuevo", QStyle::SP_FileIcon);
    addToolButton(Toolbar3, "Abrir", QStyle::SP_DialogOpenButton);
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "Eliminar", QStyle::SP_TrashIcon);
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "Ayuda", QStyle::SP_DialogHelpButton);
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "Cancela", QStyle::SP_ArrowBack);
    keepOutOfTabOrder(Toolbar3);

    lbl_titol = label(this, "lbl_titol", 240, 900, 7000, 400);
    // The size is taken from the label's own font plus 4 points, so the title grows with the font
    // in use instead of being fixed.
    setTitleFont(lbl_titol, lbl_titol->font().pointSize() + 4);
    Label5[0] = label(this, "Label5", 240, 1400, 1020, 300);
    Label5[0]->setText(QStringLiteral("Empresa: "));
    lblEmpresa = label(this, "lblEmpresa", 1260, 1400, 6000, 300);
    Label5[1] = label(this, "Label5", 240, 1720, 1020, 300);
    Label5[1]->setText(QStringLiteral("Nif: "));
    lblNIF = label(this, "lblNIF", 1260, 1720, 3000, 300);
    lblsit = label(this, "lblsit", 240, 2040, 1020, 300);
    lblDirectori = label(this, "lblDirectori", 1260, 2040, 9200, 300);

    frm_infoexercicis = frame(this, "frm_infoexercicis", 240, 2460, 3600, 5760);
    ListExercicis = placed<ListBox>(frm_infoexercicis, "ListExercicis", 120, 300, 3360, 4380);
    lbl_infoexercicis = wrapping(label(frm_infoexercicis, "lbl_infoexercicis", 120, 4740, 3360, 960));
    lblVersio = label(this, "lblVersio", 240, 8400, 7000, 300);
    lblVersio->setText(QStringLiteral("Velmora"));
    // Kept apart from the label because onActivate rebuilds the caption from it each time; adding
    // the version to the label's current text would repeat it at each activation.
    m_versionCaption = lblVersio->text();
}

// The new-year panel, its fields created in their typing order.
void FormMenu::buildNewYearPanel()
{
    // Qt's Tab order follows the order of creation unless it is set otherwise, so moving one of
    // these lines also moves the field in the user's typing order.
    FrameAlta = frame(this, "FrameAlta", 4080, 2460, 6360, 5760);
    Toolbar1 = toolbar(FrameAlta, "Toolbar1", Qt::ToolButtonTextUnderIcon);
    setTwipsGeometry(Toolbar1, 60, 60, 6240, 780);
    addToolButton(Toolbar1, "Guardar", QStyle::SP_DialogSaveButton);
    Toolbar1->addSeparator();
    addToolButton(Toolbar1, "Cancela", QStyle::SP_DialogCancelButton);
    keepOutOfTabOrder(Toolbar1);
    lbl_titol_nou = bold(label(FrameAlta, "lbl_titol_nou", 120, 900, 6000, 300));
    lblExercici = label(FrameAlta, "lblExercici", 120, 1290, 1800, 300);
    txtExercici = edit(FrameAlta, "txtExercici", 1980, 1260, 900);
    lblExercici->setBuddy(txtExercici);
    // The two arrows share the holder's 315 twips of height: 158 for the upper one and 157 for the
    // lower, which starts at 158. They take no focus, so a click on them leaves the cursor where
    // the user was typing.
    UpDown = placed<QWidget>(FrameAlta, "UpDown", 2900, 1260, 255, 315);
    UpDownUp = placed<QToolButton>(UpDown, "UpDownUp", 0, 0, 255, 158);
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownDown = placed<QToolButton>(UpDown, "UpDownDown", 0, 158, 255, 157);
    UpDownDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpDownUp, UpDownDown})
        b->setFocusPolicy(Qt::NoFocus);

    FrameTipus = frame(FrameAlta, "FrameTipus", 120, 1680, 6120, 900);
    Option1 = placed<QRadioButton>(FrameTipus, "Option1", 120, 280, 5800, 285);
    OpBotiga = placed<QRadioButton>(FrameTipus, "OpBotiga", 120, 570, 5800, 285);
    // Radio buttons with the same parent exclude each other, so one of the two is chosen from the
    // start and panelYear need only look at OpBotiga: with this default it gives shop as false.
    Option1->setChecked(true);

    lblINFO = wrapping(label(FrameAlta, "lblINFO", 120, 2640, 6120, 480));
}

// The new year's rates and currency.
void FormMenu::buildRateFrames()
{
    // Rows lie 330 twips apart, with the label 30 below the top of its boxes: 510, 840 and 1170
    // for the boxes, 540, 870 and 1200 for the labels. The label numbers run against the box
    // numbers: Label3 stands beside txtIVA1 and Label1 beside txtIVA3.
    FrameIVAr = frame(FrameAlta, "FrameIVAr", 120, 3180, 3000, 1560);
    lblinfIVA = label(FrameIVAr, "lblinfIVA", 1380, 240, 735, 240);
    lblinfIVA->setText(QStringLiteral("IVA"));
    lblinfRE = label(FrameIVAr, "lblinfRE", 2160, 240, 735, 240);
    lblinfRE->setText(QStringLiteral("R.E."));
    Label3 = label(FrameIVAr, "Label3", 120, 540, 1240, 300);
    txtIVA1 = rateBox(FrameIVAr, "txtIVA1", 1380, 510);
    txtRE1 = rateBox(FrameIVAr, "txtRE1", 2160, 510);
    Label2 = label(FrameIVAr, "Label2", 120, 870, 1240, 300);
    txtIVA2 = rateBox(FrameIVAr, "txtIVA2", 1380, 840);
    txtRE2 = rateBox(FrameIVAr, "txtRE2", 2160, 840);
    Label1 = label(FrameIVAr, "Label1", 120, 1200, 1240, 300);
    txtIVA3 = rateBox(FrameIVAr, "txtIVA3", 1380, 1170);
    txtRE3 = rateBox(FrameIVAr, "txtRE3", 2160, 1170);

    FrameIVAs = frame(FrameAlta, "FrameIVAs", 3240, 3180, 3000, 1890);
    Label4 = label(FrameIVAs, "Label4", 1380, 240, 735, 240);
    Label4->setText(QStringLiteral("IVA"));
    // Read by row, giving the index of the label on it: row 1 gives 3, so Label8[3] stands at 870
    // beside txtIVAs2. Swapping 1 and 3 is its own inverse, so the table reads the same from index
    // to row. Posa_Textos relies on this order for its captions.
    const std::array<int, 4> rowOfLabel8 {0, 3, 2, 1}; // Label8(0) is row A, (3) B, (2) C, (1) D
    // Addresses of the member pointers, so that the loop can fill the fields themselves. Names and
    // fields are matched by position and must stay in the same order.
    std::array<QLineEdit **, 4> inputs {&txtIVAs1, &txtIVAs2, &txtIVAs3, &txtIVAs4};
    const char *inputNames[] = {"txtIVAs1", "txtIVAs2", "txtIVAs3", "txtIVAs4"};
    for (int row = 0; row < 4; ++row) {
        const int index = rowOfLabel8[static_cast<std::size_t>(row)];
        Label8[static_cast<std::size_t>(index)]
            = indexed(label(FrameIVAs, "Label8", 120, 540 + row * 330, 1240, 300), index);
        *inputs[static_cast<std::size_t>(row)] = rateBox(FrameIVAs, inputNames[row], 1380, 510 + row * 330);
    }

    lblmoneda = label(FrameAlta, "lblmoneda", 120, 5220, 1000, 300);
    lblmoneda->setText(QStringLiteral("MONEDA"));
    cmbMoneda = combo(FrameAlta, "cmbMoneda", 1200, 5190, 1500);
    // The list index 0 that IVA_Defecte selects is this entry, and its text goes into the new year
    // as the currency. An entry put before it would become the default.
    cmbMoneda->addItem(QStringLiteral("Euros"));
    lblmoneda->setBuddy(cmbMoneda);
}

// Must run after the builders, as it takes the widgets' addresses as they are. A toolbar action
// carries its key in its data, and that key is all the click handlers receive, so one connection
// serves a whole bar.
void FormMenu::wireEvents()
{
    connect(Toolbar3, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar3_ButtonClick(a->data().toString()); }));
    connect(Toolbar1, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar1_ButtonClick(a->data().toString()); }));
    connect(UpDownUp, &QToolButton::clicked, this, trapped(this, [this] { stepYear(1); }));
    connect(UpDownDown, &QToolButton::clicked, this, trapped(this, [this] { stepYear(-1); }));
    wireRateBoxes();

    // F1 anywhere in the window opens its help page.
    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            Obre_Ajuda(QStringLiteral("Ejercicios"), vbMaximizedFocus);
    };
    // Double click and Enter both open the selected year. These handlers do not go through trapped
    // as the toolbar connections do, so ignoringErrors is what keeps an exception from leaving
    // them.
    ControlEvents &list = events(ListExercicis);
    list.dblClick = [this] { ignoringErrors([this] { Obre_Exercici(); }); };
    list.keyPress = [this](int &KeyAscii) {
        if (KeyAscii == vbKeyReturn) {
            // The key is marked as used up before the opening starts, since a successful opening
            // unloads this window.
            KeyAscii = 0;
            ignoringErrors([this] { Obre_Exercici(); });
        }
    };
}

// The ten rate boxes in one place: three sales rates, their three surcharges and four purchase
// rates. A new box must be added here, with the array's size, or wireRateBoxes will leave it
// without the behaviour the others share.
std::array<QLineEdit *, 10> FormMenu::rateBoxes() const
{
    return {txtIVA1, txtIVA2, txtIVA3, txtRE1, txtRE2, txtRE3, txtIVAs1, txtIVAs2, txtIVAs3, txtIVAs4};
}

void FormMenu::wireRateBoxes()
{
    for (QLineEdit *box : rateBoxes())
        wireRateBox(*this, box);
}

// Fills in what depends on the open company and the current language; the constructor leaves those
// labels empty. The list of years is not touched here: fillYears is what fills it.
void FormMenu::onLoad()
{
    setBusyPointer(false);
    Posa_Textos();
    const OpenCompany &company = app().company;
    lblEmpresa->setText(company.NomEmpresa);
    lblNIF->setText(company.NIFEmpresa);
    // Joining an empty name to a path adds a closing separator, so a folder a/b is shown as a/b/
    // and reads as a folder.
    lblDirectori->setText(text::pathText(company.DirExercici / ""));
}

void FormMenu::onActivate()
{
    setBusyPointer(false);
    lblVersio->setText(m_versionCaption + QStringLiteral(" - ") + programVersion());
}

// Looks the action up by its object name and gives nullptr when there is none. Posa_Textos uses
// the result unchecked, so its keys must match those given to addToolButton. The bar is a
// parameter because both toolbars have a button with the key Cancela.
QAction *FormMenu::button(QToolBar *bar, const QString &key) const
{
    return bar->findChild<QAction *>(key);
}

// Sets the captions that str gives by number, and touches no field the user types in, so it can
// run again on a built window without losing an entry.
void FormMenu::Posa_Textos()
{
    lbl_titol->setText(str(102));
    lblINFO->setText(str(7012));
    button(Toolbar3, QStringLiteral("Nuevo"))->setText(str(107));
    button(Toolbar3, QStringLiteral("Abrir"))->setText(str(2));
    button(Toolbar3, QStringLiteral("Eliminar"))->setText(str(3));
    button(Toolbar3, QStringLiteral("Ayuda"))->setText(str(4));
    button(Toolbar3, QStringLiteral("Cancela"))->setText(str(19));
    button(Toolbar1, QStringLiteral("Guardar"))->setText(str(17));
    button(Toolbar1, QStringLiteral("Cancela"))->setText(str(19));
    lblExercici->setText(str(114));
    FrameTipus->setTitle(str(123));
    OpBotiga->setText(str(115));
    Option1->setText(str(6631));
    FrameIVAr->setTitle(str(121));
    FrameIVAs->setTitle(str(122));
    Label3->setText(str(117));
    Label2->setText(str(118));
    Label1->setText(str(119));
    // From top to bottom the labels are 0, 3, 2, 1, so the first three rows take texts 117, 118
    // and 119 as in the sales frame, and text 120 goes to the fourth row, which only purchases
    // have.
    Label8[0]->setText(str(117));
    Label8[3]->setText(str(118));
    Label8[2]->setText(str(119));
    Label8[1]->setText(str(120));
    lblsit->setText(str(6619));
    frm_infoexercicis->setTitle(str(6620).toUpper());
    lbl_titol_nou->setText(str(6621));
    lbl_infoexercicis->setText(str(6618));
}

// A key that matches no branch does nothing. The whole choice runs inside ignoringErrors, so a
// command that throws is logged and the window stays as that command left it.
void FormMenu::Toolbar3_ButtonClick(const QString &key)
{
    ignoringErrors([&] {
        if (key == QLatin1String("Nuevo"))
            Nou_Exercici();
        else if (key == QLatin1String("Abrir"))
            Obre_Exercici();
        else if (key == QLatin1String("Eliminar"))
            Elimina_Exercici();
        else if (key == QLatin1String("Ayuda"))
            Obre_Ajuda(QStringLiteral("Ejercicios"), vbMaximizedFocus);
        else if (key == QLatin1String("Cancela"))
            backToCompanySelection();
    });
}

void FormMenu::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Guardar"))
        ignoringErrors([this] { Alta_Exercici(); });
    // The panel closes after either key, whatever became of the new year.
    setBusyPointer(true);
    // Values typed for a refused year are not kept for another try: the next Nou_Exercici writes
    // the default rates and the current year over them.
    FrameAlta->hide();
    setBusyPointer(false);
}

void FormMenu::backToCompanySelection()
{
    // From here on the function uses only the program-wide state and the window registry, no
    // member of this window, because the window has been unloaded. The company's folder is still
    // known since it lives in app().
    unloadForm();
    // The company is closed: no file of it stays open.
    closeCompanyFiles(app().company.companyDir());
    if (Form *seleccio = registeredWindow(QStringLiteral("FormSeleccio")))
        seleccio->showModal();
}

// Rebuilds the list from the company's folder. Clearing it drops the selection, so a caller that
// needs the selected year must read it first, as Elimina_Exercici does. Notices come after the
// list is filled, so the user reads them with the new list in view.
void FormMenu::fillYears()
{
    ListExercicis->clear();
    const ShownYears shown = shownYears(app().company.companyDir());
    for (const YearEntry &e : shown.entries)
        ListExercicis->addItem(e.year);
    for (const QString &told : shown.told())
        MsgBox(told, vbInformation);
}

void FormMenu::stepYear(int by)
{
    // A text that is no whole number has no year next to it: it stays as typed.
    bool ok = false;
    // Surrounding blanks are ignored: " 2024 " stepped by 1 becomes 2025, while "20x" or an empty
    // box stays unchanged. No range is checked here; Alta_Exercici tests the text with isYearText
    // before anything is created.
    const int year = txtExercici->text().trimmed().toInt(&ok);
    if (ok)
        txtExercici->setText(QString::number(year + by));
}

// Prepares the panel for a new year with default rates and the computer's current year. Nothing is
// written to disk until Guardar leads to Alta_Exercici.
void FormMenu::Nou_Exercici()
{
    setBusyPointer(true);
    IVA_Defecte();
    FrameAlta->show();
    FrameAlta->raise();
    txtExercici->setText(QString::number(QDate::currentDate().year()));
    setBusyPointer(false);
}

// The defaults are those of a freshly constructed NewYear, so they are kept in one place and not
// repeated here. The array positions must agree with panelYear, which reads the same boxes back.
void FormMenu::IVA_Defecte()
{
    const NewYear defaults;
    txtIVA1->setText(defaults.ivaVendes[0]);
    txtIVA2->setText(defaults.ivaVendes[1]);
    txtIVA3->setText(defaults.ivaVendes[2]);
    txtRE1->setText(defaults.recarrec[0]);
    txtRE2->setText(defaults.recarrec[1]);
    txtRE3->setText(defaults.recarrec[2]);
    txtIVAs1->setText(defaults.ivaCompres[0]);
    txtIVAs2->setText(defaults.ivaCompres[1]);
    txtIVAs3->setText(defaults.ivaCompres[2]);
    txtIVAs4->setText(defaults.ivaCompres[3]);
    cmbMoneda->setListIndex(0);
}

// Takes the texts just as typed, with no check or conversion; Alta_Exercici must test the rates
// and the year before passing the result on.
NewYear FormMenu::panelYear() const
{
    NewYear y;
    y.year = txtExercici->text();
    y.currency = cmbMoneda->currentText();
    y.shop = OpBotiga->isChecked();
    y.ivaVendes = {txtIVA1->text(), txtIVA2->text(), txtIVA3->text()};
    y.recarrec = {txtRE1->text(), txtRE2->text(), txtRE3->text()};
    y.ivaCompres = {txtIVAs1->text(), txtIVAs2->text(), txtIVAs3->text(), txtIVAs4->text()};
    return y;
}

// Checks go from cheap to final: rates, form of the year, the list on screen, then the user's
// consent. Only after that does createFiscalYear run, and it can still refuse, as the company's
// folder may have changed since the list was filled. What is told then depends on whether the year
// was refused, failed or was made with something lacking.
void FormMenu::Alta_Exercici()
{
    const NewYear year = panelYear();
    if (firstRefusedRate(year)) {
        MsgBox(str(6997), vbCritical);
        setBusyPointer(false);
        return;
    }
    // The year names the year's folder and files.
    if (!isYearText(year.year)) {
        MsgBox(str(7601), vbCritical);
        setBusyPointer(false);
        return;
    }
    setBusyPointer(true);
    QStringList entries;
    for (int i = 0; i < ListExercicis->count(); ++i)
        entries << ListExercicis->lineText(i);
    // listedEntry gives the position of the year in the list, or a negative number when it is not
    // there. Position 0 is a valid find, hence the comparison with zero. The existing entry is
    // selected so the user sees which one is meant.
    if (const int listed = listedEntry(entries, year.year); listed >= 0) {
        ListExercicis->setListIndex(listed);
        forms::beep();
        setBusyPointer(false);
        MsgBox(str(128), vbCritical);
        return;
    }
    setBusyPointer(false);
    if (MsgBox(str(129) + str(37), vbYesNo + vbQuestion) != vbYes)
        return;

    setBusyPointer(true);
    const CreatedYear created = createFiscalYear(app().company.companyDir(), year, programTemplates());
    // The list as the company's list now stands, also after a refusal: the
    // year another program made shows.
    fillYears();
    // Puts the default rates back whatever the outcome; year is a copy taken before, so the
    // messages below still speak of the year as it was typed.
    IVA_Defecte();
    setBusyPointer(false);
    if (created.refused == CreatedYear::Refused::PreviousMissing) {
        MsgBox(str(PreviousYearMissing).arg(year.year, created.previous, text::pathText(created.lookedAt)), vbCritical);
    } else if (created.refused == CreatedYear::Refused::PreviousCutShort) {
        MsgBox(str(PreviousYearCutShort).arg(year.year, created.previous), vbCritical);
    } else if (created.refused == CreatedYear::Refused::MarkNotOurs) {
        MsgBox(str(YearMarkNotOurs)
                   .arg(text::pathText(created.mark.filename()), year.year, text::pathText(app().company.companyDir())),
            vbCritical);
    } else if (created.refused == CreatedYear::Refused::FolderExists) {
        // A folder of the year's name that is no year of the list: where it is, and how to go on.
        forms::beep();
        MsgBox(str(128) + str(YearFolderExists).arg(year.year, text::pathText(created.lookedAt)), vbCritical);
    } else if (created.refused != CreatedYear::Refused::No) {
        // Takes in what the branches above leave over: Listed has its own text and anything else
        // is told as YearOpenWhileCreated. A value added to Refused needs a branch of its own, or
        // it would get that text.
        const int why = created.refused == CreatedYear::Refused::Listed ? YearAlreadyListed : YearOpenWhileCreated;
        forms::beep();
        MsgBox(str(128) + str(why).arg(year.year), vbCritical);
    } else if (!created.creation.empty()) {
        // Failures in creation mean the year was not made. Those in completion, told further down,
        // belong to a year that exists but lacks something.
        MsgBox(str(7603) + QLatin1Char('\n') + failuresText(created.creation), vbCritical);
    } else {
        // A year made whole is told so; what its balances leave to be
        // carried by hand is a notice, apart from what it lacks.
        QStringList words;
        words << created.carriedLate;
        if (!created.completion.empty())
            words << str(7604) + QLatin1Char('\n') + failuresText(created.completion);
        if (!created.notice.empty())
            words << str(CreatedLeavingRowsOut).arg(year.year) + QStringLiteral("\n- ")
                    + created.notice.join(QStringLiteral("\n- "));
        // Made only to ask whether this currency counts in whole units, which unfollowedNotice
        // needs for its amounts; it is not the open year of the program.
        OpenYear made;
        made.Moneda = year.currency;
        if (const QString leftOut
            = unfollowedNotice(created.unfollowed, UnfollowedAt::NewYear, year.year, made.wholeUnits());
            !leftOut.isEmpty())
            words << leftOut;
        // The parts are joined by a blank line into one box. Only failures in completion make it a
        // warning: a notice about balances alone is shown as information. With no parts, no box
        // appears.
        if (!words.empty())
            MsgBox(words.join(QStringLiteral("\n\n")), created.completion.empty() ? vbInformation : vbExclamation);
    }
    // Reached after any creation attempt, refused ones included, but not by the early returns
    // above.
    ListExercicis->setFocus();
}

// Opens the selected year in three stages: openFiscalYear, with one repair if the settings file is
// at fault; the change from this window to the main one; then the notices gathered on the way, in
// separate boxes. An outcome other than Opened returns before the second stage, so this window
// stays for another choice.
void FormMenu::Obre_Exercici()
{
    // A double click that reaches this window while its opening runs, or
    // after the opening closed it, opens nothing again.
    if (m_opening || !isLoaded())
        return;
    // Holds m_opening for the rest of the function, so the early returns below need not clear it
    // themselves.
    const RunningGuard running(this, m_opening);
    setBusyPointer(true);
    const int selected = ListExercicis->listIndex();
    if (selected < 0) {
        forms::beep();
        setBusyPointer(false);
        return;
    }
    takeOpeningFailures(); // what an earlier load of the main window left is not this opening's
    const QString year = yearOfEntry(ListExercicis->lineText(selected));
    OpenedYear opened = openFiscalYear(year);
    // The repair is tried once. If the second attempt gives NoSettings again, it falls through to
    // the general refusal below and is told with text 7602, so there is no endless round of
    // questions.
    if (opened.outcome == YearOpening::NoSettings) {
        if (!restoreSettings(year)) {
            setBusyPointer(false);
            return;
        }
        opened = openFiscalYear(year);
    }
    if (opened.outcome == YearOpening::BeingDeleted || opened.outcome == YearOpening::Gone
        || opened.outcome == YearOpening::Incomplete || opened.outcome == YearOpening::CreationCutShort
        || opened.outcome == YearOpening::FolderMissing) {
        setBusyPointer(false);
        if (opened.outcome == YearOpening::FolderMissing) {
            MsgBox(str(YearFolderMissing).arg(year, text::pathText(opened.missingAt)), vbCritical);
            return;
        }
        // A chain with BeingDeleted as its last case. It is right only because the condition above
        // lets in just these outcomes and FolderMissing has already returned; an outcome added
        // there needs its own link here.
        const int why = opened.outcome == YearOpening::Gone   ? YearGone
            : opened.outcome == YearOpening::Incomplete       ? YearIncomplete
            : opened.outcome == YearOpening::CreationCutShort ? YearCreationCutShort
                                                              : YearBeingDeleted;
        MsgBox(str(why).arg(year), vbCritical);
        // The list as the company's list now stands.
        if (opened.outcome == YearOpening::Gone && text::pathExists(app().company.companyDir() / "exercici.LST"))
            fillYears();
        return;
    }
    // What remains is a text that is no year, told with 7601, or settings that cannot be used,
    // told with 7602.
    if (opened.outcome != YearOpening::Opened) {
        setBusyPointer(false);
        MsgBox(str(opened.outcome == YearOpening::NotAYear ? 7601 : 7602), vbCritical);
        return;
    }
    // A backup that could not be made is told; the year opens all the same.
    noteOpeningFailures(opened.backup);
    // Noted now and shown later: takeOpeningFailures collects these after the main window is up,
    // together with what its load adds.
    noteOpeningFailures(opened.upgrade);

    // The locks of this year, read afresh, whatever window an earlier year left.
    if (blockmes *old = loadedForm<blockmes>())
        old->unloadForm();
    form<blockmes>();

    // Looked up, and the status bar filled, before this window is unloaded, so the main window
    // already shows the right year when it appears.
    Form *mdi = registeredWindow(QStringLiteral("FormMDI"));
    StatusPanels &bar = statusPanels();
    bar.setText(StatusPanels::Hint, QString());
    bar.setText(StatusPanels::Status, QString());
    bar.setText(StatusPanels::FiscalYear, app().year.Exercici);
    unloadForm();
    setBusyPointer(false);
    if (!mdi)
        return;
    // Must come before takeOpeningFailures below, since loading the main window can add failures
    // of its own; taken earlier, those would be left over for the next opening.
    mdi->showForm();
    if (quickViewWanted())
        if (Form *quickView = registeredWindow(QStringLiteral("FormVistaRapida"))) {
            quickView->showForm();
            quickView->frameWidget()->showMaximized();
        }
    // The year is open and usable as far as it goes; what it lacks is told once, here.
    if (const store::Failures failures = takeOpeningFailures(); !failures.empty())
        MsgBox(str(7606) + QLatin1Char('\n') + failuresText(failures), vbExclamation);
    // So are the years the list had lost, listed again.
    if (const QString listed = yearsListedAgainText(opened.listedAgain); !listed.isEmpty())
        MsgBox(listed, vbInformation);
    // So are the other years away, and what waits for them.
    if (!opened.away.empty())
        MsgBox(awayAtOpeningText(opened.away), vbExclamation);
    // And what the openings carried from the years before told, or why they may lag.
    if (!opened.carried.isEmpty())
        MsgBox(opened.carried.join(QStringLiteral("\n\n")), vbInformation);
    if (!opened.carryLags.isEmpty())
        MsgBox(opened.carryLags, vbExclamation);
    // And a year folder put in place by hand, with what the company holds of it.
    if (const QString putBack = putBackText(opened.putBack); !putBack.isEmpty()) {
        // The box comes before putBackSeen: if the program ends while the box is open, the notice
        // is not yet marked as seen and is told again next time.
        MsgBox(putBack, vbExclamation);
        // Seen: no later opening tells it again.
        if (const store::Failures failures = putBackSeen(yearContext(), opened.putBack); !failures.empty())
            MsgBox(str(7606) + QLatin1Char('\n') + failuresText(failures), vbExclamation);
    }
    // And a year an import brought whose currency nothing tells: the user
    // says, as the import asks it, and every step reads its rows in it.
    for (const QString &unknown : opened.currenciesUnknown) {
        // Chooses the button that Enter presses: Yes when the year looks like one in pesetas,
        // otherwise No. The user still decides.
        const int likely = likelyPesetas(unknown) ? vbDefaultButton1 : vbDefaultButton2;
        const bool pesetas
            = MsgBox(currencyUnknownText(unknown) + QStringLiteral("\n\n") + carriedCurrencyQuestion(unknown),
                  vbYesNo + vbQuestion + likely)
            == vbYes;
        // Caught inside the loop, so a failure for one year is shown and the question for the next
        // is still asked. Left to ignoringErrors, it would end the loop and reach only the log.
        try {
            if (const QString told
                = currencyAnsweredText(unknown, answerCarriedCurrency(yearContext(), unknown, pesetas));
                !told.isEmpty())
                MsgBox(told, vbInformation);
        } catch (const std::exception &e) {
            MsgBox(str(7606) + QLatin1Char('\n')
                    + failuresText({{QStringLiteral("answerCarriedCurrency"), QString::fromUtf8(e.what()),
                        std::current_exception()}}),
                vbExclamation);
        }
    }
}

// Nothing could write a year's settings file again once it was lost or cut
// short: the user may have it written with the default rates, and correct
// them in the company data window once the year is open.
bool FormMenu::restoreSettings(const QString &year)
{
    // Returns true only when the file was written, and then with the busy pointer on again because
    // the caller goes straight on to open the year. A No or a failed write gives false with the
    // normal pointer.
    const std::filesystem::path companyDir = app().company.companyDir();
    // The settings file lies in the company's folder under the year's name: for 2024 it is
    // 2024.DAT. The resolved path is used only to show the user which file is meant;
    // restoreYearSettings works from the folder and the year.
    const std::filesystem::path file = text::resolvePath(companyDir / (year + QStringLiteral(".DAT")).toStdString());
    setBusyPointer(false);
    if (MsgBox(str(7602) + QStringLiteral("\n\n") + text::pathText(file) + QStringLiteral("\n\n") + str(7607),
            vbYesNo + vbQuestion)
        != vbYes)
        return false;
    try {
        restoreYearSettings(companyDir, year);
    } catch (const std::exception &e) {
        MsgBox(str(6406) + QLatin1Char('\n') + errorText(e), vbCritical);
        return false;
    }
    setBusyPointer(true);
    return true;
}

// Reads the selection, finds out whether a deletion is possible at all, asks, deletes, and tells
// the outcome. With nothing selected it returns without a message. The year is copied out first
// because fillYears later clears the list.
void FormMenu::Elimina_Exercici()
{
    const int selected = ListExercicis->listIndex();
    if (selected < 0)
        return;
    const QString year = yearOfEntry(ListExercicis->lineText(selected));
    const std::filesystem::path companyDir = app().company.companyDir();
    const std::optional<std::filesystem::path> yearDir = yearFolder(companyDir, year);
    if (!yearDir) {
        MsgBox(str(7601), vbCritical);
        return;
    }
    // Told before the questions: a year open in another program is not
    // deleted, nor one whose treasury settled other years' invoices or theirs
    // its own, nor one while another year is away. A year away is asked about
    // alone: whether to let it go.
    if (const std::optional<YearDeletion> refused = deletionRefusal(companyDir, year)) {
        if (refused->outcome == YearDeletion::Outcome::FolderMissing)
            letGo(year);
        else
            tellDeletion(year, *refused);
        return;
    }
    // The first question is asked only when the folder holds data, so a year with data needs two
    // confirmations and an empty one needs a single one. Any answer but Yes ends the command with
    // nothing changed.
    if (yearHoldsData(*yearDir) && MsgBox(str(126) + str(26) + str(25), vbYesNo + vbQuestion) != vbYes)
        return;
    if (MsgBox(str(127) + str(25), vbYesNo + vbQuestion) != vbYes)
        return;
    setBusyPointer(true);
    // The outcome is judged afresh: the state seen by deletionRefusal may have changed while the
    // questions stood open.
    const YearDeletion deletion = deleteFiscalYear(companyDir, year);
    // The list is read again whatever the outcome, since even a deletion that was not completed
    // may have changed it, but only while the list file exists.
    if (text::pathExists(companyDir / "exercici.LST"))
        fillYears();
    setBusyPointer(false);
    // Gone away since the questions: asked about as such.
    if (deletion.outcome == YearDeletion::Outcome::FolderMissing)
        letGo(year);
    else
        tellDeletion(year, deletion);
}

// Handles a year whose folder is missing: describes what letting it go means, asks, and does it.
// Both the check before the questions and the result of the deletion can lead here.
void FormMenu::letGo(const QString &year)
{
    const std::filesystem::path companyDir = app().company.companyDir();
    const std::optional<YearLetGo> letting = yearLetGo(companyDir, year);
    if (!letting) {
        // No longer away as it was when looked at: what it is now is told.
        const std::optional<YearDeletion> now = deletionRefusal(companyDir, year);
        // deletionRefusal may find nothing against the year any more; then it is told as back in
        // place, and the user can start the deletion again.
        tellDeletion(year, now ? *now : YearDeletion {YearDeletion::Outcome::BackInPlace});
        return;
    }
    // No is the preset button, so pressing Enter without reading keeps the year.
    if (MsgBox(letGoQuestion(*letting), vbYesNo + vbQuestion + vbDefaultButton2) != vbYes)
        return;
    setBusyPointer(true);
    const YearDeletion done = letYearGo(companyDir, year);
    if (text::pathExists(companyDir / "exercici.LST"))
        fillYears();
    setBusyPointer(false);
    tellDeletion(year, done);
}

// The one place where an outcome of deleting or letting go becomes a message. It changes nothing
// on disk; at most it refreshes the list, when the year turns out to be gone.
void FormMenu::tellDeletion(const QString &year, const YearDeletion &deletion)
{
    QStringList lines;
    for (const std::exception_ptr &e : deletion.left)
        lines << errorText(e);
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out an outcome added without a message.
    switch (deletion.outcome) {
    case YearDeletion::Outcome::Deleted:
        // The empty string gives a blank line before the closing note: two leftovers and this note
        // make four lines under the heading. A deletion with neither leftovers nor note is not
        // announced; the year just disappears from the list.
        if (deletion.finishedLater)
            lines << QString() << str(LetGoFinishedLater).arg(year);
        if (!lines.isEmpty())
            MsgBox(str(YearDeletedWithLeftovers).arg(year) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
                vbExclamation);
        break;
    case YearDeletion::Outcome::NotAYear:
        MsgBox(str(7601), vbCritical);
        break;
    case YearDeletion::Outcome::OpenElsewhere:
        MsgBox(str(YearOpenElsewhere).arg(year), vbCritical);
        break;
    case YearDeletion::Outcome::NotHeld:
        MsgBox(str(YearFilesNotHeld).arg(year) + QStringLiteral("\n\n") + errorText(deletion.error), vbCritical);
        break;
    // The braces are needed: C++ does not allow a jump to a later case past the initialisation of
    // names.
    case YearDeletion::Outcome::HoldsFolders: {
        QStringList names;
        for (const std::filesystem::path &folder : deletion.folders)
            names << text::pathText(folder.filename());
        MsgBox(str(YearHoldsFolders).arg(year, names.join(QStringLiteral(", "))), vbCritical);
        break;
    }
    case YearDeletion::Outcome::SettlesOtherYears:
        tellSettled(year, deletion.settled);
        break;
    case YearDeletion::Outcome::SettledByOtherYears:
        tellSettledElsewhere(year, deletion.settled);
        break;
    case YearDeletion::Outcome::FolderMissing:
        MsgBox(str(YearFolderMissingKept).arg(year, text::pathText(deletion.missingAt)), vbCritical);
        break;
    case YearDeletion::Outcome::OthersMissing: {
        // Copied into a QStringList to be joined. The names and the places looked at are gathered
        // in the same order, so the first place belongs to the first year.
        const QStringList away(deletion.away.begin(), deletion.away.end());
        QStringList lookedAt;
        for (const QString &other : deletion.away)
            lookedAt << text::pathText(lookedAtFor(app().company.companyDir(), other));
        MsgBox(str(OtherYearsMissing).arg(year, away.join(QStringLiteral(", ")), lookedAt.join(QStringLiteral(", "))),
            vbCritical);
        break;
    }
    case YearDeletion::Outcome::Gone:
        // Another program deleted it: the list shows the years as they are now.
        MsgBox(str(YearGone).arg(year), vbInformation);
        // Needed for the refusal before the questions, which gets here without the list having
        // been read again.
        if (text::pathExists(app().company.companyDir() / "exercici.LST"))
            fillYears();
        break;
    case YearDeletion::Outcome::BackInPlace:
        MsgBox(str(YearBackInPlace).arg(year, text::pathText(lookedAtFor(app().company.companyDir(), year))),
            vbInformation);
        break;
    case YearDeletion::Outcome::MarkNotOurs:
        MsgBox(str(YearMarkNotOurs)
                   .arg(text::pathText(deletion.mark.filename()), year, text::pathText(app().company.companyDir())),
            vbCritical);
        break;
    case YearDeletion::Outcome::Incomplete:
        MsgBox(str(YearNotWhollyDeleted).arg(year) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), vbCritical);
        break;
    }
}

// For a year that settled invoices of other years: a heading, then one line per invoice.
// tellSettledElsewhere is its counterpart for the opposite direction.
void FormMenu::tellSettled(const QString &year, const std::vector<SettledInvoice> &settled)
{
    QStringList lines {str(YearSettlesOtherYears).arg(year)};
    for (const SettledInvoice &invoice : settled)
        lines << settledInvoiceText(invoice);
    MsgBox(lines.join(QLatin1Char('\n')), vbCritical);
}

// For a year whose own invoices were settled from other years. The layout is that of tellSettled,
// but the heading and the line text differ, so the two must not be swapped.
void FormMenu::tellSettledElsewhere(const QString &year, const std::vector<SettledInvoice> &settled)
{
    QStringList lines {str(YearSettledByOtherYears).arg(year)};
    for (const SettledInvoice &invoice : settled)
        lines << settledElsewhereText(invoice);
    MsgBox(lines.join(QLatin1Char('\n')), vbCritical);
}

} // namespace shell
