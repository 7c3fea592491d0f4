// The company data window: what it shows, its typing order, its rate boxes,
// and its two saves with their questions, files and the windows they close.
#include "year_fixture_settings.h"

#include "shell/common/help.h"
#include "shell/companies/FormEditaEmpresa.h"
#include "shell/main_window/shell_windows.h"
#include "shell/settings/FormConfiguracio.h"
#include "shell/settings/settings_files.h"

#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/forms/typing_limit.h"
#include "platform/strings/strings.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using namespace shell;
using namespace forms;
using settingstest::SettingsYear;
using strings::str;
namespace fs = std::filesystem;

namespace {

// Each test sets up app() and the files, calls open(), fills boxes by their object names, then
// triggers a save. It then checks three places that must agree: the messages shown, the files
// under companyDir and dataRoot, and the values held in app(). SettingsYear supplies the open
// company and the year 2008, so anything a test wants the window to load with must be set before
// open().
class FormEditaEmpresaTest : public SettingsYear {
protected:
    FormEditaEmpresa &open() { return form<FormEditaEmpresa>(); }
    // The ten rate boxes in the order of the year's settings file.
    static std::array<QLineEdit *, 10> rateBoxes(FormEditaEmpresa &w)
    {
        // Three sales rates, three surcharges, then four purchase rates. The rates save test ties
        // txtIVA1 to IVAVendes[0], txtRE1 to RecarrecEquiv[0] and txtIVAs4 to IVACompres[3]. This
        // is not the typing order, which pairs each txtIVA with its txtRE.
        const char *const names[] = {"txtIVA1", "txtIVA2", "txtIVA3", "txtRE1", "txtRE2", "txtRE3", "txtIVAs1",
            "txtIVAs2", "txtIVAs3", "txtIVAs4"};
        std::array<QLineEdit *, 10> boxes {};
        // The loop runs to the size of boxes, not of names, so both must stay at ten: a shorter
        // name list would be read past its end.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = test::child<QLineEdit>(&w, names[i]);
        return boxes;
    }
    static QStringList texts(const std::array<QLineEdit *, 10> &boxes)
    {
        QStringList out;
        for (QLineEdit *b : boxes)
            out << b->text();
        return out;
    }
    // Records the windows shown modally; the rates save test reads it to see which one came up
    // last.
    test::ModalScript modals;
};

TEST_F(FormEditaEmpresaTest, ShowsTheCompanyAndTheYearsRates)
{
    // Set before open() because the tick in chk_tesoreria is taken from it when the window loads.
    app().company.TresoreriaActiva = true;
    FormEditaEmpresa &w = open();
    EXPECT_EQ(test::child<QLabel>(&w, "lbl_nova_empresa")->text(), str(6404));
    EXPECT_EQ(test::child<QLabel>(&w, "Label1")->text(), str(13));
    EXPECT_EQ(test::child<QCheckBox>(&w, "chk_tesoreria")->text(), str(6977));
    EXPECT_EQ(test::child<QGroupBox>(&w, "FrameIVA")->title(), str(6991));
    EXPECT_EQ(test::child<QLabel>(&w, "labelR", 3)->text(), str(117));
    EXPECT_EQ(test::child<QLabel>(&w, "labelS", 1)->text(), str(120));
    EXPECT_EQ(w.button(QStringLiteral("Deshacer"))->text(), str(308));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtnom")->text(), QStringLiteral("Ferretería Peña"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtCP")->text(), QStringLiteral("25001"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtNIF")->text(), QStringLiteral("12345678Z"));
    EXPECT_TRUE(test::child<QCheckBox>(&w, "chk_tesoreria")->isChecked());
    // Rates are shown with a decimal comma and without padding: 0,5 and 4,5, but plain 16.
    EXPECT_EQ(texts(rateBoxes(w)), settingstest::strs({"16", "7", "4", "4", "1", "0,5", "16", "7", "4", "4,5"}));
    EXPECT_FALSE(test::child<QGroupBox>(&w, "FrameIVA")->isHidden());
}

TEST_F(FormEditaEmpresaTest, AShopYearOffersNoRates)
{
    // The year's document type decides this; the fixture's year holds FACTURES, as the saved file
    // in the rates test shows. With TICKETS the rate frame is hidden and the window takes its
    // shorter height.
    app().year.TipusDocs = QStringLiteral("TICKETS");
    FormEditaEmpresa &w = open();
    EXPECT_TRUE(test::child<QGroupBox>(&w, "FrameIVA")->isHidden());
    EXPECT_EQ(twipsHeight(&w), FormEditaEmpresa::ShopHeight);
}

TEST_F(FormEditaEmpresaTest, TypingOrder)
{
    FormEditaEmpresa &w = open();
    // Seventeen stops starting at txtnom: five text boxes, the treasury box, ten rates and the
    // rates button. Each sales rate is followed by its own surcharge, so a new box has to be
    // placed in this chain as well as in the layout.
    EXPECT_EQ(typingOrder(&w, test::child<QLineEdit>(&w, "txtnom"), 17),
        settingstest::strs(
            {"txtnom", "txtDomicili", "txtpoblacio", "txtCP", "txtNIF", "chk_tesoreria", "txtIVA1", "txtRE1", "txtIVA2",
                "txtRE2", "txtIVA3", "txtRE3", "txtIVAs1", "txtIVAs2", "txtIVAs3", "txtIVAs4", "btnGuardaIVA"}));
    // Five characters is exactly a postal code such as 25001; the rate boxes share the same limit.
    EXPECT_EQ(forms::typingLimit(test::child<QLineEdit>(&w, "txtCP")), 5);
    for (QLineEdit *box : rateBoxes(w))
        EXPECT_EQ(forms::typingLimit(box), 5);
}

TEST_F(FormEditaEmpresaTest, RateBoxesTakeAmountsOnly)
{
    // 46 is the character code of the point, so the comma typed below has to arrive as a point.
    app().ui.SeparadorDecimal = 46;
    FormEditaEmpresa &w = open();
    // Emptied first, so the typed text is not mixed with the 0,5 loaded from the year.
    test::child<QLineEdit>(&w, "txtRE3")->clear();
    type(test::child<QLineEdit>(&w, "txtRE3"), QStringLiteral("0,5"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtRE3")->text(), QStringLiteral("0.5")); // the configured decimal key
    // The box still holds 0.5 when the x arrives. The whole text goes, not just the wrong key.
    type(test::child<QLineEdit>(&w, "txtRE3"), QStringLiteral("x"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtRE3")->text(), QString()); // no amount: emptied at once
    // The handler is called directly instead of moving the focus. The 0 appears on leaving the
    // box, not while it is being emptied.
    w.eventsOf(test::child<QLineEdit>(&w, "txtRE3"))->lostFocus();
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtRE3")->text(), QStringLiteral("0")); // left empty: 0
}

TEST_F(FormEditaEmpresaTest, ARateOfNothingIsRefused)
{
    const QByteArray before = settingstest::bytesOf(companyDir / "2008.DAT");
    // Zero in several spellings, a sign with no digits, and a negative rate: each must be stopped,
    // so the check is on the amount and not on the text "0".
    for (const char *typed : {"0", "0,0", "-", "00", "-4"}) {
        FormEditaEmpresa &w = open();
        // setText() sends no key presses, so the text reaches the save without being typed.
        test::child<QLineEdit>(&w, "txtIVAs2")->setText(QString::fromLatin1(typed));
        messages.clear();
        test::child<QPushButton>(&w, "btnGuardaIVA")->click();
        EXPECT_EQ(messages.texts(), QStringList {str(6997)}) << typed; // no question asked
        EXPECT_EQ(messages.messages()[0].style, vbCritical);
        EXPECT_TRUE(w.isLoaded());
        // Unloaded so that the next pass opens a window with the year's own rates, not the text
        // just refused.
        w.unloadForm();
    }
    // Neither the file nor the year in memory may change: the second purchase rate is still 7.
    EXPECT_EQ(settingstest::bytesOf(companyDir / "2008.DAT"), before);
    EXPECT_EQ(app().year.IVACompres[1], rate("7"));
}

TEST_F(FormEditaEmpresaTest, RatesSaveWritesTheYearAndGoesBackToCompanySelection)
{
    standIn(QStringLiteral("FormSeleccio"), false);
    settingstest::StandIn *main = standIn(QStringLiteral("FormMDI"));
    standIn(QStringLiteral("frmclients"));
    FormEditaEmpresa &w = open();
    test::child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("18"));
    test::child<QLineEdit>(&w, "txtRE1")->setText(QStringLiteral("5,2"));
    test::child<QLineEdit>(&w, "txtIVAs4")->setText(QStringLiteral("10"));

    // Answering No writes nothing and keeps the window open with the typed rates, so the second
    // click below saves them without typing them again.
    messages.answer(vbNo);
    test::child<QPushButton>(&w, "btnGuardaIVA")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6990) + str(37)});
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(shell::readYearSettings(companyDir, QStringLiteral("2008")), yearSettings());
    EXPECT_TRUE(w.isLoaded());

    messages.clear();
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnGuardaIVA")->click();
    EXPECT_EQ(messages.texts(), (QStringList {str(6990) + str(37), str(6405)}));
    EXPECT_EQ(messages.messages()[1].style, vbInformation);
    // The whole file is compared byte by byte. The seven rates left alone are written back beside
    // the three changed ones. The quotes matter: 5,2 holds a comma and would otherwise read as two
    // fields. Lines end in CR LF.
    EXPECT_EQ(settingstest::bytesOf(companyDir / "2008.DAT"),
        QByteArray("\"2008\",\"Euros\",1,\"18\",\"7\",\"4\"\r\n"
                   "\"5,2\",\"1\",\"0,5\",\"FACTURES\"\r\n"
                   "\"16\",\"7\",\"4\",\"10\"\r\n"));
    // The year in memory must follow the file. Boxes count from 1 and the arrays from 0, so
    // txtIVAs4 lands in IVACompres[3].
    EXPECT_EQ(app().year.IVAVendes[0], rate("18"));
    EXPECT_EQ(app().year.RecarrecEquiv[0], rate("5,2"));
    EXPECT_EQ(app().year.IVACompres[3], rate("10"));
    // Every window closed, the main window too, and the company selection shown modally.
    EXPECT_FALSE(isLoaded("frmclients"));
    EXPECT_FALSE(main->isLoaded());
    EXPECT_FALSE(isLoaded("FormEditaEmpresa"));
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormSeleccio")});
}

TEST_F(FormEditaEmpresaTest, CompanySaveRewritesTheRecordTheListAndTheTreasurySwitch)
{
    // Another company of the same name keeps it: its line is found by its own key.
    appendCompany(dataRoot, {QStringLiteral("Ferretería Peña"), QStringLiteral("87654321")});
    appendCompany(dataRoot, {QStringLiteral("Otra"), QStringLiteral("11111111")});
    // Taken after both companies are added, because the backup checked below must equal the list
    // as it stood just before the save.
    const QByteArray listBefore = settingstest::bytesOf(dataRoot / "Empreses.Lst");
    settingstest::StandIn *main = standIn(QStringLiteral("FormMDI"));
    // Hidden beforehand, so that finding it visible later proves the save showed it.
    main->mnu_Tesoreria->menuAction()->setVisible(false);

    FormEditaEmpresa &w = open();
    test::child<QLineEdit>(&w, "txtnom")->setText(QStringLiteral("Ferretería Peña, S.L."));
    test::child<QLineEdit>(&w, "txtDomicili")->setText(QStringLiteral("C/ Nova, 2"));
    test::child<QCheckBox>(&w, "chk_tesoreria")->setChecked(true);
    messages.answer(vbYes);
    w.button(QStringLiteral("Guardar"))->trigger();

    // The question repeats what is about to be saved: the typed name and address, with the
    // untouched postal code, town and NIF. ASSERT is used because the messages are read by
    // position next.
    ASSERT_EQ(messages.texts(),
        (QStringList {str(36)
                + QStringLiteral("\n\nFerretería Peña, S.L.\nC/ Nova, 2\n25001 - Lleida\nNIF:  "
                                 "12345678Z\n\n")
                + str(37),
            str(6405)}));
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    // The record is found by the company's key, 12345678, not by its name, so renaming the company
    // leaves the file name as it was.
    EXPECT_EQ(readCompanyRecord(companyDir, QStringLiteral("12345678")),
        (CompanyRecord {QStringLiteral("Ferretería Peña, S.L."), QStringLiteral("C/ Nova, 2"), QStringLiteral("Lleida"),
            QStringLiteral("25001"), QStringLiteral("12345678Z")}));
    EXPECT_EQ(companyFileText("tesorer.cfg"), "#TRUE#\r\n");
    EXPECT_TRUE(fs::exists(yearDir / "tesorer.mdb")); // the treasury set-up ran
    EXPECT_TRUE(main->mnu_Tesoreria->menuAction()->isVisible());
    // Only the open company's line changes and the order is kept. Matching by the old name could
    // also have renamed 87654321.
    EXPECT_EQ(readCompanyList(dataRoot),
        (std::vector<CompanyEntry> {{QStringLiteral("Ferretería Peña, S.L."), QStringLiteral("12345678")},
            {QStringLiteral("Ferretería Peña"), QStringLiteral("87654321")},
            {QStringLiteral("Otra"), QStringLiteral("11111111")}}));
    // Empreses.cop holds the list from before the rename.
    EXPECT_EQ(settingstest::bytesOf(dataRoot / "Empreses.cop"), listBefore);
    EXPECT_EQ(app().company.NomEmpresa, QStringLiteral("Ferretería Peña, S.L."));
    EXPECT_TRUE(app().company.TresoreriaActiva);
    // The company and year stay open, with the main window.
    EXPECT_FALSE(isLoaded("FormEditaEmpresa"));
    EXPECT_TRUE(main->isLoaded());
    EXPECT_TRUE(app().company.yearOpen);

    // Switched off again: #FALSE# and the menu hidden.
    FormEditaEmpresa &again = open();
    test::child<QCheckBox>(&again, "chk_tesoreria")->setChecked(false);
    messages.answer(vbYes);
    // Called directly here, without the Guardar button; it asks the same way, hence the answer
    // queued above.
    again.Graba_Empresa();
    EXPECT_EQ(companyFileText("tesorer.cfg"), "#FALSE#\r\n");
    EXPECT_FALSE(main->mnu_Tesoreria->menuAction()->isVisible());
    EXPECT_FALSE(app().company.TresoreriaActiva);
}

TEST_F(FormEditaEmpresaTest, AnEmptyNameIsRefused)
{
    // The list line is the open company's by its key, whatever name it shows.
    settingstest::writeBytes(dataRoot / "Empreses.Lst", "\"Nombre antiguo\",\"12345678\"\r\n");
    // Read after the line above replaces the list, so the comparison is with the old name in
    // place.
    const QByteArray list = settingstest::bytesOf(dataRoot / "Empreses.Lst");
    const std::string record = companyFileText("12345678.Dat");
    FormEditaEmpresa &w = open();
    test::child<QLineEdit>(&w, "txtnom")->clear();
    w.button(QStringLiteral("Guardar"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList {str(35)}); // no question asked
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    EXPECT_EQ(companyFileText("12345678.Dat"), record);
    EXPECT_EQ(settingstest::bytesOf(dataRoot / "Empreses.Lst"), list);
    EXPECT_EQ(app().company.NomEmpresa, QStringLiteral("Ferretería Peña"));
    EXPECT_TRUE(w.isLoaded());

    // The refused window is still usable: a name typed into it now saves. The list shows "Nombre
    // antiguo", which is neither the loaded name nor the new one, so only the key can find the
    // line.
    messages.clear();
    test::child<QLineEdit>(&w, "txtnom")->setText(QStringLiteral("Nombre nuevo"));
    messages.answer(vbYes);
    w.Graba_Empresa();
    EXPECT_EQ(readCompanyList(dataRoot),
        (std::vector<CompanyEntry> {{QStringLiteral("Nombre nuevo"), QStringLiteral("12345678")}}));
}

TEST_F(FormEditaEmpresaTest, AnUnchangedNameLeavesTheListAsItWas)
{
    const QByteArray list = settingstest::bytesOf(dataRoot / "Empreses.Lst");
    FormEditaEmpresa &w = open();
    messages.answer(vbYes);
    w.Graba_Empresa();
    EXPECT_EQ(settingstest::bytesOf(dataRoot / "Empreses.Lst"), list);
    // The copy is expected even when the name has not changed.
    EXPECT_EQ(settingstest::bytesOf(dataRoot / "Empreses.cop"), list);
}

TEST_F(FormEditaEmpresaTest, NoRecordNoAnswerOrCloseSaveNothing)
{
    const std::string record = companyFileText("12345678.Dat");
    FormEditaEmpresa &w = open();
    test::child<QLineEdit>(&w, "txtnom")->setText(QStringLiteral("Otra"));
    messages.answer(vbNo);
    w.Graba_Empresa();
    EXPECT_EQ(companyFileText("12345678.Dat"), record);
    EXPECT_TRUE(w.isLoaded());

    // The record disappears while the window is open. The save must then report it after the Yes,
    // without creating a new record or renaming the company in the list.
    fs::remove(companyDir / "12345678.Dat");
    messages.clear();
    messages.answer(vbYes);
    w.Graba_Empresa();
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.texts()[1], str(6406));
    EXPECT_EQ(messages.messages()[1].style, vbOKOnly);
    EXPECT_FALSE(fs::exists(companyDir / "12345678.Dat"));
    EXPECT_EQ(readCompanyList(dataRoot)[0].name, QStringLiteral("Ferretería Peña"));

    messages.clear();
    // Closes without a question, although txtnom still holds the unsaved "Otra"; the company in
    // memory keeps its name.
    w.button(QStringLiteral("Deshacer"))->trigger();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(app().company.NomEmpresa, QStringLiteral("Ferretería Peña"));
}

TEST_F(FormEditaEmpresaTest, F1OpensItsHelpPage)
{
    QUrl opened;
    // The opener stores the address in a local variable by reference, so it must be removed before
    // the test ends; otherwise a later call would write to a variable that is gone.
    installUrlOpener([&](const QUrl &url, int) { opened = url; });
    FormEditaEmpresa &w = open();
    key(test::child<QLineEdit>(&w, "txtnom"), Qt::Key_F1);
    installUrlOpener({});
    // Only the end of the address is compared, leaving open where the help pages are kept.
    EXPECT_TRUE(opened.toString().endsWith(helpPage(QStringLiteral("editaEmpresa"))))
        << opened.toString().toStdString();
}

TEST_F(FormEditaEmpresaTest, RegisteredUnderItsNames)
{
    // One call registers both windows; the name used for the lookup must also be the window's
    // object name.
    registerSettingsWindows();
    EXPECT_TRUE(isWindowRegistered(QStringLiteral("FormEditaEmpresa")));
    EXPECT_TRUE(isWindowRegistered(QStringLiteral("FormConfiguracio")));
    EXPECT_EQ(registeredWindow(QStringLiteral("FormEditaEmpresa"))->objectName(), QStringLiteral("FormEditaEmpresa"));
}

} // namespace
