/*
 * Shows the open company's data and the open year's VAT and surcharge rates, and saves them in two
 * separate steps. The constructor builds the controls, and onLoad sets their texts and fills them
 * from app(). The toolbar saves the company's data and the treasury switch, while the button in
 * the rates frame saves only the rates. Both ask first, and a refused or failed save leaves the
 * window open with what was typed. Saving the rates also closes the other windows and goes back to
 * company selection.
 */
#include "shell/companies/FormEditaEmpresa.h"

#include "platform/forms/building.h"
#include "shell/common/error_text.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/rate_box.h"
#include "shell/settings/module_settings_company.h"

#include "platform/forms/busy.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/trap.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

using namespace forms;
using strings::str;

namespace shell {

namespace {

// The captions of this window are a little shorter than a box.
constexpr int CaptionHeight = 300;

// A box the caption before it names.
QLineEdit *field(QWidget *parent, const char *name, int left, int top, int width, QLabel *caption)
{
    // The caption must exist before its box, because the buddy link is made here; it lets a
    // mnemonic in the caption move the focus to the box.
    QLineEdit *e = edit(parent, name, left, top, width);
    caption->setBuddy(e);
    return e;
}

QLineEdit *rateBox(QWidget *parent, const char *name, int left, int top)
{
    QLineEdit *e = edit(parent, name, left, top, 800);
    // Five characters are enough for a rate with two decimals, such as "10,25".
    forms::limitTyping(e, 5);
    e->setAlignment(Qt::AlignCenter);
    e->setText(QStringLiteral("0"));
    return e;
}

// The main window's top menu of that name shown or hidden, when the main window is up.
void showMainMenu(const QString &name, bool visible)
{
    // The main window is looked for by object name among the loaded forms, so nothing happens
    // while it is not loaded.
    for (Form *f : loadedForms()) {
        if (f->objectName() != QLatin1String("FormMDI"))
            continue;
        // A menu's entry in the menu bar is its menuAction, and hiding the QMenu itself would
        // leave that entry in place. A name that belongs to no menu is tried as a plain action.
        if (auto *menu = f->findChild<QMenu *>(name))
            menu->menuAction()->setVisible(visible);
        else if (auto *item = f->findChild<QAction *>(name))
            item->setVisible(visible);
    }
}

} // namespace

FormEditaEmpresa::FormEditaEmpresa()
    : Form(WindowKind::TopLevel)
{
    setObjectName(QStringLiteral("FormEditaEmpresa"));
    resizeTwips(this, 7800, 8280);

    Toolbar3 = toolbar(this, "Toolbar3", Qt::ToolButtonTextUnderIcon);
    setTwipsGeometry(Toolbar3, 0, 0, 7800, 780);
    addToolButton(Toolbar3, "Guardar", QStyle::SP_DialogSaveButton);
    Toolbar3->addSeparator();
    addToolButton(Toolbar3, "Deshacer", QStyle::SP_DialogCloseButton);
    keepOutOfTabOrder(Toolbar3);
    // The handler receives the action's data as text and compares it with the same keys, "Guardar"
    // and "Deshacer", that button() uses as object names.
    connect(Toolbar3, &QToolBar::actionTriggered, this,
        trapped(this, [this](QAction *a) { Toolbar3_ButtonClick(a->data().toString()); }));

    lbl_nova_empresa = label(this, "lbl_nova_empresa", 240, 900, 6000, 360);
    setTitleFont(lbl_nova_empresa, lbl_nova_empresa->font().pointSize() + 4);
    lblinfo1 = label(this, "lblinfo1", 240, 1260, 6000, CaptionHeight);
    Image2 = label(this, "Image2", 6840, 900, 600, 600);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));

    // Created in typing order: the company's data, the switch, then the rates row by row.
    PanelDades = frame(this, "PanelDades", 120, 1620, 7560, 6540);
    Label1 = label(PanelDades, "Label1", 120, 300, 1320, CaptionHeight);
    txtnom = field(PanelDades, "txtnom", 1560, 300, 5760, Label1);
    Label2 = label(PanelDades, "Label2", 120, 700, 1320, CaptionHeight);
    txtDomicili = field(PanelDades, "txtDomicili", 1560, 700, 5760, Label2);
    Label3 = label(PanelDades, "Label3", 120, 1100, 1320, CaptionHeight);
    txtpoblacio = field(PanelDades, "txtpoblacio", 1560, 1100, 5760, Label3);
    Label10 = label(PanelDades, "Label10", 120, 1500, 1320, CaptionHeight);
    txtCP = field(PanelDades, "txtCP", 1560, 1500, 1000, Label10);
    forms::limitTyping(txtCP, 5);
    Label4 = label(PanelDades, "Label4", 3000, 1500, 600, CaptionHeight);
    txtNIF = field(PanelDades, "txtNIF", 3720, 1500, 2400, Label4);
    chk_tesoreria = placed<QCheckBox>(PanelDades, "chk_tesoreria", 1560, 1900, 5760, kFieldHeight);

    FrameIVA = frame(PanelDades, "FrameIVA", 120, 2340, 7320, 4080);
    FrameIVAr = frame(FrameIVA, "FrameIVAr", 120, 300, 3600, 2900);
    lblinfIVA = label(FrameIVAr, "lblinfIVA", 1560, 300, 800, CaptionHeight);
    lblinfIVA->setAlignment(Qt::AlignCenter);
    lblinfRE = label(FrameIVAr, "lblinfRE", 2520, 300, 800, CaptionHeight);
    lblinfRE->setAlignment(Qt::AlignCenter);
    // Rows A, B, C are labelR(3), (2), (1).
    labelR[3] = indexed(label(FrameIVAr, "labelR", 120, 700, 1400, CaptionHeight), 3);
    // Label indexes fall while box numbers rise, and the two add up to 4: row A is labelR[3] with
    // txtIVA1 and txtRE1, row C is labelR[1] with txtIVA3 and txtRE3.
    txtIVA1 = rateBox(FrameIVAr, "txtIVA1", 1560, 700);
    txtRE1 = rateBox(FrameIVAr, "txtRE1", 2520, 700);
    labelR[2] = indexed(label(FrameIVAr, "labelR", 120, 1100, 1400, CaptionHeight), 2);
    txtIVA2 = rateBox(FrameIVAr, "txtIVA2", 1560, 1100);
    txtRE2 = rateBox(FrameIVAr, "txtRE2", 2520, 1100);
    labelR[1] = indexed(label(FrameIVAr, "labelR", 120, 1500, 1400, CaptionHeight), 1);
    txtIVA3 = rateBox(FrameIVAr, "txtIVA3", 1560, 1500);
    txtRE3 = rateBox(FrameIVAr, "txtRE3", 2520, 1500);

    FrameIVAs = frame(FrameIVA, "FrameIVAs", 3840, 300, 3360, 2900);
    Label8 = label(FrameIVAs, "Label8", 1800, 300, 800, CaptionHeight);
    Label8->setAlignment(Qt::AlignCenter);
    // Rows A, B, C, D are labelS(4) to labelS(1).
    labelS[4] = indexed(label(FrameIVAs, "labelS", 120, 700, 1560, CaptionHeight), 4);
    // With four rows, label index and box number add up to 5: labelS[4] stands beside txtIVAs1 and
    // labelS[1] beside txtIVAs4.
    txtIVAs1 = rateBox(FrameIVAs, "txtIVAs1", 1800, 700);
    labelS[3] = indexed(label(FrameIVAs, "labelS", 120, 1100, 1560, CaptionHeight), 3);
    txtIVAs2 = rateBox(FrameIVAs, "txtIVAs2", 1800, 1100);
    labelS[2] = indexed(label(FrameIVAs, "labelS", 120, 1500, 1560, CaptionHeight), 2);
    txtIVAs3 = rateBox(FrameIVAs, "txtIVAs3", 1800, 1500);
    labelS[1] = indexed(label(FrameIVAs, "labelS", 120, 1900, 1560, CaptionHeight), 1);
    txtIVAs4 = rateBox(FrameIVAs, "txtIVAs4", 1800, 1900);

    btnGuardaIVA = placed<QPushButton>(FrameIVA, "btnGuardaIVA", 2160, 3360, 3000, 480);
    events(btnGuardaIVA).click = [this] { btnGuardaIVA_Click(); };

    // This has to wait until all ten boxes exist, because rateBoxes() copies the member pointers
    // as they are at the time of the call.
    for (QLineEdit *box : rateBoxes())
        wireRateBox(*this, box);

    // The help key is handled once for the whole window instead of in each box; keys other than F1
    // are left alone by the handler.
    setKeyPreview(true);
    events(this).keyUp = [](int &KeyCode, int) {
        if (KeyCode == vbKeyF1)
            Obre_Ajuda(QStringLiteral("editaEmpresa"), vbMaximizedFocus);
    };
}

// The order is a rule that two other places count on: output rates at 0 to 2, surcharges at 3 to
// 5, input rates at 6 to 9. onLoad pairs its rates with the boxes by index, and btnGuardaIVA_Click
// uses the refused rate's index to find the box to focus, so a change here must be made there too.
std::array<QLineEdit *, 10> FormEditaEmpresa::rateBoxes() const
{
    return {txtIVA1, txtIVA2, txtIVA3, txtRE1, txtRE2, txtRE3, txtIVAs1, txtIVAs2, txtIVAs3, txtIVAs4};
}

// Gives nullptr for an unknown key, and Posa_Textos uses the result unchecked, so the keys there
// must match those given to addToolButton.
QAction *FormEditaEmpresa::button(const QString &key) const
{
    return Toolbar3->findChild<QAction *>(key);
}

void FormEditaEmpresa::Posa_Textos()
{
    setWindowTitle(str(6404));
    Label1->setText(str(13));
    Label2->setText(str(14));
    Label3->setText(str(15));
    Label4->setText(QStringLiteral("NIF"));
    Label10->setText(QStringLiteral("C.Postal"));
    lbl_nova_empresa->setText(str(6404));
    button(QStringLiteral("Guardar"))->setText(str(17));
    button(QStringLiteral("Deshacer"))->setText(str(308));
    lblinfo1->setText(str(6697));
    chk_tesoreria->setText(str(6977));
    FrameIVAr->setTitle(str(121));
    FrameIVAs->setTitle(str(122));
    // Strings 117 to 119 name rows A to C in both frames; 120 names row D, which only the input
    // rates have. The falling indexes follow the way the constructor placed the labels.
    labelR[3]->setText(str(117));
    labelR[2]->setText(str(118));
    labelR[1]->setText(str(119));
    labelS[4]->setText(str(117));
    labelS[3]->setText(str(118));
    labelS[2]->setText(str(119));
    labelS[1]->setText(str(120));
    lblinfIVA->setText(QStringLiteral("IVA"));
    Label8->setText(QStringLiteral("IVA"));
    lblinfRE->setText(QStringLiteral("R.E."));
    FrameIVA->setTitle(str(6991));
    btnGuardaIVA->setText(str(6992));
}

void FormEditaEmpresa::onLoad()
{
    Posa_Textos();
    const OpenCompany &company = app().company;
    txtnom->setText(company.NomEmpresa);
    txtDomicili->setText(company.DomiciliEmpresa);
    txtpoblacio->setText(company.PoblacioEmpresa);
    txtCP->setText(company.CPEmpresa);
    txtNIF->setText(company.NIFEmpresa);
    chk_tesoreria->setChecked(company.TresoreriaActiva);
    const OpenYear &year = app().year;
    if (!year.isShop()) {
        // Listed in the order of rateBoxes(): rates[3] is the first surcharge and goes to txtRE1,
        // rates[6] the first input rate and goes to txtIVAs1. Swapping entries in one list alone
        // would show a rate in the wrong box, and a later save would store it there.
        const std::array<Rate, 10> rates
            = {year.IVAVendes[0], year.IVAVendes[1], year.IVAVendes[2], year.RecarrecEquiv[0], year.RecarrecEquiv[1],
                year.RecarrecEquiv[2], year.IVACompres[0], year.IVACompres[1], year.IVACompres[2], year.IVACompres[3]};
        const std::array<QLineEdit *, 10> boxes = rateBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(rateText(rates[i]));
    } else {
        // A shop year's rates are not changed here.
        FrameIVA->hide();
        resizeTwips(this, twipsWidth(this), ShopHeight);
        // The panel starts at 1620, so this height ends it 120 twips above the window's lower
        // edge, the same margin as in the full layout (8280 - 1620 - 6540 = 120).
        setTwipsGeometry(PanelDades, 120, 1620, 7560, ShopHeight - 1740);
    }
}

void FormEditaEmpresa::Toolbar3_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Guardar"))
        Graba_Empresa();
    else if (key == QLatin1String("Deshacer"))
        unloadForm();
}

// Checks the name, asks for confirmation with the data spelled out, saves, and closes the window
// only after a save. Every earlier return keeps the window and its typed text for another try.
void FormEditaEmpresa::Graba_Empresa()
{
    // Filled by position, so the boxes must stay in the order of CompanyRecord's members; the
    // question below shows the postal code before the town, but that order is only for reading.
    const CompanyRecord typed {txtnom->text(), txtDomicili->text(), txtpoblacio->text(), txtCP->text(), txtNIF->text()};
    // Refused as the new-company panel refuses it.
    if (typed.NomEmpresa.isEmpty()) {
        forms::beep();
        MsgBox(str(35), vbCritical);
        txtnom->setFocus();
        return;
    }
    const QString question = str(36) + QStringLiteral("\n\n") + typed.NomEmpresa + QLatin1Char('\n')
        + typed.DomiciliEmpresa + QLatin1Char('\n') + typed.CPEmpresa + QStringLiteral(" - ") + typed.PoblacioEmpresa
        + QLatin1Char('\n') + QStringLiteral("NIF:  ") + typed.NIFEmpresa + QStringLiteral("\n\n") + str(37);
    Resposta = MsgBox(question, vbYesNo + vbQuestion);
    setBusyPointer(false);
    if (Resposta != vbYes)
        return;

    CompanySave saved;
    try {
        // The guard lives only inside the try block, so it is gone before a failure message or any
        // later one is shown.
        BusyPointer busy;
        saved = saveCompanyData(typed, chk_tesoreria->isChecked());
    } catch (const text::ItemFileError &e) {
        // What was written before the failing file stays; the window stays for another try.
        MsgBox(str(6406) + QStringLiteral("\n") + errorText(e), vbCritical);
        return;
    }
    // A save can also report failure without an exception, and then there is no reason to add to
    // the message.
    if (!saved.saved) {
        MsgBox(str(6406), vbOKOnly);
        return;
    }
    // Only the treasury menu follows at once; the rest of the main window at its next load.
    showMainMenu(QStringLiteral("mnu_Tesoreria"), app().company.TresoreriaActiva);
    // By now the company's data is saved, so treasury failures are told but do not stop the
    // method: the closing message follows and the window is unloaded.
    if (!saved.treasury.empty())
        MsgBox(str(6406) + QStringLiteral("\n") + failuresText(saved.treasury), vbCritical);
    MsgBox(str(6405), vbInformation);
    unloadForm();
}

void FormEditaEmpresa::btnGuardaIVA_Click()
{
    // Grouped as output, surcharge and input rates, the same sequence as rateBoxes(), so that an
    // index into one can be used for the other.
    const YearRates typed {{txtIVA1->text(), txtIVA2->text(), txtIVA3->text()},
        {txtRE1->text(), txtRE2->text(), txtRE3->text()},
        {txtIVAs1->text(), txtIVAs2->text(), txtIVAs3->text(), txtIVAs4->text()}};
    // All the rates are checked before the question is asked, so nothing is written while one is
    // refused. An index of 7, for example, puts the focus in txtIVAs2.
    if (const std::optional<int> refused = firstRefusedRate(typed)) {
        MsgBox(str(6997), vbCritical);
        setBusyPointer(false);
        rateBoxes()[static_cast<std::size_t>(*refused)]->setFocus();
        return;
    }
    Resposta = MsgBox(str(6990) + str(37), vbYesNo + vbQuestion);
    setBusyPointer(false);
    if (Resposta != vbYes)
        return;
    try {
        BusyPointer busy;
        saveYearRates(typed);
    } catch (const std::exception &e) {
        MsgBox(str(6406) + QStringLiteral("\n") + errorText(e), vbCritical);
        return;
    }
    MsgBox(str(6405), vbInformation);
    // The new rates reach the entry windows when the year is opened again.
    Tanca_Formularis();
    // The order matters: the other windows go first, then this one, and the selection window comes
    // last because it is shown modally. From here on only the registry and a local pointer are
    // used, none of this window's members.
    unloadForm();
    if (Form *selection = registeredWindow(QStringLiteral("FormSeleccio")))
        selection->showModal();
}

void FormEditaEmpresa::Tanca_Formularis()
{
    // This window is passed as the one to leave out, since its own click handler is still running
    // and unloads it afterwards.
    closeOtherWindows(this);
}

} // namespace shell
