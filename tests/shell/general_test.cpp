/*
 * Checks the shell's shared helpers: key and amount formatting, text clean-up, status bar, menu
 * lock, print notices, failure messages and the closing of windows. Most tests call one helper
 * over a table of cases and compare results, with the application state reset around them. The
 * notice and trap tests need a running Qt application and read the message boxes through a
 * recorder. The window tests load small forms that write to one shared log when asked to close, so
 * the order of the log shows which were asked and when. Settings and hooks are process-wide, so a
 * test that changes them must put them back.
 */
#include "shell/common/general_windows.h"

#include "platform/dao/database.h"
#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/status_panels.h"
#include "platform/forms/trap.h"
#include "platform/report/report_error.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace shell;
using text::Currency;

namespace {

// Tests here write to app() directly, such as the separator and the currency name. Resetting on
// both sides keeps those values from reaching the next test, even when an expectation fails
// halfway.
class General : public testing::Test {
protected:
    void SetUp() override { resetApp(); }
    void TearDown() override { resetApp(); }
};

TEST_F(General, DecimalKeyGivesTheConfiguredSeparator)
{
    // The numbers are character codes, 44 the comma and 46 the point. With 44 configured, typing
    // 46 must come out as 44.
    struct Case {
        int configured, typed, expected;
    } cases[] = {
        {44, 46, 44}, {44, 44, 44}, {46, 44, 46}, {46, 46, 46}, // either key gives the configured one
        {0, 44, 46}, {0, 46, 44}, // none configured yet: they swap
        {44, 13, 13}, {44, 8, 8}, {46, 55, 55}, // Enter, Backspace, digits pass
    };
    for (const Case &c : cases) {
        app().ui.SeparadorDecimal = c.configured;
        // The helper changes the key through its argument and also returns it, so it needs a
        // variable of its own and both results are compared.
        int key = c.typed;
        EXPECT_EQ(Separador_Decimal(key), c.expected) << c.configured << " " << c.typed;
        EXPECT_EQ(key, c.expected);
    }
}

TEST_F(General, AmountAndPriceForms)
{
    EXPECT_EQ(Format_Import(Currency::parse(QStringLiteral("1234,5"))), QStringLiteral("1.234,50"));
    EXPECT_EQ(Format_Import(dao::Value(QStringLiteral("1234,5"))), QStringLiteral("1.234,50"));
    EXPECT_EQ(Format_Import(dao::Value(12)), QStringLiteral("12,00"));
    EXPECT_EQ(Format_Preu(Currency::parse(QStringLiteral("2,5"))), QStringLiteral("2,500"));
    EXPECT_THROW(Format_Import(dao::Value()), text::CurrencyError); // a Null field
    // The currency name decides the decimals. With exactly "Ptes." the amount is rounded to whole
    // units, so 1234,56 becomes 1.235; the near misses below, in case or final point, keep two
    // decimals.
    app().year.Moneda = QStringLiteral("Ptes.");
    EXPECT_EQ(Format_Import(Currency::parse(QStringLiteral("1234,56"))), QStringLiteral("1.235"));
    for (const char *other : {"ptes.", "Ptes", "Euros"}) {
        app().year.Moneda = QString::fromUtf8(other);
        EXPECT_EQ(Format_Import(Currency::parse(QStringLiteral("1234,56"))), QStringLiteral("1.234,56")) << other;
    }
}

TEST_F(General, AmountTexts)
{
    // A lone minus counts as an amount although it holds no digit, while empty text does not.
    // Point and comma both pass as decimal mark, but a second comma or a number too large is
    // refused.
    struct Case {
        const char *text;
        bool ok;
    } cases[] = {
        {"-", true},
        {"", false},
        {"12,5", true},
        {"12.5", true},
        {"1.234,56", true},
        {"abc", false},
        {"12,5,3", false},
        {"999999999999999999", false},
        {"-12", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Es_Import(QString::fromUtf8(c.text)), c.ok) << c.text;
}

TEST_F(General, OnlyDigits)
{
    // Digits are gathered across whatever stands between them, so "a-1/2-3b" reads 123. Text
    // without digits has two outcomes: empty gives 0, but "abc" gives 1.
    struct Case {
        const char *text;
        qint32 value;
    } cases[] = {{"", 0}, {"abc", 1}, {"0", 0}, {"a-1/2-3b", 123}, {"00012", 12}, {"2147483647", 2147483647}};
    for (const Case &c : cases)
        EXPECT_EQ(Nomes_Digits(QString::fromUtf8(c.text)), c.value) << c.text;
    // 2147483647 is the largest qint32, so one more must throw instead of wrapping to a negative
    // number.
    EXPECT_THROW(Nomes_Digits(QStringLiteral("2147483648")), std::overflow_error);
    EXPECT_THROW(Nomes_Digits(QStringLiteral("12345678901")), std::overflow_error);
}

TEST_F(General, SmallRules)
{
    EXPECT_EQ(Color_Focus(QStringLiteral("focus")), QStringLiteral("&HC0FFC0"));
    EXPECT_EQ(Color_Focus(QStringLiteral("Focus")), QStringLiteral("&HFFFFFF"));
    EXPECT_EQ(Color_Focus(QStringLiteral("nofocus")), QStringLiteral("&HFFFFFF"));
    // Zero is the one input here that gives true; 1 and -1 both count as set, so callers may pass
    // either form of a true flag.
    EXPECT_TRUE(Inverteix(0));
    EXPECT_FALSE(Inverteix(1));
    EXPECT_FALSE(Inverteix(-1));
    // The apostrophe becomes the acute accent, "+" and "%" go, every blank stays.
    QString typed = QStringLiteral(" L'Àncora d'O'Neill +34 % ’ ");
    // Two blanks follow 34 because the "%" between them goes and its neighbours stay. The
    // typographic apostrophe is kept as well; the straight one alone is replaced.
    const QString cleaned = QStringLiteral(" L´Àncora d´O´Neill 34  ’ ");
    EXPECT_EQ(Neteja_Text_SQL(typed), cleaned);
    // The text is cleaned in place as well as returned, so a caller's own variable changes too.
    EXPECT_EQ(typed, cleaned);
    QString signs = QStringLiteral("%+'");
    EXPECT_EQ(Neteja_Text_SQL(signs), QStringLiteral("´"));
}

TEST_F(General, StatusTextAndMenuLock)
{
    Missatge_Barra(QStringLiteral("Procesando..."));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), QStringLiteral("Procesando..."));
    Missatge_Barra(QString());
    EXPECT_TRUE(forms::statusPanels().text(forms::StatusPanels::Status).isEmpty());
    Activa_Menus(false); // no main window: nothing happens
    std::vector<bool> seen;
    installActivaMenus([&](bool f) { seen.push_back(f); });
    Activa_Menus(false);
    Activa_Menus(true);
    // The hook holds a reference to the local vector, so it must be taken out before the test
    // returns.
    installActivaMenus({});
    EXPECT_EQ(seen, (std::vector<bool> {false, true}));
}

// Prints made without a printer, each a PDF: told once the road that made
// them is over (its hourglass gone, its own status texts written), the
// files of one road in one box, and kept on the status bar past the
// emptying of the status text, until another text replaces it.
TEST_F(General, PrintsWithoutAPrinterAreToldTogetherOnceTheirRoadIsOver)
{
    forms::test::ensureApplication();
    forms::test::MsgBoxRecorder messages;
    const QString invoice = QStringLiteral("/home/ana/Factura 4 - CLIENTE ALFA.pdf");
    const QString receipt = QStringLiteral("/home/ana/Recibo 4 - CLIENTE ALFA.pdf");
    // The hourglass stands for work still going on. While it is up, both prints are held back, and
    // the 200 ms wait below gives a box that comes too early the chance to show itself.
    forms::setBusyPointer(true);
    tellPrintedToFile(invoice);
    tellPrintedToFile(receipt);
    QTest::qWait(200);
    EXPECT_TRUE(messages.texts().isEmpty());
    // Written after the prints but before the work ends: the notice must still replace this text
    // on the status bar.
    Missatge_Barra(QStringLiteral("Limpiando..."));
    forms::setBusyPointer(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }));
    // Two prints share one text, their paths joined by a line break in the order they were told.
    // The status bar has room for one and names the last, the receipt.
    EXPECT_EQ(messages.texts(), QStringList {strings::str(9910).arg(invoice + QLatin1Char('\n') + receipt)});
    // The mask 0x70 keeps the icon bits of the style, so the buttons chosen do not affect the
    // comparison.
    EXPECT_EQ(messages.messages().front().style & 0x70, forms::vbInformation);
    const auto status = [] { return forms::statusPanels().text(forms::StatusPanels::Status); };
    EXPECT_EQ(status(), strings::str(9830).arg(receipt));
    Missatge_Barra(QString());
    EXPECT_EQ(status(), strings::str(9830).arg(receipt));

    // One print alone, in its own words.
    messages.clear();
    tellPrintedToFile(invoice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }));
    EXPECT_EQ(messages.texts(), QStringList {strings::str(9830).arg(invoice)});
    Missatge_Barra(QStringLiteral("Procesando..."));
    EXPECT_EQ(status(), QStringLiteral("Procesando..."));
    Missatge_Barra(QString());
}

// A window's handler that fails ends in the trap, which tells the failure
// in the interface language: a data-layer failure in our words, the engine's
// only after them and the statement never; a print that failed on its data as
// that failure.
TEST_F(General, TheTrapTellsAFailureInTheInterfaceLanguage)
{
    forms::test::ensureApplication();
    forms::test::MsgBoxRecorder messages;
    QTemporaryDir dir;
    const std::filesystem::path gest = std::filesystem::path(dir.path().toStdString()) / "gest.mdb";
    dao::Database::create(gest);
    // Named but not created, so opening it fails; gest.mdb does exist and fails later, on the
    // statement.
    const std::filesystem::path missing = std::filesystem::path(dir.path().toStdString()) / "cartera.mdb";
    struct Case {
        const char *what;
        std::function<void()> handler;
        const char *words;
    };
    const Case cases[] {
        {"a refused statement", [&] { dao::Database::open(gest).execute(QStringLiteral("DELETE FROM Nowhere")); },
            "Error de base de dades a gest.mdb: la base de dades no ha acceptat l'operació (no such table: Nowhere)"},
        {"a print without its data",
            [&] {
                try {
                    dao::Database::open(missing);
                } catch (const dao::Error &e) {
                    // The original exception travels inside the report's error and has to be taken
                    // here, within the catch, where it is still current. The expected words are
                    // those of the data failure, with nothing about a report.
                    throw report::ReportError(
                        report::ReportError::Kind::DataFile, QString::fromUtf8(e.what()), std::current_exception());
                }
            },
            "Error de base de dades a cartera.mdb: no existeix o no es pot obrir"},
    };
    // Set before the loop because the expected heading, text 9100, is looked up in the same
    // language as the message. The setting is global, hence the reset at the end.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    for (const Case &c : cases) {
        messages.clear();
        // A handler that throws makes guarded return false instead of letting the exception
        // through; the message is then a heading, a blank line and the failure's words.
        EXPECT_FALSE(forms::guarded(nullptr, c.handler)) << c.what;
        EXPECT_EQ(
            messages.texts(), QStringList {strings::str(9100) + QStringLiteral("\n\n") + QString::fromUtf8(c.words)})
            << c.what;
    }
    strings::resetInterfaceSettings();
}

TEST_F(General, LanguageBase)
{
    // Keys compare exactly: another case, a trailing space or an unknown language gives base 0.
    struct Case {
        const char *key;
        int base;
    } cases[] = {{"esp", 20000}, {"cat", 10000}, {"", 0}, {"ESP", 0}, {"Cat", 0}, {"eng", 0}, {"esp ", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(Base_Idioma(QString::fromUtf8(c.key)), c.base) << c.key;
}

// Windows that note when they are asked to close, one of which closes the
// others while it closes itself, and one that refuses.
std::vector<std::string> &closings()
{
    static std::vector<std::string> log;
    return log;
}

class OlderWindow : public forms::Form {
protected:
    void onQueryUnload(bool &, forms::UnloadMode) override { closings().push_back("older"); }
};

// Closes the other windows from inside its own unload, so the closing of all runs while this form
// is still being closed. It logs first, which puts "closing" ahead of whatever it closes.
class ClosingWindow : public forms::Form {
protected:
    void onQueryUnload(bool &, forms::UnloadMode) override
    {
        closings().push_back("closing");
        Tanca_Finestres();
    }
};

class NewerWindow : public forms::Form {
protected:
    void onQueryUnload(bool &, forms::UnloadMode) override { closings().push_back("newer"); }
};

// Setting Cancel keeps the form loaded, so unloadForm cannot get rid of it and the tests have to
// delete it.
class RefusingWindow : public forms::Form {
protected:
    void onQueryUnload(bool &Cancel, forms::UnloadMode) override
    {
        closings().push_back("refusing");
        Cancel = true;
    }
};

class ClosingWindows : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }
    void SetUp() override { closings().clear(); }
    // Forms that refuse are deleted directly, the others unloaded. Deferred deletions are then
    // delivered by hand, since no event loop runs between tests to do it.
    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            if (!dynamic_cast<RefusingWindow *>(f))
                f->unloadForm();
        if (auto *r = forms::loadedForm<RefusingWindow>())
            delete r;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ClosingWindows, AClosingWindowClosesThoseLoadedBeforeIt)
{
    forms::form<OlderWindow>();
    forms::form<ClosingWindow>();
    forms::form<NewerWindow>();
    forms::setBusyPointer(true);
    // The log holds "closing" once, so the form is not asked again by its own call, and the newer
    // window is not asked at all. The hourglass set above must be down afterwards.
    EXPECT_TRUE(forms::form<ClosingWindow>().unloadForm());
    EXPECT_EQ(closings(), (std::vector<std::string> {"closing", "older"}));
    EXPECT_EQ(forms::loadedForm<OlderWindow>(), nullptr);
    EXPECT_NE(forms::loadedForm<NewerWindow>(), nullptr);
    EXPECT_FALSE(forms::isBusyPointer());
}

TEST_F(ClosingWindows, AWindowThatRefusesIsAskedOnce)
{
    forms::form<RefusingWindow>();
    forms::form<NewerWindow>();
    // The refusing window was loaded first, and its refusal ends the pass: the newer one is not
    // even asked.
    Tanca_Finestres();
    EXPECT_EQ(closings(), std::vector<std::string> {"refusing"});
    EXPECT_NE(forms::loadedForm<NewerWindow>(), nullptr);

    // Deleting skips the question a normal unload would ask, and the posted event must be
    // delivered at once for the form to be gone before the next pass.
    forms::loadedForm<RefusingWindow>()->deleteLater(); // out of the way: the rest all close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closings().clear();
    forms::form<OlderWindow>();
    Tanca_Finestres();
    // Load order decides, not the class names: the newer window is left from the first half and
    // the older one was loaded after it.
    EXPECT_EQ(closings(), (std::vector<std::string> {"newer", "older"}));
    EXPECT_TRUE(forms::loadedForms().isEmpty());
}

TEST_F(ClosingWindows, ClosingTheOthersKeepsTheCallerTheNamedAndTheRefusing)
{
    forms::form<OlderWindow>();
    forms::form<RefusingWindow>();
    forms::Form &caller = forms::form<ClosingWindow>();
    // Windows to keep are matched by object name, so this one takes the name passed below.
    forms::form<NewerWindow>().setObjectName(QStringLiteral("FormMDI"));
    closeOtherWindows(&caller, {QStringLiteral("FormMDI")});
    EXPECT_EQ(closings(), (std::vector<std::string> {"older", "refusing"}));
    EXPECT_EQ(forms::loadedForms(),
        (QList<forms::Form *> {forms::loadedForm<RefusingWindow>(), &caller, forms::loadedForm<NewerWindow>()}));

    closings().clear();
    // Without names to keep, the last window goes too. It is asked after the refusing one, so here
    // a refusal does not stop the pass, unlike in Tanca_Finestres.
    closeOtherWindows(&caller);
    EXPECT_EQ(closings(), (std::vector<std::string> {"refusing", "newer"}));
    EXPECT_EQ(forms::loadedForms(), (QList<forms::Form *> {forms::loadedForm<RefusingWindow>(), &caller}));
}

} // namespace
