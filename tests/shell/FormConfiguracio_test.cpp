// The settings window: what its load shows, its tabs, each apply's question,
// what it stores and which windows it closes or restarts, the company's tabs,
// and the first start before any company is open.
#include "year_fixture_settings.h"

#include "shell/settings/FormConfiguracio.h"
#include "shell/settings/module_settings.h"
#include "shell/settings/settings_files.h"
#include "store/billing_db.h"

#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "tests/shell/window_testing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

using namespace shell;
using namespace forms;
using settingstest::SettingsYear;
using strings::str;
namespace fs = std::filesystem;

namespace {

class FormConfiguracioTest : public SettingsYear {
protected:
    // Also used to show the window again after an apply has closed it; the new load then reads
    // back what was stored.
    FormConfiguracio &open() { return form<FormConfiguracio>(); }
    static void clickTab(FormConfiguracio &w, const char *key)
    {
        // A tab is found by the key in its data, not by its position or its caption, so tests hold
        // in both languages and when tabs are moved. A key that matches nothing leaves the tab as
        // it was.
        QTabBar *tabs = test::child<QTabBar>(&w, "Tabula");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toString() == QLatin1String(key))
                tabs->setCurrentIndex(i);
    }
    // The windows of a year at work: the main window, the month locks and two working windows.
    void openWorkingWindows()
    {
        // Kept in a member because the tests ask it about its state and size; the other windows
        // are asked for by name. It stays null in tests that do not call this function.
        main = standIn(QStringLiteral("FormMDI"));
        for (const char *name : {"blockmes", "frmclients", "FormVendes"})
            standIn(QString::fromLatin1(name));
        // The language and treasury applies end by showing the company selection, and the modal
        // script then lists this name.
        standIn(QStringLiteral("FormSeleccio"), false);
    }
    // The proof that nothing was stored. It holds for tests that put no file into the user folder
    // themselves.
    bool userFolderEmpty() const { return fs::is_empty(user); }

    settingstest::StandIn *main = nullptr;
    test::ModalScript modals;
};

TEST_F(FormConfiguracioTest, LoadShowsTheStoredSettings)
{
    // The file holds the character code of the decimal separator: 46 is the point, 44 the comma.
    settingstest::writeBytes(user / "velmora3.cfg", "46\r\n");
    // The margins are stored as left, right, top, bottom. Here that gives 1250 on the left, 30 at
    // the top and 5000 at the bottom, as checked below; the second value, 0, belongs to the right.
    settingstest::writeBytes(user / "marge.cfg", "1250,0,30,5000\r\n");
    // These two are set in the running program and not through a file, and before the load, which
    // turns them into checked buttons.
    app().ui.PantallesMaximitzades = false;
    app().ui.MissatgeriaActiva = false;
    FormConfiguracio &w = open();
    EXPECT_EQ(w.windowTitle(), str(208));
    EXPECT_EQ(test::child<QTabBar>(&w, "Tabula")->tabText(0), str(6800));
    EXPECT_EQ(test::child<QTabBar>(&w, "Tabula")->tabText(1), QStringLiteral("Idioma"));
    // With a company open the window starts on the number format. The first-run tests below expect
    // the language tab instead.
    EXPECT_EQ(w.selectedTab(), QStringLiteral("nums"));
    EXPECT_EQ(shell::FormConfiguracioTesting {w}.frontFrame(), test::child<QGroupBox>(&w, "Frame_nums"));
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpPunt")->isChecked());
    EXPECT_EQ(app().ui.SeparadorDecimal, 46);
    EXPECT_EQ(test::child<QLabel>(&w, "lbl_Coma")->text(), QStringLiteral("123.456,78"));
    EXPECT_EQ(test::child<QLabel>(&w, "lbl_Punt")->text(), QStringLiteral("12.345.678,00"));
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpEsp")->isChecked());
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpPantallas_Clasico")->isChecked());
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpMensajeriaNO")->isChecked());
    // Bold marks the chosen one of two options, so both buttons are checked: one bold and the
    // other not.
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpMensajeriaNO")->font().bold());
    EXPECT_FALSE(test::child<QRadioButton>(&w, "OpMensajeriaSI")->font().bold());
    EXPECT_EQ(test::child<QLineEdit>(&w, "txt_Printer_Left")->text(), QStringLiteral("1250"));
    EXPECT_EQ(test::child<QSlider>(&w, "Sl_Printer_Left")->value(), 1250);
    EXPECT_EQ(test::child<QLineEdit>(&w, "txt_Printer_Top")->text(), QStringLiteral("30"));
    EXPECT_EQ(test::child<QSlider>(&w, "Sl_Printer_Bottom")->value(), 5000);
    // The box only shows the margin; the slider is what changes it, and so the box is locked and
    // grey.
    EXPECT_TRUE(test::child<QLineEdit>(&w, "txt_Printer_Left")->isReadOnly());
    EXPECT_EQ(backColor(test::child<QLineEdit>(&w, "txt_Printer_Left")), 0xE0E0E0u);
    // The company's tabs: billing off, treasury and intra-community off.
    EXPECT_FALSE(test::child<QCheckBox>(&w, "chkFACTURACION")->isChecked());
    EXPECT_EQ(test::child<forms::ComboBox>(&w, "CmbFacturacion_documentos")->currentText(), QStringLiteral("f01.rpt"));
    EXPECT_EQ(test::child<forms::ComboBox>(&w, "cmbCopies")->currentText(), QStringLiteral("1"));
    // With billing off there is no next number to read and the box stays empty, where an active
    // billing without documents shows "1".
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->text(), QString());
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_RazonSocial")->text(), QStringLiteral("Ferretería Peña"));
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpTesoreria_NO")->isChecked());
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpTesoreria_NO")->font().bold());
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpIntraNo")->isChecked());
    EXPECT_TRUE(test::child<QGroupBox>(&w, "Frame_Facturacion")->isEnabled());
}

TEST_F(FormConfiguracioTest, EachTabBringsItsFrameToTheFront)
{
    FormConfiguracio &w = open();
    // The window already opens on "nums", so that pair comes last: placed first, it would pass
    // without any change of tab.
    const std::pair<const char *, const char *> tabs[] = {{"idioma", "Frame_idioma"}, {"pantallas", "Frame_Pantallas"},
        {"cfg_fras", "Frame_Facturacion"}, {"tesoreria", "Frame_Tesoreria"}, {"impresora", "Frame_Impresora"},
        {"Otras", "Frame_Otras"}, {"nums", "Frame_nums"}};
    for (const auto &[key, name] : tabs) {
        QGroupBox *frame = test::child<QGroupBox>(&w, name);
        clickTab(w, key);
        EXPECT_EQ(shell::FormConfiguracioTesting {w}.frontFrame(), frame) << key;
        EXPECT_FALSE(frame->isHidden()) << key;
    }
}

TEST_F(FormConfiguracioTest, TypingOrderOfTheCompanyData)
{
    FormConfiguracio &w = open();
    clickTab(w, "cfg_fras");
    // The last argument is how many stops to follow, the first field included. Each chain has to
    // end on the button that stores its own group: nine fields and their save button here, four
    // numbers and their apply below.
    EXPECT_EQ(typingOrder(&w, test::child<QLineEdit>(&w, "txtFacturacion_Comercial"), 10),
        settingstest::strs({"txtFacturacion_Comercial", "txtFacturacion_RazonSocial", "txtFacturacion_Nif",
            "txtFacturacion_Domicilio", "txtFacturacion_Poblacion", "txtFacturacion_CP", "txtFacturacion_Telefono",
            "txtFacturacion_Fax", "txtFacturacion_Texto", "btnFacturacionGuardar"}));
    EXPECT_EQ(typingOrder(&w, test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas"), 5),
        settingstest::strs({"txtFacturacion_NumFacturas", "txtFacturacion_NumPresupuestos",
            "txtFacturacion_NumProformas", "txtFacturacion_NumAlbaranes", "btnAplicaFacturacionNumeracion"}));
}

TEST_F(FormConfiguracioTest, NumberFormatClosesTheWorkingWindowsAndKeepsTheMainOne)
{
    // Opened first so that the apply has something to close; the checks for closed windows would
    // otherwise pass by themselves.
    openWorkingWindows();
    FormConfiguracio &w = open();
    test::child<QRadioButton>(&w, "OpPunt")->setChecked(true);
    // The No comes first and has to leave no trace: no file and the window still open. The second
    // click, answered with Yes, then does the whole work from the same state.
    messages.answer(vbNo);
    test::child<QPushButton>(&w, "btnAplicarFormatoNums")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6806)});
    EXPECT_EQ(messages.messages()[0].style, vbYesNo + vbQuestion);
    EXPECT_TRUE(userFolderEmpty());
    EXPECT_TRUE(w.isLoaded());

    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnAplicarFormatoNums")->click();
    EXPECT_EQ(settingstest::bytesOf(user / "velmora3.cfg"), QByteArray("46\r\n"));
    EXPECT_EQ(app().ui.SeparadorDecimal, 46);
    // The settings window is in the list as well: a successful apply closes it along with the
    // working windows.
    for (const char *gone : {"blockmes", "frmclients", "FormVendes", "FormConfiguracio"})
        EXPECT_FALSE(isLoaded(gone)) << gone;
    EXPECT_TRUE(main->isLoaded());
    // A new number format does not restart the program: the main window stays and no company
    // selection comes up, unlike after a change of language.
    EXPECT_TRUE(modals.shown().isEmpty());
}

TEST_F(FormConfiguracioTest, LanguageSwapsTheChartAndRestartsAtCompanySelection)
{
    openWorkingWindows();
    FormConfiguracio &w = open();
    clickTab(w, "idioma");
    test::child<QRadioButton>(&w, "OpCat")->setChecked(true);
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btn_aplica_Idioma")->click();
    // The question was asked while the program still spoke Spanish. By now str would read the
    // Catalan texts, so the Spanish one is fetched by its full number, 20000 + 6805.
    EXPECT_EQ(messages.texts(), QStringList {strings::LoadResString(20000 + 6805)});
    EXPECT_EQ(settingstest::bytesOf(user / "idioma.cfg"), QByteArray("\"cat\"\r\n"));
    // The user's chart of accounts becomes a byte-for-byte copy of the shipped Catalan one.
    EXPECT_EQ(settingstest::bytesOf(user / "Comptes.mdb"), settingstest::bytesOf(shipped / "Ctes_cat.mdb"));
    // The base is added to a text's number: 208, the window's title, becomes 10208 in Catalan and
    // 20208 in Spanish.
    EXPECT_EQ(strings::interfaceSettings().BaseIdioma, 10000);
    // The new language needs a fresh start, so here the main window closes too, and the company
    // selection is shown in its place.
    EXPECT_FALSE(main->isLoaded());
    for (const char *gone : {"blockmes", "frmclients", "FormVendes", "FormConfiguracio"})
        EXPECT_FALSE(isLoaded(gone)) << gone;
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormSeleccio")});
    // Shown again, the window speaks Catalan.
    EXPECT_EQ(open().windowTitle(), strings::LoadResString(10208));
}

TEST_F(FormConfiguracioTest, ClassicWindowModeSizesTheMainWindow)
{
    openWorkingWindows();
    // Starts maximised, so that the checks on state, position and size below show a real change
    // made by the apply.
    main->setWindowState(Qt::WindowMaximized);
    FormConfiguracio &w = open();
    test::child<QRadioButton>(&w, "OpPantallas_Clasico")->setChecked(true);
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnPantallas_aplicar")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6807)});
    // The file holds the flag for maximised windows, so choosing the classic mode stores false.
    EXPECT_EQ(settingstest::bytesOf(user / "pantalla.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_FALSE(app().ui.PantallesMaximitzades);
    EXPECT_FALSE(main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(main->pos(), QPoint(0, 0));
    EXPECT_EQ(twipsWidth(main), 11505);
    EXPECT_EQ(twipsHeight(main), 8505);
    EXPECT_TRUE(main->isLoaded());
    EXPECT_FALSE(isLoaded("frmclients"));
}

TEST_F(FormConfiguracioTest, MarginsFollowTheSliders)
{
    FormConfiguracio &w = open();
    test::child<QSlider>(&w, "Sl_Printer_Left")->setValue(1250);
    EXPECT_EQ(test::child<QLineEdit>(&w, "txt_Printer_Left")->text(), QStringLiteral("1250"));
    // One page step from 0 gives 5, so this also fixes the slider's page step.
    test::child<QSlider>(&w, "Sl_Printer_Bottom")->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(test::child<QLineEdit>(&w, "txt_Printer_Bottom")->text(), QStringLiteral("5"));
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btn_Aplica_impresora")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6826)});
    // Same order as in the load test: the left margin comes first and the bottom one last, with
    // the two untouched ones as 0 between them.
    EXPECT_EQ(settingstest::bytesOf(user / "marge.cfg"), QByteArray("1250,0,0,5\r\n"));
    EXPECT_EQ(app().ui.margins, (std::array<int, 4> {1250, 0, 0, 5}));
}

TEST_F(FormConfiguracioTest, MessagingAsksNothingAndIsKeptInTheProgramFolder)
{
    FormConfiguracio &w = open();
    // click and not setChecked, because Qt sends the clicked signal for the former alone and
    // setChecked would skip a handler tied to it.
    test::child<QRadioButton>(&w, "OpMensajeriaNO")->click();
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpMensajeriaNO")->font().bold());
    EXPECT_FALSE(test::child<QRadioButton>(&w, "OpMensajeriaSI")->font().bold());
    test::child<QPushButton>(&w, "btnMensajeria")->click();
    // No answer is queued, as no question may come. The apply stores the flag at once and closes
    // the window.
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(app().ui.MissatgeriaActiva);
    EXPECT_EQ(settingstest::bytesOf(user / "mensa.cfg"), QByteArray("#FALSE#\r\n"));
    // The setting belongs to the user and not to the company, so the company folder must stay
    // without the file.
    EXPECT_FALSE(fs::exists(companyDir / "mensa.cfg"));
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(FormConfiguracioTest, CancelStoresNothing)
{
    FormConfiguracio &w = open();
    // One change on each of several tabs, so that a control which stores its value at once,
    // without waiting for its apply, would be caught.
    test::child<QRadioButton>(&w, "OpPunt")->setChecked(true);
    test::child<QRadioButton>(&w, "OpCat")->setChecked(true);
    test::child<QRadioButton>(&w, "OpMensajeriaNO")->click();
    test::child<QSlider>(&w, "Sl_Printer_Left")->setValue(300);
    test::child<QCheckBox>(&w, "chkFACTURACION")->setChecked(true);
    test::child<QPushButton>(&w, "btnCancelar")->click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(userFolderEmpty());
    // The running program is checked as well as the files: 44, the comma, is still the separator,
    // and the language and the billing flag are the old ones.
    EXPECT_EQ(app().ui.SeparadorDecimal, 44);
    EXPECT_TRUE(app().ui.MissatgeriaActiva);
    EXPECT_FALSE(app().company.FacturacioActiva);
    EXPECT_EQ(strings::interfaceSettings().Idioma, QStringLiteral("esp"));
}

TEST_F(FormConfiguracioTest, AShopYearDisablesTheBillingTabOnly)
{
    // Has to be set before the window opens, since the load decides which tabs are enabled.
    app().year.TipusDocs = QStringLiteral("TICKETS");
    FormConfiguracio &w = open();
    EXPECT_FALSE(test::child<QGroupBox>(&w, "Frame_Facturacion")->isEnabled());
    EXPECT_TRUE(test::child<QGroupBox>(&w, "Frame_Tesoreria")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(&w, "btnIntra")->isEnabled());
}

TEST_F(FormConfiguracioTest, BillingApplyMakesTheBillingDatabase)
{
    openWorkingWindows();
    FormConfiguracio &w = open();
    test::child<QCheckBox>(&w, "chkFACTURACION")->setChecked(true);
    test::child<forms::ComboBox>(&w, "CmbFacturacion_documentos")->setCurrentIndex(1);
    // The list of copies starts at 1, so index 2 means 3 copies; likewise index 1 of the documents
    // is f02.rpt. Both turn up in the file checked below.
    test::child<forms::ComboBox>(&w, "cmbCopies")->setCurrentIndex(2);
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnAplicaFacturacionConfiguracion")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6808)});
    // Three lines in a fixed order: the billing flag, the document in quotes, and the number of
    // copies.
    EXPECT_EQ(companyFileText("fact_mod.cfg"), "#TRUE#\r\n\"f02.rpt\"\r\n3\r\n");
    EXPECT_TRUE(app().company.FacturacioActiva);
    // Turning billing on has to leave its database in the company folder at once, so that the
    // other windows find it when they are opened again.
    EXPECT_TRUE(fs::exists(companyDir / "fact.mdb"));
    EXPECT_FALSE(isLoaded("frmclients"));
    EXPECT_TRUE(main->isLoaded());
}

TEST_F(FormConfiguracioTest, NumberingRefusesWhatIsNoDocumentNumber)
{
    // Billing off: the boxes are empty and the apply says so at once.
    FormConfiguracio &w = open();
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnAplicaFacturacionNumeracion")->click();
    // The question comes before the check of the boxes, so even a refusal is preceded by 6809. The
    // window stays open for the user to correct the number.
    EXPECT_EQ(messages.texts(), (QStringList {str(6809), QStringLiteral("Error")}));
    EXPECT_EQ(messages.messages()[1].style, vbCritical);
    EXPECT_TRUE(w.isLoaded());
    // Closed so that the loop below loads the window again, this time with billing on.
    w.unloadForm();

    app().company.FacturacioActiva = true;
    // The flag alone is not enough: the boxes read their next number from this database. An empty
    // result means that it was made without an error.
    ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    // A lone sign, a number with decimals and a zero: none of them is a whole number from 1
    // upwards.
    for (const char *typed : {"-", "2,5", "0"}) {
        FormConfiguracio &again = open();
        // Checked on every round: still the first number, so the refusal before it stored nothing.
        EXPECT_EQ(test::child<QLineEdit>(&again, "txtFacturacion_NumPresupuestos")->text(), QStringLiteral("1"));
        // Just one box is made wrong and the others keep the numbers they were loaded with. One
        // wrong box has to stop the whole apply, not only its own counter.
        test::child<QLineEdit>(&again, "txtFacturacion_NumProformas")->setText(QString::fromLatin1(typed));
        messages.clear();
        messages.answer(vbYes);
        test::child<QPushButton>(&again, "btnAplicaFacturacionNumeracion")->click();
        EXPECT_EQ(messages.texts(), (QStringList {str(6809), QStringLiteral("Error")})) << typed;
        EXPECT_TRUE(again.isLoaded());
        again.unloadForm();
    }
    dao::Database db = dao::Database::open(companyDir / "fact.mdb");
    // No row at all may exist, which also rules out that the valid boxes were written before the
    // wrong one was met.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Numeracion_Documentos")).toLong(), 0);
}

TEST_F(FormConfiguracioTest, ANumberBoxHoldingNoNumberIsEmptiedWithABeep)
{
    app().company.FacturacioActiva = true;
    ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    FormConfiguracio &w = open();
    // Shown and turned to the billing tab first, because the box can take the focus only while it
    // is visible.
    w.showForm();
    clickTab(w, "cfg_fras");
    test::BeepRecorder beeps;
    test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->setFocus();
    test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->clear();
    QTest::keyClicks(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas"), QStringLiteral("12"));
    // Digits pass silently, and so did the clear above: an empty box is no reason to beep.
    EXPECT_EQ(beeps.count(), 0);
    // One wrong character empties the whole box, the "12" before it included, and beeps once.
    QTest::keyClicks(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas"), QStringLiteral("x"));
    EXPECT_TRUE(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->text().isEmpty());
    EXPECT_EQ(beeps.count(), 1);
}

TEST_F(FormConfiguracioTest, NextNumbersThatCannotBeReadAreTold)
{
    app().company.FacturacioActiva = true;
    ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    {
        // The inner block closes the database before the window opens it and reads the numbers.
        dao::Database db = dao::Database::open(companyDir / "fact.mdb");
        db.execute(QStringLiteral("DROP TABLE documentos"));
    }
    FormConfiguracio &w = open();
    // An ASSERT because the message is read by index below. There must be exactly one, although
    // the window has four number boxes.
    ASSERT_EQ(messages.messages().size(), 1u);
    // Only the beginning is compared, up to the name of the routine; the database's own words
    // follow it and are left open.
    EXPECT_TRUE(messages.texts()[0].startsWith(str(7702) + QStringLiteral("\nSeguent_Numero_Document: ")))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(messages.messages()[0].style, vbCritical);
    // The load goes on after the failure, and the box shows 0. The apply refuses that number, as
    // the test of the numbering shows.
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->text(), QStringLiteral("0"));
}

TEST_F(FormConfiguracioTest, NumberingReachesTheYearsCounters)
{
    app().company.FacturacioActiva = true;
    ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    FormConfiguracio &w = open();
    // With no document and no counter stored yet, the next number is 1.
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->text(), QStringLiteral("1"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_NumAlbaranes")->text(), QStringLiteral("1"));
    // A letter in a number box empties it at once.
    type(test::child<QLineEdit>(&w, "txtFacturacion_NumPresupuestos"), QStringLiteral("x"));
    EXPECT_EQ(test::child<QLineEdit>(&w, "txtFacturacion_NumPresupuestos")->text(), QString());
    test::child<QLineEdit>(&w, "txtFacturacion_NumFacturas")->setText(QStringLiteral("25"));
    test::child<QLineEdit>(&w, "txtFacturacion_NumPresupuestos")->setText(QStringLiteral("20"));
    test::child<QLineEdit>(&w, "txtFacturacion_NumProformas")->setText(QStringLiteral("3"));
    test::child<QLineEdit>(&w, "txtFacturacion_NumAlbaranes")->setText(QStringLiteral("8"));
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnAplicaFacturacionNumeracion")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6809)});
    EXPECT_FALSE(w.isLoaded());
    dao::Database db = dao::Database::open(companyDir / "fact.mdb");
    // The counters are kept per year, and 2008 is the year these tests work in.
    dao::Recordset rs = db.openRecordset(QStringLiteral(
        "SELECT FrasOut, Presupuesto, Proforma, Albaran FROM Numeracion_Documentos WHERE Ejercicio = 2008"));
    ASSERT_FALSE(rs.eof());
    // The box holds the next number, the table the last one used, so each counter is one less than
    // what was typed: 25 becomes 24, 20 becomes 19, 3 becomes 2 and 8 becomes 7. Reading adds the
    // one back, and the box shows 25 again.
    EXPECT_EQ(rs.field(0).toLong(), 24);
    EXPECT_EQ(rs.field(1).toLong(), 19);
    EXPECT_EQ(rs.field(2).toLong(), 2);
    EXPECT_EQ(rs.field(3).toLong(), 7);
    // Shown again, the boxes hold the numbers typed.
    EXPECT_EQ(test::child<QLineEdit>(&open(), "txtFacturacion_NumFacturas")->text(), QStringLiteral("25"));
}

TEST_F(FormConfiguracioTest, CompanyDataForDocumentsIsKeptAsTyped)
{
    app().company.FacturacioActiva = true;
    ASSERT_TRUE(store::Actualiza_Facturacion(yearContext()).empty());
    FormConfiguracio &w = open();
    test::child<QLineEdit>(&w, "txtFacturacion_Telefono")->setText(QStringLiteral("+34 973 000 000"));
    // An apostrophe, accents and a percent sign, which a careless way of writing or quoting the
    // text could spoil.
    test::child<QLineEdit>(&w, "txtFacturacion_Comercial")->setText(QStringLiteral("L'Àncora 100%"));
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnFacturacionGuardar")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6808)});
    const std::optional<DocumentData> stored = readDocumentData(companyDir);
    ASSERT_TRUE(stored);
    // The places follow the typing order of the boxes: 0 is the trade name, 1 the company name and
    // 6 the telephone. A box added in between would shift the places of an existing file.
    EXPECT_EQ((*stored)[6], QStringLiteral("+34 973 000 000"));
    EXPECT_EQ((*stored)[0], QStringLiteral("L'Àncora 100%"));
    // A box that was not touched is stored too, with the value the load put there.
    EXPECT_EQ((*stored)[1], QStringLiteral("Ferretería Peña"));
    // Shown again, the boxes read the file back.
    EXPECT_EQ(test::child<QLineEdit>(&open(), "txtFacturacion_Telefono")->text(), QStringLiteral("+34 973 000 000"));
}

TEST_F(FormConfiguracioTest, TreasuryRestartsAtCompanySelection)
{
    openWorkingWindows();
    FormConfiguracio &w = open();
    test::child<QRadioButton>(&w, "OpTesoreria_SI")->click();
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpTesoreria_SI")->font().bold());
    EXPECT_FALSE(test::child<QRadioButton>(&w, "OpTesoreria_NO")->font().bold());
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btnTesoreria_aplicar")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6810)});
    EXPECT_EQ(companyFileText("tesorer.cfg"), "#TRUE#\r\n");
    EXPECT_TRUE(app().company.TresoreriaActiva);
    // The setting goes to the company folder, but the treasury database belongs to the year and is
    // made in the year's folder.
    EXPECT_TRUE(fs::exists(yearDir / "tesorer.mdb"));
    // Like the language, the treasury needs a fresh start: the main window closes and the company
    // selection is shown.
    EXPECT_FALSE(main->isLoaded());
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormSeleccio")});
}

TEST_F(FormConfiguracioTest, IntraCommunityAsksNothing)
{
    // Taken before the window opens, to show that this apply leaves the treasury setting exactly
    // as it was, although both are settings of the company.
    const std::string treasury = companyFileText("tesorer.cfg");
    FormConfiguracio &w = open();
    test::child<QRadioButton>(&w, "OpIntraSi")->click();
    test::child<QPushButton>(&w, "btnIntra")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(companyFileText("intra.cfg"), "#TRUE#\r\n");
    EXPECT_EQ(companyFileText("tesorer.cfg"), treasury);
    EXPECT_TRUE(app().company.IntracomunitariaActiva);
    EXPECT_FALSE(w.isLoaded());
}

// The first start: no company, no velmora3.cfg; the company selection is
// loading and waits for this window.
class FormConfiguracioFirstRun : public FormConfiguracioTest {
protected:
    void SetUp() override
    {
        // The order matters: the base makes the folders, resetApp then drops the company and the
        // year, and only after that are the two program folders set again, as the reset would
        // clear them.
        FormConfiguracioTest::SetUp();
        resetApp();
        app().folders = {shipped, user};
        selection = standIn(QStringLiteral("FormSeleccio"));
    }
    // The selection window that is already loading. The tests check that it is still loaded after
    // an apply, and not shown a second time.
    settingstest::StandIn *selection = nullptr;
};

TEST_F(FormConfiguracioFirstRun, OpensOnTheLanguageInTheLanguageOfItsFile)
{
    settingstest::writeBytes(user / "idioma.cfg", "\"cat\"\r\n");
    FormConfiguracio &w = open();
    // Without velmora3.cfg the window opens on the language and not on the number format, even
    // though the language file is already there.
    EXPECT_EQ(w.selectedTab(), QStringLiteral("idioma"));
    EXPECT_EQ(shell::FormConfiguracioTesting {w}.frontFrame(), test::child<QGroupBox>(&w, "Frame_idioma"));
    EXPECT_EQ(w.windowTitle(), strings::LoadResString(10208));
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpCat")->isChecked());
    // The company's tabs wait for a company.
    EXPECT_FALSE(test::child<QGroupBox>(&w, "Frame_Facturacion")->isEnabled());
    // Treasury and intra-community are disabled here as well, whereas a shop year disables the
    // billing tab alone.
    EXPECT_FALSE(test::child<QGroupBox>(&w, "Frame_Tesoreria")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(&w, "btnIntra")->isEnabled());
}

TEST_F(FormConfiguracioFirstRun, WithoutFilesItSpeaksSpanish)
{
    FormConfiguracio &w = open();
    EXPECT_EQ(w.selectedTab(), QStringLiteral("idioma"));
    // 20000 + 208: Spanish is what is left when no file names a language.
    EXPECT_EQ(w.windowTitle(), strings::LoadResString(20208));
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpEsp")->isChecked());
    EXPECT_TRUE(test::child<QRadioButton>(&w, "OpComa")->isChecked());
    EXPECT_EQ(test::child<QLineEdit>(&w, "txt_Printer_Right")->text(), QStringLiteral("0"));
}

TEST_F(FormConfiguracioFirstRun, LanguageApplyHandsBackToTheWaitingSelection)
{
    FormConfiguracio &w = open();
    test::child<QRadioButton>(&w, "OpCat")->setChecked(true);
    messages.answer(vbYes);
    test::child<QPushButton>(&w, "btn_aplica_Idioma")->click();
    EXPECT_EQ(settingstest::bytesOf(user / "idioma.cfg"), QByteArray("\"cat\"\r\n"));
    EXPECT_EQ(settingstest::bytesOf(user / "Comptes.mdb"), settingstest::bytesOf(shipped / "Ctes_cat.mdb"));
    EXPECT_FALSE(w.isLoaded());
    // In a running year this apply closes the windows and shows the selection itself. Here the
    // selection is waiting underneath, so closing the settings window is enough, and a second one
    // must not come up.
    EXPECT_TRUE(selection->isLoaded()); // it carries on with its own load
    EXPECT_TRUE(modals.shown().isEmpty());
    // No company folder is set yet, and a path built from an empty folder would point to the
    // working folder; nothing may have been written there.
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(FormConfiguracioFirstRun, NothingIsLookedForInTheWorkingFolder)
{
    // Files a company folder would hold, where an empty company folder would point.
    const fs::path here = fs::current_path();
    // Both files are well formed and hold values that the defaults do not have, so reading them by
    // mistake would show in the boxes.
    settingstest::writeBytes(here / "fact_da.tos", "\"Extraña\",\"x\",\"x\",\"x\",\"x\",\"x\",\"x\",\"x\",\"x\"\r\n");
    settingstest::writeBytes(here / "fact_mod.cfg", "#TRUE#\r\n\"f09.rpt\"\r\n5\r\n");
    FormConfiguracio &w = open();
    EXPECT_NE(test::child<QLineEdit>(&w, "txtFacturacion_Comercial")->text(), QString::fromUtf8("Extraña"));
    // Looked up in the whole list and not just as the chosen entry, so the foreign name must not
    // even have been added.
    EXPECT_EQ(test::child<forms::ComboBox>(&w, "CmbFacturacion_documentos")->findText(QStringLiteral("f09.rpt")), -1);
    EXPECT_EQ(test::child<forms::ComboBox>(&w, "cmbCopies")->currentText(), QStringLiteral("1"));
    test::child<QRadioButton>(&w, "OpMensajeriaNO")->click();
    test::child<QPushButton>(&w, "btnMensajeria")->click();
    EXPECT_EQ(settingstest::bytesOf(user / "mensa.cfg"), QByteArray("#FALSE#\r\n"));
    EXPECT_FALSE(fs::exists(here / "mensa.cfg"));
    // The parent is checked too, as a path that goes up from an empty company folder would end
    // there.
    EXPECT_FALSE(fs::exists(here.parent_path() / "mensa.cfg"));
}

} // namespace
