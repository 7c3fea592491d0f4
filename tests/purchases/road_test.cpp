// The typing road of the received-invoice window: an invoice typed from the
// day to the save with Enter alone, the look-back to the first empty field,
// the filters while typing, the default month and the month lock.
#include "window_fixture.h"

#include "platform/dao/recordset.h"
#include "platform/forms/flex_grid.h"
#include "platform/strings/strings.h"
#include "purchases/purchases.h"
#include "shell/companies/blockmes.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QLabel>

using purchases::FormCompres;

namespace purchasestest {
namespace {

using forms::test::child;

using strings::str;

// Drives the real window through key presses and focus changes, then checks which widget holds the
// focus and what reached the file. A test calls buildYear first, since the window needs a year
// with a supplier and an account, and then opens the window, mostly through started().
class RoadTest : public WindowTest {
protected:
    // The names are stored as "Acme" and "Luz", so the tests can type "ac" and "lu" and see them
    // completed. The treasury flag matters to the road: with it on, Enter stops once more, at
    // ListEntitats.
    void buildYear(bool treasury)
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        build(o);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Acme");
        testsupport::addSupplier(yearDir, s);
        addAccount("Serveis", QStringLiteral("Luz"));
    }
    // Chooses entry 1 of ComboOP before the entry is started, and leaves the focus in the day
    // field, ready for typing. Month locks that a test needs from the start are set before this
    // call.
    FormCompres &started()
    {
        FormCompres &w = open();
        child<forms::ComboBox>(&w, "ComboOP")->setListIndex(1);
        startEntry(w);
        return w;
    }
    // Ticks a box for each locked month and clears the one for the open month. lockAllBut(5)
    // leaves only May open; std::nullopt locks all twelve. Since each box is written either way, a
    // second call replaces the first.
    void lockAllBut(std::optional<int> open)
    {
        shell::blockmes &locks = forms::form<shell::blockmes>();
        for (int m = 1; m <= 12; ++m)
            forms::test::child<QCheckBox>(&locks, "chkmesos", m)->setChecked(!open || m != *open);
    }
    // Types into whatever has the focus, so a wrong focus earlier sends the text to another field.
    // With no text, only Return is pressed and the field keeps what it holds.
    void enter(FormCompres &w, const QString &text = {})
    {
        if (!text.isEmpty())
            type(w, text);
        key(w, Qt::Key_Return);
    }
    // Opens the file afresh at each call, so the count is what the save has written and not what
    // the window shows.
    qint64 invoices()
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        return db.scalar(QStringLiteral("SELECT count(*) FROM FrasIN")).toLong();
    }
};

// Walks the whole road twice, without and with the treasury, checking the focus after each Enter
// up to the withholding. The shown bases are then passed in a loop until a row appears in FrasIN.
TEST_F(RoadTest, AnInvoiceTypedWithEnterAloneIsStored)
{
    struct Mode {
        const char *name;
        bool treasury;
    };
    for (const Mode &mode : {Mode {"treasury off", false}, Mode {"treasury on", true}}) {
        SCOPED_TRACE(mode.name);
        buildYear(mode.treasury);
        FormCompres &w = started();
        // An assertion that stops the test, because everything after it is typed blind into the
        // focused widget.
        ASSERT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));
        enter(w, QStringLiteral("15"));
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtMes"));
        enter(w, QStringLiteral("3"));
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtProveidor"));
        enter(w, QStringLiteral("ac"));
        EXPECT_EQ(child<QLineEdit>(&w, "txtProveidor")->text(), QStringLiteral("ACME"));
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDespesa"));
        enter(w, QStringLiteral("lu"));
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtdescripcio"));
        // Enter on the empty number puts in a "-", which the save later replaces with the entry
        // number.
        enter(w);
        EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QStringLiteral("-"));
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtTotal"));
        // Emptied first so that the typed digits are not added to text already in the field.
        child<QLineEdit>(&w, "txtTotal")->clear();
        enter(w, QStringLiteral("121,72"));
        EXPECT_EQ(w.focusWidget(), child<forms::ComboBox>(&w, "CmbIva"));
        key(w, Qt::Key_Down); // 21 %, after "0"
        EXPECT_EQ(child<forms::ComboBox>(&w, "CmbIva")->currentText(), QStringLiteral("21"));
        enter(w);
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtBaseIRPF"));
        // Broken down into parts that add up to the total as shown.
        EXPECT_EQ(child<QLineEdit>(&w, "txtBase1")->text(), QStringLiteral("100,60"));
        // 121,72 / 1,21 is 100,595 and a little more, so the base is 100,60. 21 % of that is
        // 21,126, which would round to 21,13 and give 121,73; the VAT is therefore the total less
        // the base, 21,12.
        EXPECT_EQ(child<QLineEdit>(&w, "txtIVA1")->text(), QStringLiteral("21,12"));
        enter(w);
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtTipus"));
        enter(w);
        EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtRetencio"));
        enter(w);
        if (mode.treasury) {
            EXPECT_EQ(w.focusWidget(), child<forms::ComboBox>(&w, "ListEntitats"));
            enter(w);
        }
        // Through the shown bases; Enter in the last saves.
        for (int guard = 0; guard < 4 && invoices() == 0; ++guard) {
            // Four rounds at most, so a save that never comes ends in a failed count below and not
            // in an endless loop.
            ASSERT_TRUE(qobject_cast<QLineEdit *>(w.focusWidget())) << guard;
            enter(w);
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(invoices(), 1);
        {
            dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
            dao::Recordset r
                = db.openRecordset(QStringLiteral("SELECT Base1, Iva1, Exempta, TOTAL, descripcio FROM FrasIN"));
            EXPECT_EQ(r.field(0).toCurrency(), text::Currency::parse(QStringLiteral("100,60")));
            EXPECT_EQ(r.field(1).toCurrency(), text::Currency::parse(QStringLiteral("21,12")));
            // 100,60 + 21,12 uses up the 121,72, so nothing is left over as exempt.
            EXPECT_EQ(r.field(2).toCurrency(), text::Currency());
            EXPECT_EQ(r.field(3).toCurrency(), text::Currency::parse(QStringLiteral("121,72")));
            // The year had no invoices, so the "-" became entry number 1.
            EXPECT_EQ(r.field(4).toString(), QStringLiteral("1"));
        }
        EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
        // The log tells the number the save gave, not the "-" typed.
        QStringList logged;
        for (int row = 0; row < child<forms::FlexGrid>(&w, "ListRegistres")->rowCount(); ++row)
            logged << child<forms::FlexGrid>(&w, "ListRegistres")->textMatrix(row, 0);
        EXPECT_TRUE(logged.contains(QStringLiteral("Descrip.: 1"))) << logged.join(QLatin1Char('|')).toStdString();
        // The framework runs TearDown and SetUp once per test, so the second mode gets its fresh
        // company here. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// The invoice already has its rates, so Enter in the total goes straight to the withholding base,
// where a new invoice would stop at CmbIva.
TEST_F(RoadTest, AReopenedInvoicePassesOverTheRateCombo)
{
    buildYear(false);
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 3;
    inv.data = text::Date(2008, 3, 15);
    inv.NomProveidor = QStringLiteral("ACME");
    inv.rates[1] = {text::Currency::fromUnits(100), text::Currency::fromUnits(21), text::Currency::fromUnits(21)};
    inv.descripcio = QStringLiteral("F7");
    inv.Grup = 62;
    inv.NomCompte = QStringLiteral("LUZ");
    testsupport::addReceivedInvoice(yearDir, inv);
    FormCompres &w = open();
    purchases::Modifica_FraIN(QStringLiteral("3"));
    ASSERT_EQ(child<forms::Label>(&w, "lblOrdre")->caption(), QStringLiteral("3"));
    focus(child<QLineEdit>(&w, "txtTotal"));
    enter(w);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtBaseIRPF"));
    // Three Enters pass txtBaseIRPF, txtTipus and txtRetencio; with the treasury off there is no
    // bank to pass.
    enter(w);
    enter(w);
    enter(w);
    // The invoice is in the file from the start, so the row count cannot tell when the save
    // happens. The loop watches the number in lblOrdre, which the save clears.
    for (int guard = 0; guard < 4 && child<forms::Label>(&w, "lblOrdre")->caption() == QLatin1String("3"); ++guard)
        enter(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    // Still one row: the save updated invoice 3 and did not add another.
    EXPECT_EQ(invoices(), 1);
    EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
}

TEST_F(RoadTest, EnteringAFieldLooksBackToTheFirstEmptyOne)
{
    buildYear(false);
    FormCompres &w = started();
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
    // Day and month are filled, so the look-back from the total ends at the supplier, the first
    // gap on the road.
    focus(child<QLineEdit>(&w, "txtTotal"));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtProveidor"));
    child<QLineEdit>(&w, "txtDia")->clear();
    child<QLineEdit>(&w, "txtMes")->clear();
    // The count is taken here because earlier steps may have beeped; only the one jump that
    // follows is measured.
    const int before = beeps.count();
    focus(child<QLineEdit>(&w, "txtMes"));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));
    EXPECT_EQ(beeps.count(), before + 1);
}

TEST_F(RoadTest, TypingFiltersAndEmptyFields)
{
    buildYear(false);
    FormCompres &w = started();
    // No day has three digits: the field ends up empty, not cut to 12, and there is a beep.
    type(w, QStringLiteral("123"));
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_GE(beeps.count(), 1);
    typeHeader(w);
    showVatPanel(w);
    focus(child<QLineEdit>(&w, "txtTipus"));
    child<QLineEdit>(&w, "txtTipus")->setText(QStringLiteral("15"));
    // setText bypasses the key filter, and end(false) puts the cursor last with nothing selected.
    // A "-" let through would therefore show as "15-" and not replace the text.
    child<QLineEdit>(&w, "txtTipus")->end(false);
    type(w, QStringLiteral("-"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtTipus")->text(), QStringLiteral("15"));
    QLineEdit *base = child<QLineEdit>(&w, "txtBase2");
    focus(base);
    base->setText(QStringLiteral("10"));
    base->end(false);
    type(w, QStringLiteral("+"));
    EXPECT_EQ(base->text(), QStringLiteral("10"));
    focus(child<QLineEdit>(&w, "txtTotal"));
    child<QLineEdit>(&w, "txtTotal")->clear();
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtTotal"));
    // The total is filled again before moving on, so the look-back finds no gap there.
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("121"));
    focus(child<QLineEdit>(&w, "txtBaseIRPF"));
    child<QLineEdit>(&w, "txtBaseIRPF")->clear();
    key(w, Qt::Key_Return);
    // Enter in the emptied field only puts in the 0; the focus stays, and it takes another Enter
    // to go on.
    EXPECT_EQ(child<QLineEdit>(&w, "txtBaseIRPF")->text(), QStringLiteral("0"));
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtBaseIRPF"));
}

TEST_F(RoadTest, TheOnlyOpenMonthIsFilledAndALockedMonthIsRefused)
{
    buildYear(false);
    lockAllBut(5);
    FormCompres &w = started();
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
    // Entering the month field is enough to put in the one open month, even over the 3 already
    // there.
    focus(child<QLineEdit>(&w, "txtMes"));
    EXPECT_EQ(child<QLineEdit>(&w, "txtMes")->text(), QStringLiteral("5"));
    lockAllBut(std::nullopt);
    child<QLineEdit>(&w, "txtMes")->clear();
    focus(child<QLineEdit>(&w, "txtDia"));
    child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
    child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
    focus(child<QLineEdit>(&w, "txtMes"));
    // Every month is locked now, so Enter on the 3 brings message 622, empties day and month and
    // returns to the day.
    key(w, Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList {str(622)});
    EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&w, "txtMes")->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtDia"));
}

TEST_F(RoadTest, TheLastShownBaseSavesUnlessTheFourthHoldsAMinus)
{
    buildYear(false);
    FormCompres &w = started();
    typeHeader(w);
    child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("121"));
    showVatPanel(w);
    child<QLineEdit>(&w, "txtBase4")->show();
    child<QLineEdit>(&w, "txtBase4")->setText(QStringLiteral("5"));
    child<QLineEdit>(&w, "txtBase3")->hide(); // a slot whose rate is 0
    focus(child<QLineEdit>(&w, "txtBase4"));
    // Going back from the fourth base skips the hidden third; Enter from txtIVA2 below skips it
    // going forward.
    key(w, Qt::Key_Up);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtBase2"));
    focus(child<QLineEdit>(&w, "txtIVA2"));
    child<QLineEdit>(&w, "txtIVA2")->setText(QStringLiteral("21"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, "txtBase4"));
    // The fourth base is the last one shown, where Enter would save. A lone minus there holds the
    // save back, so no row is written.
    child<QLineEdit>(&w, "txtBase4")->setText(QStringLiteral("-"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(invoices(), 0);
}

} // namespace
} // namespace purchasestest
