// The sales window's save: its checks in order with their messages and
// focus, the rows a save writes, the end of the entry, and the reopening of
// a saved invoice from the window's own log or from another window.
#include "sales_fixture.h"

#include "platform/dao/recordset.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/report/report_error.h"
#include "shell/common/amounts.h"
#include "shell/common/billing_documents.h"
#include "shell/common/routine_names.h"
#include "shell/common/routine_registry.h"
#include "shell/companies/blockmes.h"
#include "store/year_databases.h"
#include "tests/support/test_rows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

using namespace sales;
using namespace salestest;
using forms::vbCritical;
using forms::vbNo;
using forms::vbYes;
using text::Currency;

namespace {

// Gives the save tests a company with one client, one sales type and, when asked, a bank, plus a
// complete valid entry that a test then changes in the one respect it is about. Results are read
// back from the year's database files rather than from the window, so a test can tell what was
// written from what is merely shown.
class SaveTest : public SalesTest {
protected:
    // The rows are added before the window opens, so they are there when it fills its lists. A
    // test that adds a client or a bank afterwards has to call the matching OMPLE_LLISTA routine
    // itself, as the surcharge and the two-banks tests do.
    FormVendes &openWith(bool treasury, bool billing = false)
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        o.billing = billing;
        build(o);
        shell::OpenYear &y = shell::app().year;
        // The two arrays run in parallel: 16 % goes with a surcharge of 4 %, 7 % with 1 % and 4 %
        // with 0.5 %. fromRaw counts ten-thousandths, so 5000 is 0.5. The expected amounts below
        // are worked from the first pair, so changing it changes them.
        y.IVAVendes = {Currency::fromUnits(16), Currency::fromUnits(7), Currency::fromUnits(4)};
        y.RecarrecEquiv = {Currency::fromUnits(4), Currency::fromUnits(1), Currency::fromRaw(5000)};
        testsupport::Customer cli;
        cli.nom = QStringLiteral("CLIENTE");
        cli.direccio = QStringLiteral("C/ Major 1");
        cli.poblacio = QStringLiteral("Vic");
        cli.NIF = QStringLiteral("B1234567");
        // The key is kept because the tests compare it with the Client column and use it to post
        // movements or delete the client from outside the window.
        client = testsupport::addCustomer(company.yearDir(), cli);
        addSalesType(QStringLiteral("VENTAS TEST"));
        if (treasury)
            addBank(QStringLiteral("BANCO"));
        return open();
    }
    // A whole entry of March 14th: 100 at 16 %, total 116, number "-".
    void typeEntry(FormVendes &w, const QString &total = QStringLiteral("116,00"))
    {
        // No year is typed: the date saved takes it from the open year, so 14 and 3 become 14
        // March 2008.
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        editOf(w, "txtClient")->setText(QStringLiteral("CLIENTE"));
        // The line is chosen as well as the text typed because the checks want a chosen line:
        // clearing the list index alone, with the name still in the field, is refused. The sales
        // type below works the same way.
        listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("CLIENTE")));
        editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
        listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
        editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
        // The total is set as text without leaving the field, so it is not broken down and the 100
        // and 16 below stand whatever was passed in. That is how a test gets a mismatch: 120
        // leaves 4 outside the breakdown, 90 lies below it.
        editOf(w, "txtTotal")->setText(total);
        editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
        editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,00"));
        // With the panel hidden a save outside shop mode stops, shows the panel and goes to the
        // first base. Every typed entry therefore ends by showing it, which also undoes a case
        // that hid it.
        frameOf(w, "PanelIVA")->setVisible(true);
    }
    // Opens the file anew on each call, so a query reads what has reached the database and not
    // something the window still holds.
    dao::Database db(store::DbFile f) { return dao::Database::open(store::dbFilePath(company.yearContext(), f)); }
    qint64 count(store::DbFile f, const char *table)
    {
        // The table name is put into the text because SQL takes no parameter in place of a table
        // name. The callers pass fixed names.
        return db(f).scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLong();
    }
    int logRow(FormVendes &w, const QString &text)
    {
        // Searches from the bottom, so the newest of several equal rows is found. The comparison
        // is exact, capitals included: the log shows MODIFICAR in upper case. With no such row the
        // result is -1, which callers must rule out before clicking.
        for (int r = gridOf(w, "ListRegistres")->rowCount() - 1; r >= 0; --r)
            if (gridOf(w, "ListRegistres")->textMatrix(r, 0) == text)
                return r;
        return -1;
    }
    // Set by openWith. A test that builds its company itself, as the shop test does, leaves it at
    // 0.
    qint32 client = 0;
};

TEST_F(SaveTest, ChecksRefuseInOrderWithTheirMessageAndFocus)
{
    FormVendes &w = openWith(false);
    // A case starts from a complete entry and spoils one thing, so the refusal can come from
    // nothing else. The messages are compared as a whole list, which also catches a second check
    // speaking after the first has refused.
    struct Case {
        const char *what;
        std::function<void(FormVendes &)> spoil;
        QStringList messages;
        const char *focus; // the field that gets the focus; none: the first base
    };
    const Case cases[] = {
        {"no day", [](FormVendes &f) { editOf(f, "txtDia")->clear(); }, {strings::str(635)}, "txtDia"},
        {"day 32", [](FormVendes &f) { editOf(f, "txtDia")->setText(QStringLiteral("32")); }, {strings::str(636)},
            "txtDia"},
        {"April 31st",
            [](FormVendes &f) {
                // Day and month are each acceptable alone, but April has 30 days. The date as a
                // whole fails, and this is the one case that brings two messages.
                editOf(f, "txtDia")->setText(QStringLiteral("31"));
                editOf(f, "txtMes")->setText(QStringLiteral("4"));
            },
            {strings::str(619), strings::str(637)}, "txtDia"},
        {"client not chosen", [](FormVendes &f) { listOf(f, "ListClients")->setListIndex(-1); }, {strings::str(638)},
            "txtClient"},
        {"sales type not chosen", [](FormVendes &f) { listOf(f, "ListVendes")->setListIndex(-1); }, {strings::str(641)},
            "txtTipus"},
        {"total minus", [](FormVendes &f) { editOf(f, "txtTotal")->setText(QStringLiteral("-")); }, {strings::str(643)},
            "txtTotal"},
        {"total empty", [](FormVendes &f) { editOf(f, "txtTotal")->clear(); }, {strings::str(643)}, "txtTotal"},
        {"panel unseen", [](FormVendes &f) { frameOf(f, "PanelIVA")->setVisible(false); }, {}, nullptr},
    };
    // The cases share one window, so each also shows that the refusal before it left the window
    // usable. typeEntry puts back the day, month, choices, amounts and panel that the previous
    // case spoiled.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        typeEntry(w);
        k.spoil(w);
        // Cleared after the spoiling, so that what is compared is what the save itself says.
        messages.clear();
        w.GrabaApunt();
        EXPECT_EQ(messages.texts(), k.messages);
        // No message is expected for the hidden panel, but the save still has to stop: it brings
        // the user to the first base to look at the breakdown.
        QWidget *expected = k.focus ? editOf(w, k.focus) : editOf(w, "txtBase", 1);
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
        EXPECT_TRUE(w.isEnabled());
        // Holds in every case, but matters for the last one, where the save itself must have shown
        // the panel. isHidden reads the frame's own flag and does not depend on its parents.
        EXPECT_FALSE(frameOf(w, "PanelIVA")->isHidden());
        EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
    }
}

TEST_F(SaveTest, ABreakdownAboveTheTotalIsRefusedShowingBoth)
{
    FormVendes &w = openWith(false);
    // The parts come to 100 + 16.5 = 116.50 against a total of 90. Parts above a positive total
    // are refused outright, whereas a total above its parts is put to the user as a question.
    typeEntry(w, QStringLiteral("90"));
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("16,5"));
    w.GrabaApunt();
    const QString cr = QStringLiteral("\r");
    // The typed 90 and 16,5 come back with two decimals, as 90,00 and 116,50. The paragraphs are
    // separated by carriage returns alone, without line feeds.
    EXPECT_EQ(messages.texts(),
        QStringList {strings::str(923) + cr + cr + strings::str(6755) + QStringLiteral("90,00") + cr + cr
            + strings::str(6756) + QStringLiteral("116,50") + cr + cr + strings::str(6757)});
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
}

TEST_F(SaveTest, ADifferenceAskedAndRefusedLeavesNoBaseOutsideTheBreakdown)
{
    FormVendes &w = openWith(false);
    typeEntry(w, QStringLiteral("120,00"));
    // Answers are given before the save because the box is answered while GrabaApunt is still
    // running.
    messages.answer(vbNo);
    w.GrabaApunt();
    ASSERT_EQ(messages.texts().size(), 1);
    // 120 less the 100 and 16 of the breakdown leaves 4,00 on which no VAT applies.
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("NO APLICABLE IVA = 4,00")));
    // The save works this amount out before it asks. After a no it must be back at zero, or the
    // refused 4,00 would stay with an entry that was not accepted.
    EXPECT_EQ(sales::FormVendesTesting::baseOutsideSlots(w), Currency());
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);

    // A sales type typed in lower case is the listed one.
    editOf(w, "txtTipus")->setText(QStringLiteral("ventas test"));
    // findString is given the listed spelling, so the line is chosen although the field holds
    // lower case. The name stored below must come from the line and not from the field.
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    // The entry still has its 4,00 outside the breakdown, so the second save asks again and this
    // time needs a yes.
    messages.answer(vbYes);
    w.GrabaApunt();
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    EXPECT_EQ(db(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT NomCompte FROM FrasOut")).toString(),
        QStringLiteral("VENTAS TEST"));
}

// A total typed with 15 % withheld of it, broken down at 16 % as the total is
// left, then saved: the parts as the books work them, the withholding to four
// decimals added back; a credit note's cent goes silently outside VAT, a
// peseta's difference is asked, and parts that would exceed a positive total
// give up a peseta of their base.
TEST_F(SaveTest, ATotalBrokenDownMeetsTheChecksAsTheyDecide)
{
    FormVendes &w = openWith(false);
    struct Case {
        const char *what, *currency, *total, *base, *iva, *held;
        const char *sum, *asked; // the question's sum and base outside VAT; none: saved silently
    };
    // In the first row the withholding is -15.0315, so -115.2415 is broken down: base -99.35 and
    // VAT -15.90, which less -15.03 make -100.22, a cent from the total. At -16 pesetas, -18.4
    // gives -16 and -3; less -2 that is -17, so 1 is left outside VAT. At 16 the parts would be 16
    // + 3 - 2 = 17, above the total, so the base drops to 15.
    const Case cases[] = {
        {"credit note a cent apart", "Euros", "-100,21", "-99,35", "-15,90", "-15,03", nullptr, nullptr},
        {"pesetas a peseta apart", "Ptes.", "-16", "-16", "-3", "-2", "-17", "1"},
        {"pesetas above the total", "Ptes.", "16", "15", "3", "2", nullptr, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The currency decides the rounding, to cents or to whole pesetas, so it is set before the
        // amounts are worked out.
        shell::app().year.Moneda = QString::fromUtf8(k.currency);
        typeEntry(w, QString::fromUtf8(k.total));
        // The withholding's base and its 15 % have to be in place before the total is left, since
        // the breakdown adds the withholding back to the total before dividing by 1.16.
        editOf(w, "txtBaseIRPF")->setText(QString::fromUtf8(k.total));
        editOf(w, "Text1")->setText(QStringLiteral("15"));
        comboOf(w, "CmbIva")->setCurrentIndex(1); // 16 %
        bool cancel = false;
        // Runs the handler of leaving the total directly, without moving the keyboard. It replaces
        // the 100 and 16 that typeEntry put into the first line.
        w.events(editOf(w, "txtTotal")).validate(cancel);
        EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QString::fromUtf8(k.base));
        EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), QString::fromUtf8(k.iva));
        EXPECT_EQ(editOf(w, "txtRetencio")->text(), QString::fromUtf8(k.held));
        messages.clear();
        if (k.asked)
            messages.answer(vbYes);
        w.GrabaApunt();
        if (k.asked) {
            const QString cr2 = QStringLiteral("\r\r");
            // The whole text is compared so that the three figures are seen to agree: a sum of
            // -17, a total of -16 and 1 outside VAT.
            EXPECT_EQ(messages.texts(),
                QStringList {strings::str(644) + cr2 + strings::str(645) + QStringLiteral(" = ") + QLatin1String(k.sum)
                    + cr2 + strings::str(646) + QStringLiteral(" = ") + QLatin1String(k.total) + cr2
                    + QStringLiteral("NO APLICABLE IVA = ") + QLatin1String(k.asked) + cr2 + strings::str(647) + cr2
                    + strings::str(648)});
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        }
        const auto c = [](const char *t) { return Currency::parse(QString::fromUtf8(t)); };
        // The rows of the earlier cases stay in the table, so descending order puts the one just
        // saved first.
        dao::Recordset r = db(store::DbFile::FrasOUT)
                               .openRecordset(QStringLiteral("SELECT TOTAL, Base1, Iva1, Retencio FROM FrasOut "
                                                             "ORDER BY Ordre DESC"),
                                   dao::RecordsetType::Snapshot);
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.field(0).toCurrency(), c(k.total));
        EXPECT_EQ(r.field(1).toCurrency(), c(k.base));
        EXPECT_EQ(r.field(2).toCurrency(), c(k.iva));
        // What is stored is the rounded withholding shown in the box, -15,03, and not the
        // four-decimal figure used for the breakdown.
        EXPECT_EQ(r.field(3).toCurrency(), c(k.held));
    }
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 3);
}

TEST_F(SaveTest, ANewInvoiceIsNumberedWrittenWithItsMovementLoggedAndTheWindowCleared)
{
    FormVendes &w = openWith(true);
    typeEntry(w);
    // The number typed is "-", which leaves the numbering to the save. The chosen series is
    // appended to the number it gives, making 1/Abon.
    comboOf(w, "cmbSerie")->setCurrentIndex(comboOf(w, "cmbSerie")->findText(QStringLiteral("/Abon")));
    comboOf(w, "ListEntitats")->setCurrentIndex(comboOf(w, "ListEntitats")->findText(QStringLiteral("BANCO")));
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    dao::Database fras = db(store::DbFile::FrasOUT);
    // Three columns are joined into one text: the entry's order number, the invoice number with
    // its series, and the key of the client chosen in the list.
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT Ordre || ' ' || Descripcio || ' ' || Client FROM FrasOut")).toString(),
        QStringLiteral("1 1/Abon %1").arg(client));
    EXPECT_EQ(db(store::DbFile::tesorer).scalar(QStringLiteral("SELECT concepto FROM movimientos")).toString(),
        QStringLiteral("N/Fra. 1/Abon"));
    // The address is the invoice's own client's.
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT direccio || '/' || poblacio || '/' || NIF FROM FrasOut")).toString(),
        QStringLiteral("C/ Major 1/Vic/B1234567"));
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT data FROM FrasOut")).toDate(), text::Date(2008, 3, 14));
    EXPECT_EQ(fras.scalar(QStringLiteral("SELECT TOTAL FROM FrasOut")).toCurrency(), Currency::fromUnits(116));
    // The bank decides where the amount goes: with one chosen the invoice counts as collected and
    // becomes a treasury movement, without one it becomes a receivable in cartera. It must not be
    // in both.
    EXPECT_EQ(count(store::DbFile::tesorer, "movimientos"), 1);
    EXPECT_EQ(count(store::DbFile::cartera, "cartera"), 0);

    // Found by its text, because the entry's own fields are cleared once it is saved and the log
    // row is the way back to it.
    EXPECT_GE(logRow(w, QStringLiteral("MODIFICAR")), 0);
    EXPECT_TRUE(editOf(w, "txtDia")->text().isEmpty());
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
    // A new entry leaves the window open with the keyboard in the day, ready for the next one. A
    // save reached from another window hides it instead.
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtDia"));
}

TEST_F(SaveTest, AFailedSaveShowsTheErrorWritesNothingAndKeepsTheEntry)
{
    FormVendes &w = openWith(true);
    // The entry chooses no bank, so its save has to write a receivable. Without the table that
    // write fails, and the invoice that goes with it must not remain either.
    db(store::DbFile::cartera).execute(QStringLiteral("DROP TABLE cartera"));
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
    // The fields are cleared after a successful save and not before, so a failed one can be tried
    // again without retyping.
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
    EXPECT_TRUE(statusText().isEmpty());
    // The running mark and the disabled state have to be undone on the failure path too. A mark
    // left set would make every later save return at once without a word.
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
    EXPECT_TRUE(w.isEnabled());

    // A look-up of the checks that fails is told too.
    db(store::DbFile::Comptes).execute(QStringLiteral("DROP TABLE Ingresos"));
    messages.clear();
    // The cartera table is still gone, but the checks come before the writes, so this message is
    // the one for the sales type's look-up.
    w.GrabaApunt();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
}

// The client deleted by another program after the checks found it (while a
// question of the checks waits): the save, which confirms it in its own
// transaction, writes nothing and names it as the checks would; the entry
// stays as typed, and the client list no longer offers the client.
TEST_F(SaveTest, AClientDeletedSinceTheChecksRefusesTheSaveNamingItAndKeepsTheEntry)
{
    FormVendes &w = openWith(true);
    typeEntry(w, QStringLiteral("120,00")); // 4,00 outside the breakdown: asked
    comboOf(w, "ListEntitats")->setCurrentIndex(comboOf(w, "ListEntitats")->findText(QStringLiteral("BANCO")));
    // Declared before the lambda that captures it by reference. Installing returns the answerer
    // that was there before, so the lambda can pass each message on to it and messages goes on
    // recording and answering.
    forms::MsgBoxAnswerer recorder;
    recorder = forms::installMsgBoxAnswerer([&](const QString &text, int style) {
        // The question about the 4,00 appears after the client has been checked and before
        // anything is written, which is the gap in which another program could delete the client.
        if (text.contains(QStringLiteral("NO APLICABLE IVA")))
            testsupport::writeByHand(
                db(store::DbFile::gest), QStringLiteral("DELETE FROM Clients WHERE client = ?"), {client});
        return recorder(text, style);
    });
    messages.answer(vbYes);
    w.GrabaApunt();
    // Put back before the function ends, since the lambda refers to its local variables.
    forms::installMsgBoxAnswerer(recorder);

    // First the question, answered yes, then the refusal. The refusal is an ordinary information
    // box and not a critical error, because the save has noticed the state of affairs itself.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.messages()[1].style, forms::vbOKOnly + forms::vbInformation);
    EXPECT_EQ(messages.texts()[1], strings::str(1445).arg(QStringLiteral("CLIENTE")).arg(client));
    for (int i = 0; i < listOf(w, "ListClients")->count(); ++i)
        EXPECT_NE(listOf(w, "ListClients")->lineText(i), QStringLiteral("CLIENTE")) << "still offered";
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
    // A bank was chosen, so a save that went through would have left a movement here. The
    // receivables are counted as well, to rule out either way of posting the amount.
    EXPECT_EQ(count(store::DbFile::tesorer, "movimientos"), 0);
    EXPECT_EQ(count(store::DbFile::cartera, "cartera"), 0);
    // What was typed is there to be saved again.
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
    EXPECT_EQ(editOf(w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(editOf(w, "txtClient")->text(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(editOf(w, "txtTipus")->text(), QStringLiteral("VENTAS TEST"));
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("-"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("120,00"));
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentText(), QStringLiteral("BANCO"));
    // No number is shown: the entry is still a new one, and saving it again must not be taken for
    // changing an existing invoice.
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(SaveTest, TheLogReopensAnInvoiceWhoseSaveUpdatesItAndKeepsTheWindowOpen)
{
    FormVendes &w = openWith(true);
    typeEntry(w);
    w.GrabaApunt();
    // Saved without a bank, the invoice is a receivable. That is the starting point for collecting
    // it further down.
    ASSERT_EQ(count(store::DbFile::cartera, "cartera"), 1);

    const int row = logRow(w, QStringLiteral("MODIFICAR"));
    ASSERT_GE(row, 0);
    clickCell(gridOf(w, "ListRegistres"), row, 0);
    EXPECT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    // The window remembers where the invoice was reopened from, and the end of the save depends on
    // it: from the log the window stays open, from another window it hides.
    EXPECT_TRUE(sales::FormVendesTesting::reopenedFromLog(w));
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
    EXPECT_EQ(editOf(w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("116,00"));
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("100,00"));
    EXPECT_EQ(labelOf(w, "lbliva", 1)->caption(), QStringLiteral("16 %"));
    // A reopened invoice shows its rate as the label's text, so the list for choosing one is out
    // of the way.
    EXPECT_TRUE(comboOf(w, "CmbIva")->isHidden());

    // Another click while the entry is shown is refused.
    messages.clear();
    // The first reopened entry is still on screen, and loading another over it would lose whatever
    // had been changed in it.
    clickCell(gridOf(w, "ListRegistres"), row, 0);
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].style & vbCritical, vbCritical);

    // Now collected into the bank: the receivable becomes a movement.
    listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("CLIENTE")));
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    frameOf(w, "PanelIVA")->setVisible(true);
    comboOf(w, "ListEntitats")->setCurrentIndex(comboOf(w, "ListEntitats")->findText(QStringLiteral("BANCO")));
    messages.clear();
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Still one invoice: the save updated the reopened row instead of adding another. The
    // receivable is gone and one movement has taken its place, so the 116 is not counted twice.
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    EXPECT_EQ(count(store::DbFile::cartera, "cartera"), 0);
    EXPECT_EQ(count(store::DbFile::tesorer, "movimientos"), 1);
    EXPECT_FALSE(w.isHidden());
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());
}

TEST_F(SaveTest, ReopenedFromAnotherWindowTheSaveHidesTheWindow)
{
    FormVendes &w = openWith(false);
    typeEntry(w);
    w.GrabaApunt();
    ASSERT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    // -1 is how these files hold a true value. The invoice is now marked and collected although
    // nothing in the window did it.
    testsupport::writeByHand(db(store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Marca = -1, Cobrada = -1"));

    shell::callRoutine(shell::routine::ModificaFraOut, QStringLiteral("99")); // not registered in tests: nothing
    Modifica_FraOut(QStringLiteral("99"));
    // A number with no invoice leaves the window without one: the order label stays empty, so a
    // later save could not be taken for a change.
    EXPECT_TRUE(labelOf(w, "lblOrdre")->caption().isEmpty());

    Modifica_FraOut(QStringLiteral("1"));
    EXPECT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    // The mark shows as the text Marca in the bank list, even in a company without treasury whose
    // treasury frame is hidden. The save reads its state from there.
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentText(), QStringLiteral("Marca"));
    EXPECT_TRUE(frameOf(w, "FrameTesoreria")->isHidden());
    listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("CLIENTE")));
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    frameOf(w, "PanelIVA")->setVisible(true);
    messages.clear();
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(w.isHidden());
    // Settled through the portfolio: the save keeps it so.
    EXPECT_TRUE(db(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Cobrada FROM FrasOut")).toBool());
}

// Reopened, then collected in part from the portfolio by another program:
// the late save writes nothing, says so in the interface language and keeps
// the entry on screen.
TEST_F(SaveTest, AReopenedInvoiceCollectedMeanwhileIsNotSavedOverIt)
{
    FormVendes &w = openWith(true);
    typeEntry(w);
    w.GrabaApunt();
    ASSERT_EQ(count(store::DbFile::cartera, "cartera"), 1);
    Modifica_FraOut(QStringLiteral("1"));
    ASSERT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    // A change the save would have to write. If the refusal works it is still on screen while the
    // table keeps the old number.
    editOf(w, "txtdescripcio")->setText(QStringLiteral("F-1 corregida"));
    frameOf(w, "PanelIVA")->setVisible(true);

    // Meanwhile: 40 posted from the portfolio, the invoice marked.
    testsupport::writeByHand(db(store::DbFile::tesorer),
        QStringLiteral("INSERT INTO movimientos (data, entidad, cliente, FrasOut, Ejercicio, concepto, D, H) "
                       "VALUES ('2008-05-02', 1, ?, 1, '2008', 'Cob. F-1', 400000, 0)"),
        {client});
    testsupport::writeByHand(
        dao::Database(dao::Database::open(store::dbFilePath(company.yearContext(), store::DbFile::cartera))),
        QStringLiteral("UPDATE cartera SET Pendiente = 400000"));
    testsupport::writeByHand(db(store::DbFile::FrasOUT), QStringLiteral("UPDATE FrasOut SET Marca = -1"));

    messages.clear();
    w.GrabaApunt();
    ASSERT_EQ(messages.texts().size(), 1);
    // The text is filled in with the invoice's number, 1. The test looks for it inside the
    // message, which leaves room for other words around it.
    EXPECT_TRUE(messages.texts()[0].contains(strings::str(9863).arg(1))) << messages.texts()[0].toStdString();
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("F-1 corregida"));
    EXPECT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(count(store::DbFile::tesorer, "movimientos"), 1);
    // The stored number is still the 1 given by the first save. Together with the single movement
    // and the 40 still pending, it shows that neither the invoice nor its postings were touched.
    EXPECT_EQ(db(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Descripcio FROM FrasOut")).toString(),
        QStringLiteral("1"));
    EXPECT_EQ(dao::Database::open(store::dbFilePath(company.yearContext(), store::DbFile::cartera))
                  .scalar(QStringLiteral("SELECT Pendiente FROM cartera"))
                  .toCurrency(),
        Currency::fromUnits(40));
}

TEST_F(SaveTest, WithBillingANewInvoiceLikeASavedOneAsksFirst)
{
    FormVendes &w = openWith(false, true);
    typeEntry(w);
    // Both entries are the same in everything, the number included, so the second looks like the
    // first typed twice.
    editOf(w, "txtdescripcio")->setText(QStringLiteral("A-7"));
    w.GrabaApunt();
    ASSERT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    typeEntry(w);
    editOf(w, "txtdescripcio")->setText(QStringLiteral("A-7"));
    messages.clear();
    messages.answer(vbNo);
    w.GrabaApunt();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(6754)});
    // A no returns to the total with the entry as it was. The row count shows that the question
    // comes before any writing.
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtTotal"));
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
}

TEST_F(SaveTest, AReopenedReceivableKeepsItsDueDate)
{
    FormVendes &w = openWith(true);
    typeEntry(w);
    w.GrabaApunt();
    // No due-date field without billing: the invoice's date.
    EXPECT_EQ(db(store::DbFile::cartera).scalar(QStringLiteral("SELECT Vencimiento FROM cartera")).toDate(),
        text::Date(2008, 3, 14));
    // A date different from the invoice's own, so that a save working the due date out afresh
    // would show itself by going back to 14 March.
    testsupport::writeByHand(
        db(store::DbFile::cartera), QStringLiteral("UPDATE cartera SET Vencimiento = ?"), {text::Date(2008, 6, 30)});

    Modifica_FraOut(QStringLiteral("1"));
    listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("CLIENTE")));
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    frameOf(w, "PanelIVA")->setVisible(true);
    editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(db(store::DbFile::cartera).scalar(QStringLiteral("SELECT Vencimiento FROM cartera")).toDate(),
        text::Date(2008, 6, 30));
    // One receivable before and after: the save has neither left the old one beside a new one nor
    // lost it.
    EXPECT_EQ(count(store::DbFile::cartera, "cartera"), 1);
}

// Last year's invoice 1 of the same client, collected this year into the
// bank: reopening this year's invoice 1 shows no bank, and saving it
// unchanged keeps it pending.
TEST_F(SaveTest, AReopenedInvoiceShowsNoBankOfLastYearsInvoiceOfItsNumber)
{
    FormVendes &w = openWith(true);
    typeEntry(w);
    w.GrabaApunt();
    // The bank's key is looked up because the file assigns it when the row is added.
    const qint32 bank = static_cast<qint32>(
        db(store::DbFile::tesorer).scalar(QStringLiteral("SELECT Id FROM entidades WHERE entidad = 'BANCO'")).toLong());
    testsupport::Movement lastYears;
    lastYears.data = text::Date(2008, 2, 1);
    lastYears.entidad = bank;
    lastYears.cliente = client;
    // Invoice numbers start again each year, so number and client match this year's invoice and
    // only Ejercicio tells them apart. The movement lies in this year's file because the money
    // came in this year.
    lastYears.FrasOut = 1;
    lastYears.Ejercicio = QStringLiteral("2007");
    lastYears.D = Currency::fromUnits(50);
    testsupport::addMovement(company.yearDir(), lastYears);

    Modifica_FraOut(QStringLiteral("1"));
    EXPECT_EQ(labelOf(w, "lblOrdre")->caption(), QStringLiteral("1"));
    // A search without the year would show BANCO here, and the save below would then take the
    // invoice for collected and turn its receivable into a movement.
    EXPECT_TRUE(comboOf(w, "ListEntitats")->currentText().isEmpty());
    listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("CLIENTE")));
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    frameOf(w, "PanelIVA")->setVisible(true);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(db(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Cobrada FROM FrasOut")).toBool());
    EXPECT_EQ(db(store::DbFile::cartera).scalar(QStringLiteral("SELECT Total FROM cartera")).toCurrency(),
        Currency::fromUnits(116));
    EXPECT_EQ(count(store::DbFile::cartera, "cartera"), 1);
    // The query returns one value, which is enough because the count below shows a single
    // movement: last year's, unchanged.
    EXPECT_EQ(db(store::DbFile::tesorer).scalar(QStringLiteral("SELECT Ejercicio FROM movimientos")).toString(),
        QStringLiteral("2007"));
    EXPECT_EQ(count(store::DbFile::tesorer, "movimientos"), 1);
}

// The surcharge columns of a reopened invoice follow what it carries, not
// the entry typed before it: an entry for a client without the surcharge
// dropped, an invoice with it reopened shows its surcharge and saves it
// again; an entry for a client with it dropped, an invoice without it, of a
// client without it, shows none.
TEST_F(SaveTest, AReopenedInvoiceShowsItsSurchargeWhateverEntryCameBefore)
{
    FormVendes &w = openWith(false);
    testsupport::Customer payer;
    payer.nom = QStringLiteral("FERRETERÍA PEÑA");
    payer.RE = true;
    testsupport::addCustomer(company.yearDir(), payer);
    // This client was added with the window already open, so the list has to be filled again
    // before it can be chosen.
    w.OMPLE_LLISTA_Clients();
    // The client chosen in its list and confirmed with Enter, as typed.
    const auto chooseClient = [&](const QString &name) {
        listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(name));
        int enter = 13;
        // 13 is the code of the Enter key. Setting the list index alone is not enough here:
        // confirming the client is what brings in whether it pays the surcharge.
        w.events(editOf(w, "txtClient")).keyPress(enter);
    };
    // Box and label must both show. isHidden reads each one's own flag, so the answer is the same
    // whether or not the panel around them is visible.
    const auto surchargeShown
        = [&] { return !editOf(w, "txtRE", 1)->isHidden() && !labelOf(w, "lblRE", 1)->isHidden(); };
    const auto reopen = [&](qint32 number) {
        Modifica_FraOut(QString::number(number));
        // A failed ASSERT inside a lambda leaves the lambda and not the test, so the lines after a
        // failed reopening still run.
        ASSERT_EQ(labelOf(w, "lblOrdre")->caption(), QString::number(number));
    };
    const auto dropEntryFor = [&](const QString &name) {
        // A day makes this an entry in progress for Escape to drop. The day found empty at the end
        // shows that it was dropped, while the surcharge columns stay as the chosen client left
        // them.
        editOf(w, "txtDia")->setText(QStringLiteral("15"));
        chooseClient(name);
        messages.answer(vbYes);
        key(Qt::Key_Escape);
        ASSERT_TRUE(editOf(w, "txtDia")->text().isEmpty());
    };

    // Invoice 1, for the client who pays the surcharge: 120 is 100, 16 and 4.
    typeEntry(w, QStringLiteral("120,00"));
    chooseClient(QStringLiteral("FERRETERÍA PEÑA"));
    // At 16 % with a 4 % surcharge the 120 is divided by 1.20. The three parts add up to the
    // total, so this save asks nothing, although the same 120 for a client without the surcharge
    // would leave 4 over.
    leaveTotal(w, 1);
    ASSERT_EQ(editOf(w, "txtRE", 1)->text(), QStringLiteral("4,00"));
    w.GrabaApunt();
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Invoice 2, for the client who does not.
    typeEntry(w);
    w.GrabaApunt();
    ASSERT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 2);

    dropEntryFor(QStringLiteral("CLIENTE"));
    // Checked first, because the reopening proves something only if the columns were hidden just
    // before it.
    ASSERT_FALSE(surchargeShown());
    reopen(1);
    EXPECT_TRUE(surchargeShown());
    EXPECT_EQ(editOf(w, "txtRE", 1)->text(), QStringLiteral("4,00"));
    EXPECT_EQ(labelOf(w, "lblRE", 1)->caption(), QStringLiteral("4 %"));
    EXPECT_TRUE(editOf(w, "txtRE", 1)->isEnabled());
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    frameOf(w, "PanelIVA")->setVisible(true);
    messages.clear();
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Joined as text, the amounts appear as stored, in ten-thousandths: 40000 is 4 and 1200000 is
    // 120. The surcharge has survived a reopening and a second save.
    EXPECT_EQ(db(store::DbFile::FrasOUT)
                  .scalar(QStringLiteral("SELECT RE1 || ' ' || TRE1 || ' ' || TOTAL FROM FrasOut WHERE Ordre = 1"))
                  .toString(),
        QStringLiteral("40000 40000 1200000"));

    dropEntryFor(QStringLiteral("FERRETERÍA PEÑA"));
    // The opposite start: the dropped entry has left the columns showing, and the invoice without
    // a surcharge has to hide them.
    ASSERT_TRUE(surchargeShown());
    reopen(2);
    EXPECT_FALSE(surchargeShown());
    EXPECT_EQ(editOf(w, "txtRE", 1)->text(), QStringLiteral("0"));
}

TEST_F(SaveTest, AReopenedInvoiceShowsItsBankByKeyWhenTwoShareAName)
{
    FormVendes &w = openWith(true);
    // openWith has already added one BANCO, so this makes two rows with the same name and
    // different keys.
    addBank(QStringLiteral("BANCO"));
    w.OMPLE_LLISTA_Entitats();
    const int first = comboOf(w, "ListEntitats")->findText(QStringLiteral("BANCO"));
    // The second of the two is used because a search by name stops at the first. Only a search by
    // key can come back to this line.
    const int last = first + 1; // the list is in name order
    ASSERT_GT(first, 0);
    ASSERT_EQ(comboOf(w, "ListEntitats")->itemText(last), QStringLiteral("BANCO"));
    // The key is read from the line itself, so the test does not depend on the order in which two
    // equal names are listed.
    const qint32 second = comboOf(w, "ListEntitats")->itemValue(last);
    typeEntry(w);
    comboOf(w, "ListEntitats")->setCurrentIndex(last);
    w.GrabaApunt();
    ASSERT_EQ(db(store::DbFile::tesorer).scalar(QStringLiteral("SELECT entidad FROM movimientos")).toLong(), second);

    Modifica_FraOut(QStringLiteral("1"));
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentIndex(), last);
    // Coming back to the window must not move the choice to the other BANCO either.
    activateAgain(w);
    EXPECT_EQ(comboOf(w, "ListEntitats")->currentIndex(), last);
}

TEST_F(SaveTest, ShopModeSavesTheDaysSalesWithoutClientOrQuestion)
{
    // Built here and not through openWith, so there is no client at all and typeEntry finds no
    // CLIENTE to choose. The sales type is still needed.
    testsupport::CompanyOptions o;
    o.newYear.shop = true;
    build(o);
    addSalesType(QStringLiteral("VENTAS TEST"));
    FormVendes &w = open();
    typeEntry(w, QStringLiteral("120,00")); // four more than the breakdown: no question in a shop
    // An unlisted client and a hidden panel would each stop a save elsewhere. In a shop neither
    // does.
    editOf(w, "txtClient")->setText(QStringLiteral("nobody"));
    frameOf(w, "PanelIVA")->setVisible(false);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Day sales belong to no client: the key is stored as 0 and the name is a fixed text, not the
    // "nobody" that was typed.
    EXPECT_EQ(
        db(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Client || '/' || NomClient FROM FrasOut")).toString(),
        QStringLiteral("0/") + strings::str(639));
}

TEST_F(SaveTest, ALockedMonthIsRefusedAndANewEntryLosesItsMonth)
{
    FormVendes &w = openWith(false);
    // The boxes are numbered by month, so 3 is March, the month typeEntry uses.
    forms::test::child<QCheckBox>(&forms::form<shell::blockmes>(), "chkmesos", 3)->setChecked(true);
    typeEntry(w);
    w.GrabaApunt();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(622)});
    // Emptying the month makes the user of a new entry choose another. The keyboard goes there and
    // not to the day.
    EXPECT_TRUE(editOf(w, "txtMes")->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtMes"));
    typeEntry(w);
    // Marks the entry as a reopened invoice without loading one. The refusal is the same, but the
    // month stays, since it is the invoice's own and not a slip in typing.
    sales::FormVendesTesting::markReopened(w, QStringLiteral("4"));
    w.GrabaApunt();
    EXPECT_EQ(editOf(w, "txtMes")->text(), QStringLiteral("3"));
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
}

TEST_F(SaveTest, ASaveWhileOneRunsDoesNothing)
{
    FormVendes &w = openWith(false);
    typeEntry(w);
    // Sets the mark a save puts up while it works. The entry is complete and would be saved
    // otherwise, so the empty table shows that the mark alone stops it, before any check speaks.
    sales::FormVendesTesting::simulateSaveRunning(w, true);
    w.GrabaApunt();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
    EXPECT_EQ(editOf(w, "txtDia")->text(), QStringLiteral("14"));
}

TEST_F(SaveTest, APrintingErrorAfterTheRowsTellsAndEndsTheEntry)
{
    FormVendes &w = openWith(false, true);
    shell::DocumentRoutines routines;
    routines.print = [](shell::DocumentKind, const shell::DocumentOnScreen &) -> bool {
        // The routine throws after the invoice has been written. A print that failed must not undo
        // the row or leave the entry on screen, where saving it again would make a second invoice.
        throw report::ReportError(report::ReportError::Kind::Output, QStringLiteral("no printer"));
    };
    shell::registerDocumentRoutines(routines);
    typeEntry(w);
    checkOf(w, "chk_imprimir")->setChecked(true);
    w.GrabaApunt();
    // The routines are held outside the window, so they are taken away before the expectations and
    // do not reach the next test.
    shell::clearDocumentRoutines();
    // The user gets the program's own text for a failed print, not the words carried by the
    // exception.
    EXPECT_EQ(messages.texts(), QStringList {strings::str(6994)});
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    EXPECT_TRUE(editOf(w, "txtDia")->text().isEmpty());
    EXPECT_FALSE(sales::FormVendesTesting::saveRunning(w));
}

TEST_F(SaveTest, ThePrintIsHandedWhatTheWindowShows)
{
    FormVendes &w = openWith(false, true);
    // Empty until the print is called, so the comparison with Invoice below also fails if the save
    // never printed.
    std::optional<shell::DocumentKind> kind;
    shell::DocumentOnScreen handed;
    shell::DocumentRoutines routines;
    routines.print = [&](shell::DocumentKind k, const shell::DocumentOnScreen &doc) {
        kind = k;
        handed = doc;
        return true;
    };
    shell::registerDocumentRoutines(routines);
    typeEntry(w);
    editOf(w, "txtdescripcio")->setText(QStringLiteral("77"));
    checkOf(w, "chk_imprimir")->setChecked(true);
    w.GrabaApunt();
    // Cleared while kind and handed still exist, because the registered routine writes to them by
    // reference.
    shell::clearDocumentRoutines();
    EXPECT_EQ(kind, shell::DocumentKind::Invoice);
    EXPECT_EQ(handed.key, QStringLiteral("1")); // the entry's number: its document's key
    EXPECT_TRUE(handed.client.has_value());
    EXPECT_EQ(handed.clientName, QStringLiteral("CLIENTE"));
    // The arrays handed over start at 0 and the window's boxes at 1, so base[0] is txtBase number
    // 1.
    EXPECT_EQ(handed.base[0], QStringLiteral("100,00"));
    EXPECT_EQ(handed.quotaIva[0], QStringLiteral("16,00")); // its VAT
    // A client who pays no surcharge: no surcharge rate, though the year has one.
    EXPECT_EQ(handed.re[0], QString());
    EXPECT_EQ(handed.total, QStringLiteral("116,00"));
    EXPECT_EQ(handed.number, QStringLiteral("77")); // the number the user gave
}

// The print found no printer: the window tells it, and the entry is saved.
TEST_F(SaveTest, APrintWithoutAPrinterIsToldByTheWindow)
{
    FormVendes &w = openWith(false, true);
    shell::DocumentRoutines routines;
    // Returning false means that no printer was found and brings a message of its own, different
    // from the one for a routine that throws.
    routines.print = [](shell::DocumentKind, const shell::DocumentOnScreen &) { return false; };
    shell::registerDocumentRoutines(routines);
    typeEntry(w);
    checkOf(w, "chk_imprimir")->setChecked(true);
    w.GrabaApunt();
    shell::clearDocumentRoutines();
    EXPECT_EQ(messages.texts(), QStringList {strings::str(6640)});
    EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
}

TEST_F(SaveTest, WithBillingTheReopeningCopiesTheLinesInOrderAndThePaymentDetails)
{
    FormVendes &w = openWith(false, true);
    typeEntry(w);
    w.GrabaApunt();
    ASSERT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 1);
    dao::Database fact = db(store::DbFile::fact);
    // Inserted against the alphabet, so a copy sorted by text would come out the other way round.
    for (const char *line : {"second", "first"})
        fact.execute(
            QStringLiteral("INSERT INTO detalle (FrasOut, Ejercicio, concepto, unidades) VALUES (1, 2008, ?, 2)"),
            {QString::fromLatin1(line)});
    // Same invoice number, other year: it must stay out of the copy, which therefore has to look
    // at Ejercicio as well.
    fact.execute(QStringLiteral("INSERT INTO detalle (FrasOut, Ejercicio, concepto) VALUES (1, 2007, 'other year')"));
    // A line left from earlier work. The reopening has to empty the work table before copying, or
    // this line would be shown and saved with the invoice.
    testsupport::openWorkLines(company.yearDir())
        .execute(QStringLiteral("INSERT INTO detalle_temp (concepto) VALUES ('stale')"));
    fact.execute(QStringLiteral("INSERT INTO documentos (FrasOut, Ejercicio, FormaPago, Vencimiento) VALUES (1, 2008, "
                                "'Giro', ?)"),
        {text::Date(2008, 5, 31)});

    Modifica_FraOut(QStringLiteral("1"));
    dao::Database work = testsupport::openWorkLines(company.yearDir());
    dao::Statement st = work.prepare(QStringLiteral("SELECT concepto FROM detalle_temp ORDER BY Id"));
    QStringList copied;
    while (st.next())
        copied << st.column(0).toString();
    // Comparing the whole list covers the order, the line of the other year and the stale one at
    // once.
    EXPECT_EQ(copied, (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), QStringLiteral("Giro"));
    EXPECT_EQ(control<forms::DatePicker>(w, "DtFacturacionVencimiento")->value(), text::Date(2008, 5, 31));
    EXPECT_FALSE(optionOf(w, "OpFacturacionAlbaran")->isEnabled());
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("1"));
}

// Fault: in a year kept in pesetas "205.400" typed into an amount box, the
// decimal key making it "205,400", was rounded to 205 pesetas as the box was
// left, or saved as 205,4 with the keyboard still in it. Each amount box
// refuses it at Enter, and the save refuses it, in the registers' words: the
// keys stay, the keyboard is back in the box, and nothing is saved.
TEST_F(SaveTest, AFractionTypedIntoAnyAmountBoxOfAPesetaYearIsRefusedAtEnterAndAtTheSave)
{
    FormVendes &w = openWith(false);
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    shell::app().ui.SeparadorDecimal = 44; // the point key types the decimal comma
    // The message repeats the keys as typed, 205,400, and then the number they were read as,
    // 205,4, so the user sees that the comma was not taken for a thousands mark.
    const QString refused
        = strings::str(shell::FractionInWholeUnits).arg(QStringLiteral("205,400"), QStringLiteral("205,4"));
    const struct {
        const char *box;
        int slot; // -1: none
    } boxes[] = {{"txtTotal", -1}, {"txtBaseIRPF", -1}, {"txtRetencio", -1}, {"txtBase", 1}, {"txtIVA", 2}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.box);
        typeEntry(w, QStringLiteral("116"));
        QLineEdit *box = editOf(w, b.box, b.slot);
        box->clear();
        box->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        messages.clear();
        QTest::keyClicks(box, QStringLiteral("205.400"));
        // Enter is refused at the box itself. The keypad plus below starts the save with the
        // keyboard still in the box, which is the second way the fraction could get through.
        key(Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList {refused});
        EXPECT_EQ(QApplication::focusWidget(), box);
        key(Qt::Key_Plus, Qt::KeypadModifier);
        // One refusal from Enter and one from the save. A third message would mean that a later
        // check had spoken as well.
        EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(count(store::DbFile::FrasOUT, "FrasOut"), 0);
        // Left, it stays as typed: never rounded unsaid.
        editOf(w, "txtdescripcio")->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(box->text(), QStringLiteral("205,400"));
        // typeEntry does not refill the withholding boxes or the second VAT line, so a fraction
        // left there would refuse the next case in place of its own box.
        box->setText(QStringLiteral("0"));
    }
}

// A whole amount in pesetas is saved as the pesetas typed, and an amount
// with cents in euros as before, both saved with the keyboard in the total.
TEST_F(SaveTest, AWholePesetaTotalAndEuroCentsAreSavedAsTyped)
{
    FormVendes &w = openWith(false);
    shell::app().ui.SeparadorDecimal = 44;
    const struct {
        const char *currency, *keys, *base, *iva, *stored;
    } cases[] = {
        {"Ptes.", "205400", "177.069", "28.331", "205400"},
        {"Euros", "205.40", "177,07", "28,33", "205.4"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.currency);
        shell::app().year.Moneda = QString::fromUtf8(k.currency);
        // The total is left empty so that the keys below are all it holds. The parts are replaced
        // afterwards, since typeEntry has put 100 and 16 there.
        typeEntry(w, QString());
        editOf(w, "txtBase", 1)->setText(QString::fromUtf8(k.base));
        editOf(w, "txtIVA", 1)->setText(QString::fromUtf8(k.iva));
        editOf(w, "txtTotal")->setFocus(Qt::OtherFocusReason);
        messages.clear();
        QTest::keyClicks(editOf(w, "txtTotal"), QString::fromUtf8(k.keys));
        // The keypad plus saves without the total being left first, so the save has to read the
        // box as it stands.
        key(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(db(store::DbFile::FrasOUT)
                      .scalar(QStringLiteral("SELECT TOTAL FROM FrasOut ORDER BY Ordre DESC"))
                      .toCurrency(),
            Currency::parse(QString::fromUtf8(k.stored)));
    }
}

} // namespace
