// Preparing the report control for a print: nothing of the previous report
// left behind, the printer check and its message, the user's margins.
#include "year_fixture_mdi.h"

#include "platform/forms/msgbox.h"
#include "platform/report/crystal.h"
#include "platform/report/report_error.h"
#include "shell/settings/no_printer.h"
#include "shell/settings/report_setup.h"

using namespace mditest;

namespace {

class ReportSetup : public YearFixture {
protected:
    // The printer check and the report control are reached through shell functions and not owned
    // by the fixture, so what a test set there is put back before the base class tears down.
    void TearDown() override
    {
        shell::installPrinterCheck({});
        shell::crystal().reset();
        shell::crystal().setWholeUnits(false);
        // Walks the four margin setters as member pointers; they can share one list only because
        // their signatures are the same.
        for (auto set : {&report::Crystal::setMarginLeft, &report::Crystal::setMarginRight,
                 &report::Crystal::setMarginTop, &report::Crystal::setMarginBottom})
            (shell::crystal().*set)(0);
        YearFixture::TearDown();
    }
};

TEST_F(ReportSetup, ResetLeavesNothingOfThePreviousReport)
{
    report::Crystal &c = shell::crystal();
    c.setReportFileName(QStringLiteral("llibrei1"));
    for (int i = 0; i < report::Crystal::DataFileCount; ++i)
        c.setDataFile(i, yearDir / "FrasOUT.mdb");
    // Fills slots 0 to 40, while the report after the reset sets just 0 to 5. Slot 6, for example,
    // would still hold F6= 'anterior' if the reset passed over it.
    for (int slot = 0; slot <= 40; ++slot)
        c.setFormula(slot, QStringLiteral("F%1= 'anterior'").arg(slot));
    c.setSelectionFormula(QStringLiteral("{FrasOut.Ordre} > 3"));
    c.setSortField(0, QStringLiteral("+{FrasOut.data}"));

    shell::Neteja_Informe();
    // The next report sets only its first six slots: none of the earlier values shows.
    for (int slot = 0; slot <= 5; ++slot)
        c.setFormula(slot, QStringLiteral("Nom= 'nuevo'"));
    EXPECT_TRUE(c.reportFileName().isEmpty());
    for (int i = 0; i < report::Crystal::DataFileCount; ++i)
        EXPECT_TRUE(c.dataFile(i).empty()) << i;
    // Starts at 6 because the lower slots have just been given new formulas.
    for (int slot = 6; slot < report::Crystal::FormulaCount; ++slot)
        EXPECT_TRUE(c.formula(slot).isEmpty()) << slot;
    EXPECT_TRUE(c.selectionFormula().isEmpty());
    EXPECT_TRUE(c.sortField(0).isEmpty());
}

// Every print starts here: its amounts take the open year's currency.
TEST_F(ReportSetup, TheAmountsTakeTheOpenYearsCurrency)
{
    report::Crystal &c = shell::crystal();
    // Pesetas go first so that the euro round finds whole units switched on: the reset must write
    // the flag both ways, not merely turn it on.
    for (const auto &[currency, whole] : {std::pair {"Ptes.", true}, std::pair {"Euros", false}}) {
        shell::app().year.Moneda = QString::fromLatin1(currency);
        shell::Neteja_Informe();
        EXPECT_EQ(c.wholeUnits(), whole) << currency;
    }
}

TEST_F(ReportSetup, WithoutAPrinterTheUserIsToldAndNothingPrints)
{
    forms::test::MsgBoxRecorder messages;
    shell::installPrinterCheck([] { return false; });
    EXPECT_FALSE(shell::Hi_Ha_Impressora());
    ASSERT_EQ(messages.texts(), QStringList {QStringLiteral("Su sistema no tiene ninguna impresora disponible.")});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);

    shell::installPrinterCheck([] { return true; });
    EXPECT_TRUE(shell::Hi_Ha_Impressora());
    // Still one message, the one from the failed check: finding a printer adds none.
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST_F(ReportSetup, MarginsComeFromTheSettingsFile)
{
    // The file's order is left, right, top, bottom. Four different values make a swapped pair
    // visible.
    writeProgramFile("marge.cfg", {{qint64(300), qint64(200), qint64(400), qint64(500)}});
    shell::FormMDI &mdi = loadMainWindow();
    shell::Marges_Informe();
    report::Crystal &c = mdi.Crystal();
    EXPECT_EQ(c.marginLeft(), 300);
    EXPECT_EQ(c.marginRight(), 200);
    EXPECT_EQ(c.marginTop(), 400);
    EXPECT_EQ(c.marginBottom(), 500);
}

TEST_F(ReportSetup, WithoutMargeCfgTheMarginsAreZero)
{
    shell::FormMDI &mdi = loadMainWindow();
    report::Crystal &c = mdi.Crystal();
    // Margins from an earlier print are put in place first, so the zeros below prove that they are
    // overwritten and not just left unset.
    c.setMarginLeft(720);
    c.setMarginTop(720);
    shell::Marges_Informe();
    EXPECT_EQ(c.marginLeft(), 0);
    EXPECT_EQ(c.marginRight(), 0);
    EXPECT_EQ(c.marginTop(), 0);
    EXPECT_EQ(c.marginBottom(), 0);
}

TEST_F(ReportSetup, AMarginBeyondRangeIsAReportError)
{
    // The second value, the right margin, is the one refused; 300, 400 and 500 are accepted in the
    // test that reads the file.
    shell::app().ui.margins = {300, 40000, 400, 500};
    // Caught by hand because the kind of the error is checked too, which a bare check for a throw
    // would not do.
    try {
        shell::Marges_Informe();
        FAIL() << "no error";
    } catch (const report::ReportError &e) {
        EXPECT_EQ(e.kind(), report::ReportError::Kind::Setting);
    }
}

} // namespace
