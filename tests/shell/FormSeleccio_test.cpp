// The company selection driven as a user would: the new-company panel's
// typing order and checks, the messages of creating, opening and deleting a
// company, and the help key. The fiscal-year window is a stand-in.
#include "shell/main_window/FormSeleccio.h"

#include "platform/dao/folder_use.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/company.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/main_window/menus.h"
#include "shell/main_window/startup.h"
#include "shell/settings/settings_files.h"
#include "years/fiscal_year.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace shell;
using forms::test::child;
using forms::test::MsgBoxRecorder;
using strings::str;
namespace fs = std::filesystem;

namespace {

// The fiscal-year window as the company selection sees it: its year list and new-year panel.
class MenuStandIn : public forms::Form {
public:
    // Qt shows a child together with its parent unless the child was hidden explicitly. FrameAlta
    // is not hidden here, so a test that finds it hidden inside the shown window knows the opening
    // code did it. The list starts empty and nothing here ever clears it.
    MenuStandIn()
    {
        setObjectName(QStringLiteral("FormMenu"));
        ListExercicis = new forms::ListBox(this);
        ListExercicis->setObjectName(QStringLiteral("ListExercicis"));
        FrameAlta = new QGroupBox(this);
        FrameAlta->setObjectName(QStringLiteral("FrameAlta"));
    }
    forms::ListBox *ListExercicis;
    QGroupBox *FrameAlta;
};

// A window left loaded from an earlier company (the hidden month locks).
class OlderStandIn : public forms::Form {
public:
    OlderStandIn() { setObjectName(QStringLiteral("blockmes")); }
};

// Returns an empty array both for an empty file and for one that cannot be opened, so an expected
// empty result would not prove that the file exists. The file is opened without text translation,
// which keeps the "\r\n" the expected bytes contain.
QByteArray bytesOf(const fs::path &p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key as the keyboard sends it to the control with the focus.
void key(int qtKey, const QString &text = {})
{
    // The event goes straight to the focused control and is handled before sendEvent returns, so
    // the caller can check the outcome at once. Some control must hold the focus; show() sees to
    // that by waiting for the window to become active.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    // The focus is read again for the release because the press may have moved it: after Enter in
    // one field, the release arrives at the next.
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    if (QWidget *now = QApplication::focusWidget()) // the key may have closed the window
        QApplication::sendEvent(now, &release);
}

// Qt's codes for letters are those of the capitals, while the text keeps the case typed: "b" is
// sent as Qt::Key_B with the text "b". Each character goes to whatever has the focus at that
// moment, and no Shift is reported for capitals.
void type(const QString &text)
{
    for (QChar c : text)
        key(c.toUpper().unicode(), QString(c));
}

// Each test gets its own data tree in a temporary folder. The usual course is to prepare companies
// on disk, call show(), queue the answers and modal steps, and then press a button, since pressing
// runs the whole action before it returns.
class Seleccio : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    // Members are initialised in the order declared: dir needs tmp, and root needs dir. Being
    // first also makes tmp the last of the three destroyed, so the folder outlasts the paths into
    // it.
    QTemporaryDir tmp;
    fs::path dir = fs::path(tmp.path().toStdString());
    fs::path root = dataRootOf(dir / "datos");
    // Set by show(), and used by press(), field(), companies() and row(), so none of them may come
    // before it. Opening a company unloads this form; call show() again before going on with the
    // selection.
    FormSeleccio *w = nullptr;
    // Answers are used up in the order queued, one for each question, and must be queued before
    // the press that raises the boxes.
    MsgBoxRecorder messages;
    // A step queued with then() runs while a form is being shown modally, which is the only moment
    // to look at what is loaded or visible during that showing.
    forms::test::ModalScript modals;
    std::vector<std::pair<QUrl, int>> opened;

    ProgramEnd m_previousEnd;

    void SetUp() override
    {
        m_previousEnd = installProgramEnd([] {}); // a test never quits the application
        // The application state, the interface settings and the window registry are global and
        // outlive a fixture, so they are cleared before this test's folders and settings are put
        // in.
        resetApp();
        strings::resetInterfaceSettings();
        clearWindowRegistry();
        fs::create_directories(dir / "user");
        app().folders = {dir / "shipped", dir / "user"};
        writeDecimalKey(dir / "user" / "velmora3.cfg", 44);
        writeLanguage(dir / "user" / "idioma.cfg", QStringLiteral("esp"));
        writeDataFolder(dir / "user" / "unitat.cfg", dir / "datos");
        fs::create_directories(root);
        // The opening code reaches the fiscal-year window through this name. The factory hands
        // back the one loaded MenuStandIn, which is what makes the static_cast in the modal steps
        // valid.
        registerWindow(QStringLiteral("FormMenu"), []() -> forms::Form & { return forms::form<MenuStandIn>(); });
        installUrlOpener([this](const QUrl &url, int mode) { opened.emplace_back(url, mode); });
    }
    // The forms go first, while the state they may use is still there. The URL opener captures
    // this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        // Objects given to deleteLater() are normally destroyed by a running event loop, and none
        // runs here. Sending the deferred deletions now keeps widgets of this test from lasting
        // into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        installUrlOpener({});
        installProgramEnd(m_previousEnd);
        clearWindowRegistry();
        resetApp();
    }

    void show()
    {
        w = &forms::form<FormSeleccio>();
        w->showForm();
        QElapsedTimer t;
        t.start();
        // Activation comes from the window system some time after showing, so events are processed
        // until it arrives, for 3 seconds at most. Without an active window
        // QApplication::focusWidget() is null and key() has nowhere to send to.
        while (!w->isActiveWindow() && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(w->isActiveWindow());
    }
    // The toolbars' keys are all different: a button is found by its key alone.
    void press(const char *button) { child<QAction>(w, button)->trigger(); }
    QLineEdit *field(const char *name) const { return child<QLineEdit>(w, name); }
    forms::ListBox *companies() const { return child<forms::ListBox>(w, "ListEmpreses"); }
    // Opens the panel and puts the texts in with setText, which does not pass through the key
    // handling; the typing rules are therefore not exercised here. Address, town and postcode are
    // fixed, and only the name and NIF matter to the callers. Nothing is saved until "Guardar" is
    // pressed.
    void fill(const char *name, const char *nif)
    {
        press("Nuevo");
        field("txtnom")->setText(QString::fromUtf8(name));
        field("txtDomicili")->setText(QStringLiteral("C/ Major, 1"));
        field("txtpoblacio")->setText(QStringLiteral("Lleida"));
        field("txtCP")->setText(QStringLiteral("25001"));
        field("txtNIF")->setText(QString::fromUtf8(nif));
    }
    // Gives the first line that ends with the key, or -1. Only the end is compared, so "1234567"
    // would also match a line ending in "-1234567"; pass the whole eight-character key.
    int row(const QString &key) const
    {
        for (int i = 0; i < companies()->count(); ++i)
            if (companies()->lineText(i).endsWith(key))
                return i;
        return -1;
    }
};

TEST_F(Seleccio, TheNewCompanyPanelsTypingOrder)
{
    show();
    EXPECT_FALSE(child<QGroupBox>(w, "PanelDades")->isVisible());
    press("Nuevo");
    EXPECT_TRUE(child<QGroupBox>(w, "PanelDades")->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), field("txtnom"));
    type(QStringLiteral("L'Hostal"));
    EXPECT_EQ(field("txtnom")->text(), QStringLiteral("L´Hostal")); // no apostrophe reaches the name
    // Enter goes round the five fields and never saves.
    const QLineEdit *ring[]
        = {field("txtDomicili"), field("txtpoblacio"), field("txtCP"), field("txtNIF"), field("txtnom")};
    // The focus starts in txtnom, so the first Enter must reach txtDomicili and the fifth must
    // come back to txtnom, closing the circle.
    for (const QLineEdit *next : ring) {
        key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    field("txtCP")->setFocus();
    // Six digits are typed and the sixth is not taken, leaving "25001".
    type(QStringLiteral("250011"));
    EXPECT_EQ(field("txtCP")->text(), QStringLiteral("25001"));
    field("txtNIF")->setFocus();
    forms::test::BeepRecorder beeps;
    // The four dropped are "/", ".", "ñ" and the space, which leaves "b251-Z9". The small "b"
    // stays small. The recorder is created after the postcode was typed, so only the beeps of this
    // field are counted.
    type(QStringLiteral("b25/1.ñ-Z 9"));
    EXPECT_EQ(field("txtNIF")->text(), QStringLiteral("b251-Z9")); // letters, digits and "-" only
    EXPECT_EQ(beeps.count(), 4); // each key dropped beeps
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(fs::exists(root / "Empreses.Lst"));

    // Volver empties and hides the panel; the treasury box keeps its state.
    child<QCheckBox>(w, "chk_tesoreria")->setChecked(true);
    press("Deshacer");
    EXPECT_FALSE(child<QGroupBox>(w, "PanelDades")->isVisible());
    EXPECT_TRUE(field("txtnom")->text().isEmpty() && field("txtNIF")->text().isEmpty());
    EXPECT_TRUE(child<QCheckBox>(w, "chk_tesoreria")->isChecked());
}

TEST_F(Seleccio, TheChecksBeforeACompanyIsMade)
{
    show();
    // Both the name and the NIF are wrong here, yet a single message comes. Once the NIF has eight
    // characters the message changes to the one for the empty name, so the NIF is checked before
    // the name and seven characters are too few.
    fill("", "1234567");
    forms::test::BeepRecorder beeps;
    press("Guardar");
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(34));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);

    messages.clear();
    field("txtNIF")->setText(QStringLiteral("12345678"));
    press("Guardar");
    EXPECT_EQ(messages.texts(), QStringList {str(35)});

    messages.clear();
    field("txtnom")->setText(QStringLiteral("Ferretería Peña"));
    // No to the confirmation must leave everything as it was: the panel still open and no company
    // list written.
    messages.answer(forms::vbNo);
    press("Guardar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
        str(36)
            + QStringLiteral("\n\nFerretería Peña\nC/ Major, 1\n25001 - Lleida\n"
                             "NIF:  12345678\n\n")
            + str(37));
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo | forms::vbQuestion);
    EXPECT_TRUE(child<QGroupBox>(w, "PanelDades")->isVisible());
    EXPECT_FALSE(fs::exists(root / "Empreses.Lst"));
}

TEST_F(Seleccio, TwoCompaniesWithOneNif)
{
    show();
    child<QCheckBox>(w, "chk_tesoreria")->setChecked(true);
    // A company's key is the first eight characters of its NIF, so "12345678Z" gives the folder
    // 12345678.EMP. The full NIF stays in the record.
    fill("Primera", "12345678Z");
    messages.answer(forms::vbYes);
    press("Guardar");
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_FALSE(child<QGroupBox>(w, "PanelDades")->isVisible());
    EXPECT_TRUE(field("txtNIF")->text().isEmpty());
    EXPECT_TRUE(child<QCheckBox>(w, "chk_tesoreria")->isChecked());
    ASSERT_EQ(companies()->count(), 1);
    EXPECT_EQ(companies()->lineText(0), companyListEntry({QStringLiteral("Primera"), QStringLiteral("12345678")}));
    EXPECT_EQ(bytesOf(root / "12345678.EMP" / "tesorer.cfg"), QByteArray("#TRUE#\r\n"));

    // Same NIF: the duplicate question; Cancel keeps the dash already put.
    messages.clear();
    fill("Segunda", "12345678Z");
    // Yes answers the confirmation and Cancel the duplicate question that follows it.
    messages.answer({forms::vbYes, forms::vbCancel});
    press("Guardar");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[1].text, str(36) + QStringLiteral("\n\n") + str(39));
    EXPECT_EQ(messages.messages()[1].style, forms::vbOKCancel | forms::vbCritical);
    EXPECT_EQ(field("txtNIF")->text(), QStringLiteral("12345678Z")); // Cancel before any dash
    messages.clear();
    // OK puts a dash before the NIF and the key is worked out again: "-12345678Z" gives
    // "-1234567". That key is free, so no third box comes.
    messages.answer({forms::vbYes, forms::vbOK});
    press("Guardar");
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(companies()->count(), 2);
    EXPECT_GE(row(QStringLiteral("-1234567")), 0);
    EXPECT_EQ(
        readCompanyRecord(root / "-1234567.EMP", QStringLiteral("-1234567"))->NIFEmpresa, QStringLiteral("-12345678Z"));

    // A third: Cancel after one dash keeps it, and the next try goes on from there.
    messages.clear();
    fill("Tercera", "12345678Z");
    // Both 12345678 and -1234567 are taken now. OK to the first duplicate question leads to a
    // second one, and Cancel there leaves the field with the one dash already added.
    messages.answer({forms::vbYes, forms::vbOK, forms::vbCancel});
    press("Guardar");
    EXPECT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(field("txtNIF")->text(), QStringLiteral("-12345678Z"));
    messages.clear();
    // This try starts from "-12345678Z", whose key is taken, so one OK is enough to reach
    // "--12345678Z" and the free key "--123456".
    messages.answer({forms::vbYes, forms::vbOK});
    press("Guardar");
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_GE(row(QStringLiteral("--123456")), 0);
    // No answer may be left over; one remaining would mean that a question expected above was
    // never asked.
    EXPECT_EQ(messages.pendingAnswers(), 0u);
}

TEST_F(Seleccio, TheLimitOfFourDashes)
{
    // The company is made on disk before the form is shown. Its key "----ABCD" equals the first
    // eight characters of the NIF entered below, which already has its four dashes, so the clash
    // cannot be settled with another one.
    ASSERT_TRUE(createCompany(root, {{QStringLiteral("A"), {}, {}, {}, QStringLiteral("----ABCD")}, false}).created);
    show();
    fill("B", "----ABCD1234");
    messages.answer(forms::vbYes);
    press("Guardar");
    ASSERT_EQ(messages.messages().size(), 2u); // the confirmation, then the limit; no duplicate question
    EXPECT_EQ(messages.messages()[1].text, str(38));
    EXPECT_EQ(messages.messages()[1].style, forms::vbInformation);
    EXPECT_TRUE(child<QGroupBox>(w, "PanelDades")->isVisible());

    // A free key with four dashes is made at once.
    messages.clear();
    field("txtNIF")->setText(QStringLiteral("----WXYZ1234"));
    messages.answer(forms::vbYes);
    press("Guardar");
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_GE(row(QStringLiteral("----WXYZ")), 0);
}

TEST_F(Seleccio, ACompanyThatCannotBeMadeIsTold)
{
    // A plain file with the folder's name makes it impossible to create the folder 12345678.EMP.
    std::ofstream(root / "12345678.EMP") << "a file in the folder's place";
    show();
    fill("Primera", "12345678");
    messages.answer(forms::vbYes);
    press("Guardar");
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.messages()[1].text.startsWith(str(7250)));
    EXPECT_EQ(messages.messages()[1].style, forms::vbCritical);
    EXPECT_EQ(companies()->count(), 0);
    EXPECT_TRUE(child<QGroupBox>(w, "PanelDades")->isVisible());
    EXPECT_EQ(field("txtnom")->text(), QStringLiteral("Primera")); // kept for another try
}

TEST_F(Seleccio, OpeningACompanyHandsItsYearsToTheFiscalYearWindow)
{
    // The last value switches the treasury on, which is checked further down as TresoreriaActiva.
    ASSERT_TRUE(
        createCompany(root, {{QStringLiteral("L´Hostal"), {}, {}, {}, QStringLiteral("12345678Z")}, true}).created);
    appendYear(root / "12345678.EMP", {QStringLiteral("2008"), QStringLiteral("Euros")});
    appendYear(root / "12345678.EMP", {QStringLiteral("2009"), QStringLiteral("Euros")});
    forms::form<OlderStandIn>(); // loaded before the company selection
    show();

    // Nothing selected: nothing opens.
    companies()->setListIndex(-1);
    press("Abrir");
    EXPECT_TRUE(modals.shown().isEmpty());

    QStringList years;
    // The flags start at the opposite of what is expected, and years starts empty, so the test
    // fails if the modal step never runs.
    bool panelShown = true, selectionLoaded = true, olderLoaded = true;
    modals.then([&](forms::Form &menu) {
        auto &m = static_cast<MenuStandIn &>(menu);
        for (int i = 0; i < m.ListExercicis->count(); ++i)
            years << m.ListExercicis->lineText(i);
        panelShown = m.FrameAlta->isVisible();
        selectionLoaded = forms::loadedForm<FormSeleccio>() != nullptr;
        olderLoaded = forms::loadedForm<OlderStandIn>() != nullptr;
    });
    companies()->setListIndex(0);
    // key() sends to the focused control, so the list needs the focus for Enter to reach it.
    companies()->setFocus();
    key(Qt::Key_Return); // Enter opens, as a double click
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormMenu")});
    EXPECT_EQ(years, (QStringList {QStringLiteral("2008"), QStringLiteral("2009")}));
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(selectionLoaded); // closed before the fiscal-year window shows
    EXPECT_FALSE(olderLoaded); // what an earlier company left is closed with it
    EXPECT_NE(forms::loadedForm<MenuStandIn>(), nullptr);

    const OpenCompany &c = app().company;
    // Opening a company sets the folder to the company's own, not to one of its years, and leaves
    // yearOpen false because no year has been chosen yet.
    EXPECT_EQ(c.DirExercici, root / "12345678.EMP");
    EXPECT_FALSE(c.yearOpen);
    EXPECT_EQ(c.NomEmpresa, QStringLiteral("L´Hostal"));
    EXPECT_EQ(c.NIFEmpresa, QStringLiteral("12345678Z"));
    EXPECT_TRUE(c.TresoreriaActiva);
    EXPECT_FALSE(c.FacturacioActiva);
    EXPECT_EQ(bytesOf(root / "12345678.EMP" / "fact_mod.cfg"), QByteArray("#FALSE#\r\n\"\"\r\n"));
    EXPECT_TRUE(messages.messages().empty());
}

// Another program rewrote the company's list of years in place and left it
// short: emptied, cut after its first line, cut inside its second. Opening
// the company, the fiscal-year window shows every year the company has,
// the list mended from the company's record, and says so in the user's
// language.
TEST_F(Seleccio, ACompanyWhoseYearListWasLeftShortShowsEveryYearAndSaysItWasMended)
{
    ASSERT_TRUE(
        createCompany(root, {{QStringLiteral("L´Hostal"), {}, {}, {}, QStringLiteral("12345678Z")}, true}).created);
    const fs::path company = root / "12345678.EMP";
    for (const char *year : {"2008", "2009", "2010"}) {
        NewYear y;
        y.year = QString::fromLatin1(year);
        ASSERT_TRUE(createFiscalYear(company, y, programTemplates()).listed) << year;
    }
    // The untouched list is kept as the reference: after each mending the file must match it byte
    // for byte, so the order and format of the lines count as well as the years.
    const QByteArray whole = bytesOf(company / "exercici.LST");
    // This is the length of the first line with its line end. If there were no line end, indexOf
    // would give -1 and the sum 0, which the assertion below catches.
    const qsizetype firstLine = whole.indexOf('\n') + 1;
    ASSERT_GT(firstLine, 0);
    // Each case has the bytes left in the file and the years the message must name. Four bytes of
    // the second line do not count as a listed year, so 2009 is named there along with 2010.
    const struct {
        const char *how;
        QByteArray left;
        QStringList again;
    } cuts[] = {
        {"emptied", QByteArray(), {QStringLiteral("2008"), QStringLiteral("2009"), QStringLiteral("2010")}},
        {"cut after its first line", whole.left(firstLine), {QStringLiteral("2009"), QStringLiteral("2010")}},
        {"cut inside its second line", whole.left(firstLine + 4), {QStringLiteral("2009"), QStringLiteral("2010")}},
    };
    for (const char *language : {"esp", "cat"})
        for (const auto &cut : cuts) {
            SCOPED_TRACE(std::string(language) + ": " + cut.how);
            writeLanguage(dir / "user" / "idioma.cfg", QLatin1String(language));
            strings::interfaceSettings()
                = {QLatin1String(language), std::string_view(language) == "cat" ? 10000 : 20000};
            {
                // The inner block closes the stream, so the shortened file is written out before
                // the form reads it.
                std::ofstream out(company / "exercici.LST", std::ios::binary | std::ios::trunc);
                out.write(cut.left.constData(), cut.left.size());
            }
            messages.clear();
            show();
            QStringList years;
            modals.then([&](forms::Form &menu) {
                auto &m = static_cast<MenuStandIn &>(menu);
                for (int i = 0; i < m.ListExercicis->count(); ++i)
                    years << m.ListExercicis->lineText(i);
            });
            companies()->setListIndex(0);
            press("Abrir");
            EXPECT_EQ(years, (QStringList {QStringLiteral("2008"), QStringLiteral("2009"), QStringLiteral("2010")}));
            ASSERT_EQ(messages.messages().size(), 1u);
            EXPECT_EQ(messages.messages()[0].text,
                strings::str(YearsListedAgain, cut.again.size()).arg(cut.again.join(QStringLiteral(", "))));
            EXPECT_EQ(bytesOf(company / "exercici.LST"), whole);
            // Unloading makes the next round build its forms anew, with the language and the
            // shortened list of that round.
            for (forms::Form *f : forms::loadedForms())
                f->unloadForm();
        }
    // TearDown does not reset the interface settings, so the test that changed them puts them
    // back.
    strings::resetInterfaceSettings();
}

TEST_F(Seleccio, ASecondDoubleClickDuringTheOpeningOpensNothingAgain)
{
    ASSERT_TRUE(
        createCompany(root, {{QStringLiteral("Primera"), {}, {}, {}, QStringLiteral("12345678")}, false}).created);
    show();
    // The position is taken while the list is on screen and is in the viewport's coordinates,
    // which the simulated clicks use.
    const QRect line = companies()->visualItemRect(companies()->item(0));
    // While the fiscal-year window waits in its modal showing, the same line is double-clicked again.
    modals.then([&](forms::Form &) { QTest::mouseDClick(companies()->viewport(), Qt::LeftButton, {}, line.center()); });
    QTest::mouseClick(companies()->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(companies()->viewport(), Qt::LeftButton, {}, line.center());
    // A second opening would add another "FormMenu" to this list.
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormMenu")});
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Seleccio, BackFromTheFiscalYearWindowAnotherCompanyShowsOnlyItsYears)
{
    for (const char *nif : {"11111111", "22222222"})
        ASSERT_TRUE(
            createCompany(root, {{QStringLiteral("Empresa"), {}, {}, {}, QString::fromLatin1(nif)}, false}).created);
    appendYear(root / "11111111.EMP", {QStringLiteral("2008"), QStringLiteral("Euros")});
    appendYear(root / "22222222.EMP", {QStringLiteral("2010"), QStringLiteral("Euros")});
    QStringList years;
    // Clearing first makes years hold just what the list contains at this showing. The window
    // stays loaded between the two openings, so if the opening code did not empty its list, the
    // second reading would be 2008 and 2010.
    const auto readYears = [&years](forms::Form &menu) {
        auto &m = static_cast<MenuStandIn &>(menu);
        years.clear();
        for (int i = 0; i < m.ListExercicis->count(); ++i)
            years << m.ListExercicis->lineText(i);
    };
    show();
    modals.then(readYears);
    companies()->setListIndex(0);
    press("Abrir");
    EXPECT_EQ(years, QStringList {QStringLiteral("2008")});
    ASSERT_NE(forms::loadedForm<MenuStandIn>(), nullptr); // still loaded when the selection shows again

    // The first opening unloaded the selection, so it is shown anew and w is set again.
    show();
    modals.then(readYears);
    companies()->setListIndex(row(QStringLiteral("22222222")));
    press("Abrir");
    EXPECT_EQ(years, QStringList {QStringLiteral("2010")});
    EXPECT_EQ(app().company.DirExercici, root / "22222222.EMP");
}

TEST_F(Seleccio, ACompanyWithoutItsRecordDoesNotOpen)
{
    // This puts the company in the list only. Its folder is created next but holds no record file,
    // which is what stops the opening.
    appendCompany(root, {QStringLiteral("Sin datos"), QStringLiteral("11111111")});
    fs::create_directories(root / "11111111.EMP");
    show();
    companies()->setListIndex(0);
    press("Abrir");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(6995));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_TRUE(modals.shown().isEmpty());
    EXPECT_TRUE(w->isLoaded());
    // The company folder is already set in the application state when the opening is refused, and
    // it stays set.
    EXPECT_EQ(app().company.DirExercici, root / "11111111.EMP");
}

TEST_F(Seleccio, DeletingACompany)
{
    ASSERT_TRUE(
        createCompany(root, {{QStringLiteral("Primera"), {}, {}, {}, QStringLiteral("12345678")}, false}).created);
    ASSERT_TRUE(
        createCompany(root, {{QStringLiteral("Segunda"), {}, {}, {}, QStringLiteral("87654321")}, false}).created);
    // A year in the company's list is enough to have the deletion refused.
    appendYear(root / "12345678.EMP", {QStringLiteral("2008"), QStringLiteral("Euros")});
    show();
    companies()->setListIndex(0);
    // The question quotes the list line in full, so the line is read before anything can change
    // it.
    const QString entry = companies()->lineText(0);

    messages.answer(forms::vbNo);
    press("eliminar");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(24) + str(25) + QStringLiteral("\n\n       ") + entry);
    EXPECT_EQ(messages.messages()[0].style, forms::vbYesNo | forms::vbQuestion);
    EXPECT_EQ(companies()->count(), 2);

    messages.clear();
    messages.answer(forms::vbYes);
    press("eliminar");
    // The first text is the question, already checked above; what counts here is that exactly one
    // more box follows, with the refusal.
    EXPECT_EQ(messages.texts(), (QStringList {messages.messages()[0].text, str(26) + str(27)}));
    EXPECT_EQ(messages.messages()[1].style, forms::vbInformation);
    EXPECT_TRUE(fs::exists(root / "12345678.EMP"));

    // The list lost the year, but another program has it open: refused naming it.
    messages.clear();
    removeYear(root / "12345678.EMP", QStringLiteral("2008"));
    fs::create_directories(root / "12345678.EMP" / "2008");
    {
        // The year folder is held as long as this object lives, so it must outlast the press. The
        // end of the block releases it, which lets the last deletion go through.
        const dao::FolderUse::Taking open
            = dao::FolderUse::take(root / "12345678.EMP" / "2008", dao::FolderUse::Mode::Shared);
        messages.answer(forms::vbYes);
        press("eliminar");
    }
    EXPECT_EQ(messages.texts(),
        (QStringList {messages.messages()[0].text, str(shell::CompanyYearInUse).arg(QStringLiteral("2008"))}));
    EXPECT_EQ(messages.messages()[1].style, forms::vbCritical);
    EXPECT_TRUE(fs::exists(root / "12345678.EMP" / "2008"));

    messages.clear();
    companies()->setListIndex(0);
    messages.answer(forms::vbYes);
    press("eliminar");
    // Only the question appears: a deletion that succeeds says nothing more. The folder goes with
    // the 2008 folder inside it, and the other company keeps its record.
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_FALSE(fs::exists(root / "12345678.EMP"));
    ASSERT_EQ(companies()->count(), 1);
    EXPECT_TRUE(companies()->lineText(0).endsWith(QStringLiteral("87654321")));
    EXPECT_TRUE(fs::exists(root / "87654321.EMP" / "87654321.Dat"));
}

TEST_F(Seleccio, HelpOnTheCompanies)
{
    show();
    key(Qt::Key_F1);
    press("Ayuda");
    press("Nuevo");
    press("Ajuda3");
    // F1, "Ayuda" and "Ajuda3" each open the help once, and "Nuevo" opens none. All three must
    // lead to the same page in the same window mode.
    ASSERT_EQ(opened.size(), 3u);
    for (const auto &[url, mode] : opened) {
        EXPECT_EQ(url,
            QUrl::fromLocalFile(
                QString::fromStdString(helpFile(app().folders.shipped, QStringLiteral("empresas")).string())));
        EXPECT_EQ(mode, vbMaximizedFocus);
    }
}

} // namespace
