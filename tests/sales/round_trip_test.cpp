// Entries of the sales window saved, reopened and saved again as a user does
// it: whatever the user did not change stays as it was, for accented names,
// the chart's own first sales type, a year in pesetas, two clients of one name
// and a number with its series, on invoices and on billing documents. Then the
// amounts a shown figure rounds once, and the lists and the toolbar driven
// with the mouse.
#include "sales_fixture.h"

#include "billing/document_save.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "sales/billing_panel.h"
#include "sales/sales.h"
#include "shell/common/billing_documents.h"
#include "shell/common/list_fill.h"
#include "shell/common/routine_registry.h"
#include "store/year_databases.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

using namespace sales;
using namespace salestest;
using text::Currency;

namespace {

// The fixture for saving an entry, opening it again and saving it once more. A test may build
// several companies in turn: openWith makes the company and the window, the static helpers fill in
// and save the entry, and `year`, `frasOut` and `rows` read back what was stored.
class RoundTripTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // Registered before a window is opened, so that the routines are in place when an entry is
        // saved or reopened.
        billing::registerSaveRoutines();
        sales::registerRoutines();
    }
    void TearDown() override
    {
        // The registries belong to the shell, not to the fixture; emptied last, they leave nothing
        // behind for the next test.
        SalesTest::TearDown();
        shell::clearDocumentRoutines();
        shell::clearRoutineRegistry();
    }

    // A company with the program's own chart of accounts; the clients
    // registered in this order, each with an address and NIF of its own.
    FormVendes &openWith(bool billing, bool pesetas, const QStringList &names, bool surcharge = false)
    {
        testsupport::CompanyOptions o;
        o.billing = billing;
        if (pesetas)
            o.newYear.currency = QStringLiteral("Ptes.");
        build(o);
        // A test with several cases calls this once for each, and keys must hold the clients of
        // the company just built.
        keys.clear();
        for (int i = 0; i < names.size(); ++i) {
            testsupport::Customer c;
            c.nom = names[i];
            // The second client gets "Calle 2" and NIF "B0000002", so a stored row tells which of
            // two equal names it came from.
            c.direccio = QStringLiteral("Calle %1").arg(i + 1);
            c.NIF = QStringLiteral("B000000%1").arg(i + 1);
            c.RE = surcharge;
            keys.push_back(testsupport::addCustomer(company.yearDir(), c));
        }
        return open();
    }

    // Day, month, the client of that key picked in its list and confirmed,
    // and the default chart's "Ventas de mercaderías" typed and confirmed.
    static void typeHead(FormVendes &w, qint32 client)
    {
        editOf(w, "txtDia")->setText(QStringLiteral("14"));
        editOf(w, "txtMes")->setText(QStringLiteral("3"));
        sales::FormVendesTesting::setDate(w, QStringLiteral("14/03/2008"));
        // Picked by key, not by text, as two clients may have the same name.
        listOf(w, "ListClients")->setListIndex(shell::indexOfKey(listOf(w, "ListClients"), client));
        // 13 is the code of Enter. The handler is given a variable, which is set again before the
        // second call so that both start from a plain Enter.
        int enter = 13;
        w.events(editOf(w, "txtClient")).keyPress(enter);
        // Typed in lower case; confirming it must find the chart's entry, since the tests expect
        // "Ventas de mercaderías" in the stored row.
        editOf(w, "txtTipus")->setText(QStringLiteral("ventas de mercaderías"));
        enter = 13;
        w.events(editOf(w, "txtTipus")).keyPress(enter);
    }
    // A total typed and broken down at the year's first rate.
    static void typeTotal(FormVendes &w, const char *total)
    {
        editOf(w, "txtTotal")->setText(QString::fromUtf8(total));
        // Leaving the total is what splits it: 121 at 21 % becomes a base of 100 and 21 of VAT.
        leaveTotal(w, 1);
    }
    // One billing line of one unit at that price and rate.
    static void addLine(FormVendes &w, const char *price, const char *rate)
    {
        editOf(w, "txtFacturacionCantidad")->setText(QStringLiteral("1"));
        editOf(w, "txtFacturacionPrecio")->setText(QString::fromUtf8(price));
        // findText gives -1 for a rate not in the list, and the box is then left without a choice,
        // so the rate must be written just as the list shows it, such as "21".
        comboOf(w, "txtFacturacionIVA")
            ->setCurrentIndex(comboOf(w, "txtFacturacionIVA")->findText(QString::fromUtf8(rate)));
        control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setPlainText(QStringLiteral("Género"));
        control<BillingPanel>(w, "FrameFacturacion")->btnFacturacionAlta_Click();
    }
    // The save with the VAT panel seen, as the user's second save is.
    static void save(FormVendes &w)
    {
        frameOf(w, "PanelIVA")->setVisible(true);
        w.GrabaApunt();
    }

    dao::Database year(store::DbFile f) { return dao::Database::open(store::dbFilePath(company.yearContext(), f)); }
    // `fields` is an SQL expression over the row. There is no WHERE, so the result speaks for the
    // one invoice in the table; with more rows it would not say which.
    QString frasOut(const char *fields)
    {
        return year(store::DbFile::FrasOUT)
            .scalar(QStringLiteral("SELECT %1 FROM FrasOut").arg(QLatin1String(fields)))
            .toString();
    }
    qint64 rows(store::DbFile f, const char *table)
    {
        return year(f).scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLong();
    }

    std::vector<qint32> keys;
};

struct RoundTrip {
    const char *what;
    bool document; // a quotation of the billing module, else an invoice
    bool pesetas;
    QStringList clients;
    int chosen; // of the clients above
    // For an invoice, the total with VAT; for a quotation, the price of its single line before
    // VAT, so 100 there is shown as 121,00. Number and series are typed for invoices.
    const char *total, *number, *series;
    const char *shownTotal; // as the reopened entry shows it
    // Compared as an amount, not as text, so "121" matches 121,00.
    const char *storedTotal;
};

// Every case has a company and a window of its own. After the second save there must still be one
// row, with the client and sales type of the first.
TEST_F(RoundTripTest, ReopenedAndSavedAgainAnEntryKeepsWhatTheUserDidNotChange)
{
    const QString garcia = QStringLiteral("Construcciones García SL");
    const QString pena = QStringLiteral("Peña Hermanos");
    const RoundTrip cases[] = {
        {"accented client, the chart's first sales type", false, false, {garcia}, 0, "121", "7", "", "121,00", "121"},
        {"a year in pesetas", false, true, {pena}, 0, "1234", "8", "", "1.234", "1234"},
        {"the second of two clients of one name", false, false, {pena, pena}, 1, "50", "9", "", "50,00", "50"},
        {"a number with its series", false, false, {garcia}, 0, "10", "2024-0015", "/Abon", "10,00", "10"},
        {"a quotation for an accented client", true, false, {pena}, 0, "100", "", "", "121,00", "121"},
        {"a quotation for the second of two of one name", true, false, {pena, pena}, 1, "100", "", "", "121,00", "121"},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.what);
        FormVendes &w = openWith(c.document, c.pesetas, c.clients);
        const qint32 client = keys[static_cast<std::size_t>(c.chosen)];
        const QString stored = QString::fromUtf8(c.storedTotal);
        if (c.document)
            optionOf(w, "OpFacturacionPresupuesto")->click();
        typeHead(w, client);
        if (c.document) {
            addLine(w, c.total, "21");
        } else {
            editOf(w, "txtdescripcio")->setText(QString::fromUtf8(c.number));
            comboOf(w, "cmbSerie")->setCurrentIndex(comboOf(w, "cmbSerie")->findText(QString::fromUtf8(c.series)));
            typeTotal(w, c.total);
        }
        save(w);
        ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

        // Reopened (from the log, as the user does) and saved again unchanged.
        const QString number = c.document
            ? QString::number(dao::Database::open(company.companyFile("fact.mdb"))
                                  .scalar(QStringLiteral("SELECT Presupuesto FROM documentos"))
                                  .toLong())
            : frasOut("Ordre");
        if (c.document)
            Modifica_Document({QString(), number, QString(), QString()});
        else
            Modifica_FraOut(number);
        activateAgain(w);
        EXPECT_EQ(editOf(w, "txtTotal")->text(), QString::fromUtf8(c.shownTotal));
        EXPECT_EQ(shell::chosenKey(listOf(w, "ListClients")), client);
        if (!c.document) {
            // Number and series come back joined in the one box: "2024-0015" and "/Abon" as
            // "2024-0015/Abon". Saving that text again must not add the series a second time.
            EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QString::fromUtf8(c.number) + QString::fromUtf8(c.series));
        }
        save(w);
        ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

        if (c.document) {
            dao::Database fact = dao::Database::open(company.companyFile("fact.mdb"));
            EXPECT_EQ(fact.scalar(QStringLiteral("SELECT count(*) FROM documentos")).toLong(), 1);
            EXPECT_EQ(fact.scalar(QStringLiteral("SELECT Presupuesto || ' ' || Client || ' ' || NomCompte "
                                                 "FROM documentos"))
                          .toString(),
                QStringLiteral("%1 %2 Ventas de mercaderías").arg(number).arg(client));
        } else {
            EXPECT_EQ(rows(store::DbFile::FrasOUT, "FrasOut"), 1);
            // openWith numbers from 1: chosen 1 is the client of "Calle 2" and "B0000002".
            const int i = c.chosen + 1;
            // The name is stored in capitals, accents included: "Peña Hermanos" as "PEÑA
            // HERMANOS".
            EXPECT_EQ(frasOut("Client || '|' || NomClient || '|' || direccio || '|' || NIF"),
                QStringLiteral("%1|%2|Calle %3|B000000%3").arg(client).arg(c.clients[c.chosen].toUpper()).arg(i));
            EXPECT_EQ(frasOut("NomCompte"), QStringLiteral("Ventas de mercaderías"));
            EXPECT_EQ(frasOut("Descripcio"), QString::fromUtf8(c.number) + QString::fromUtf8(c.series));
            EXPECT_EQ(year(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT TOTAL FROM FrasOut")).toCurrency(),
                Currency::parse(stored));
        }
        // Window first, then its company, so that the next case can build another in the same
        // fixture.
        closeWindow();
        company.tearDown();
    }
}

// Amounts in a peseta year are shown without decimals, 1234 as "1.234"; a percentage must not be
// cut the same way.
TEST_F(RoundTripTest, AWithholdingRateKeepsItsDecimalsInAPesetaYear)
{
    FormVendes &w = openWith(false, true, {QStringLiteral("Peña Hermanos")});
    testsupport::IssuedInvoice inv;
    inv.data = text::Date(2008, 3, 15);
    inv.Client = keys[0];
    inv.NomClient = QStringLiteral("PEÑA HERMANOS");
    // Base, rate and quota: 21 % of 1000 is 210. The withholding below is 4,5 % of 1000, that is
    // 45.
    inv.rates[0] = {Currency::fromUnits(1000), Currency::fromUnits(21), Currency::fromUnits(210), {}, {}};
    inv.BaseIRPF = Currency::fromUnits(1000);
    inv.TipusIRPF = Currency::parse(QStringLiteral("4,5"));
    inv.Retencio = Currency::fromUnits(45);
    inv.Descripcio = QStringLiteral("12");
    inv.NomGrup = QStringLiteral("Ventas");
    inv.NomCompte = QStringLiteral("Ventas de mercaderías");
    // Added straight to the year's data, so the rate is on file without having passed through the
    // window's own formatting.
    const qint32 ordre = testsupport::addIssuedInvoice(company.yearDir(), inv);

    Modifica_FraOut(QString::number(ordre));
    activateAgain(w);
    EXPECT_EQ(editOf(w, "Text1")->text(), QStringLiteral("4,50")); // not "5", which a save would store
    save(w);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(year(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT TipusIRPF FROM FrasOut")).toCurrency(),
        Currency::parse(QStringLiteral("4,5")));
}

// An invoice saved when its slot's rate was 18 %, reopened: a base changed
// there gives the quota at 18 %, not at the year's rate, and the save keeps it.
TEST_F(RoundTripTest, AReopenedInvoiceComputesItsQuotasAtTheRatesItWasSavedWith)
{
    FormVendes &w = openWith(false, false, {QStringLiteral("Peña Hermanos")});
    testsupport::IssuedInvoice inv;
    inv.data = text::Date(2008, 3, 15);
    inv.Client = keys[0];
    inv.NomClient = QStringLiteral("PEÑA HERMANOS");
    // The quota is 18 % of 100, while the year's own rate for this slot is 21 %.
    inv.rates[0] = {Currency::fromUnits(100), Currency::fromUnits(18), Currency::fromUnits(18), {}, {}};
    inv.Descripcio = QStringLiteral("1");
    inv.NomCompte = QStringLiteral("Ventas de mercaderías");
    const qint32 ordre = testsupport::addIssuedInvoice(company.yearDir(), inv);

    Modifica_FraOut(QString::number(ordre));
    ASSERT_EQ(editOf(w, "txtIVA", 1)->text(), QStringLiteral("18,00"));
    // 200 at the saved 18 % gives 36 and a total of 236; at 21 % it would be 42 and 242.
    editOf(w, "txtBase", 1)->setText(QStringLiteral("200,00"));
    clientChanged(w);
    EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), QStringLiteral("36,00"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("236,00"));
    save(w);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(year(store::DbFile::FrasOUT).scalar(QStringLiteral("SELECT Iva1 FROM FrasOut")).toCurrency(),
        Currency::fromUnits(36));
}

TEST_F(RoundTripTest, ThePaymentTermsTakeWhatTheirColumnsHoldAndComeBackWhole)
{
    FormVendes &w = openWith(true, false, {QStringLiteral("Peña Hermanos")});
    typeHead(w, keys[0]);
    addLine(w, "100", "21");
    // Both strings are longer than their boxes take: 45 letters are cut to 40, 25 digits to 20.
    const QString letters(45, u'x'), digits(25, u'1');
    QTest::keyClicks(editOf(w, "txtFacturacionFormadePago"), letters);
    QTest::keyClicks(editOf(w, "txtFacturacionEntidadBancaria"), letters);
    QTest::keyClicks(editOf(w, "txtFacturacionCCC"), digits);
    EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), letters.left(40));
    EXPECT_EQ(editOf(w, "txtFacturacionEntidadBancaria")->text(), letters.left(40));
    EXPECT_EQ(editOf(w, "txtFacturacionCCC")->text(), digits.left(20));
    save(w);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    Modifica_FraOut(frasOut("Ordre"));
    EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), letters.left(40));
    EXPECT_EQ(editOf(w, "txtFacturacionEntidadBancaria")->text(), letters.left(40));
    EXPECT_EQ(editOf(w, "txtFacturacionCCC")->text(), digits.left(20));
}

struct Rounding {
    const char *what;
    bool line; // a billing line for a client with the surcharge, else a typed total
    // The amount is a line's price before VAT or a total with VAT, depending on `line`.
    const char *amount, *rate;
    // Where the rate sits among the three slots: 21 % in slot 1, 4 % in slot 3.
    int slot;
    const char *base, *iva, *re, *total;
};

TEST_F(RoundTripTest, AShownAmountIsRoundedOnceAndTheEntrySavesAsShown)
{
    // In the first case VAT is what remains, 121,72 - 100,60 = 21,12; 21 % of 100,60 would round
    // to 21,13 and overshoot by a cent. In the second, 4 % of 200,99 is 8,04, and 200,99 + 8,04 +
    // 1,00 = 210,03.
    const Rounding cases[] = {
        // 121,72 / 1,21 = 100,595...: base and VAT add up to the total.
        {"a total broken down", false, "121,72", "21", 1, "100,60", "21,12", "0", "121,72"},
        // 200,99 x 0,5 % = 1,00495: once to 1,00, not to 1,0050 and then 1,01.
        {"a billing line's surcharge", true, "200,99", "4", 3, "200,99", "8,04", "1,00", "210,03"},
    };
    for (const Rounding &c : cases) {
        SCOPED_TRACE(c.what);
        // `line` decides two things at once: the billing module and the client's surcharge.
        FormVendes &w = openWith(c.line, false, {QStringLiteral("Tienda")}, c.line);
        typeHead(w, keys[0]);
        if (c.line) {
            addLine(w, c.amount, c.rate);
        } else {
            editOf(w, "txtdescripcio")->setText(QStringLiteral("1"));
            typeTotal(w, c.amount);
        }
        const auto s = static_cast<std::size_t>(c.slot);
        EXPECT_EQ((QStringList {editOf(w, "txtBase", s)->text(), editOf(w, "txtIVA", s)->text(),
                      editOf(w, "txtRE", s)->text(), editOf(w, "txtTotal")->text()}),
            (QStringList {QString::fromUtf8(c.base), QString::fromUtf8(c.iva), QString::fromUtf8(c.re),
                QString::fromUtf8(c.total)}));
        save(w);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        // arg fills in the slot wherever %1 stands, so slot 3 reads Base3, Iva3 and RE3. The
        // Latin-1 bytes are a temporary that lives until frasOut has returned. Joined in SQL, the
        // amounts come back in their raw form, hence raw() on the expected side.
        EXPECT_EQ(frasOut(QStringLiteral("Base%1 || ' ' || Iva%1 || ' ' || RE%1 || ' ' || TOTAL")
                              .arg(c.slot)
                              .toLatin1()
                              .constData()),
            QStringLiteral("%1 %2 %3 %4")
                .arg(Currency::parse(QString::fromUtf8(c.base)).raw())
                .arg(Currency::parse(QString::fromUtf8(c.iva)).raw())
                .arg(Currency::parse(QString::fromUtf8(c.re)).raw())
                .arg(Currency::parse(QString::fromUtf8(c.total)).raw()));
        closeWindow();
        company.tearDown();
    }
}

// The user's own clicks: a list opened with a click closes on the line
// clicked, and the next click acts where it is aimed.
class MouseTest : public RoundTripTest {
protected:
    // Opens the combo with a click and clicks its line of that text.
    static void pick(QComboBox *combo, const QString &text)
    {
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView *list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 1000));
        // As a hand does it: not at once after the list opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect line = list->visualRect(list->model()->index(combo->findText(text), 0));
        // A row partly out of view is cut to its visible part, so the click lands inside the
        // viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.intersected(list->viewport()->rect()).center());
        EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 1000)) << "the list stays open";
        EXPECT_EQ(combo->currentText(), text);
    }
};

// The treasury is switched on and the bank added before the window opens, so that its list has the
// bank to choose. openWith has no option for this, so the company is built here.
TEST_F(MouseTest, GuardarOnTheGeneralTabWithABankChosenSaves)
{
    testsupport::CompanyOptions o;
    o.billing = true;
    o.treasury = true;
    build(o);
    testsupport::Customer c;
    c.nom = QStringLiteral("Peña Hermanos");
    keys = {testsupport::addCustomer(company.yearDir(), c)};
    addBank(QStringLiteral("Banco Norte"));
    FormVendes &w = open();
    typeHead(w, keys[0]);
    addLine(w, "100", "21");
    QTest::mouseClick(
        tabStripOf(w, "TabFacturacion"), Qt::LeftButton, {}, tabStripOf(w, "TabFacturacion")->tabRect(0).center());
    // tabRect counts tabs from 0, the strip's own index from 1: tab 0 is item 1.
    ASSERT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 1);
    frameOf(w, "PanelIVA")->setVisible(true);
    pick(comboOf(w, "ListEntitats"), QStringLiteral("Banco Norte"));
    QTest::mouseClick(
        control<QToolBar>(w, "Toolbar1")->widgetForAction(w.button(QStringLiteral("Guardar"))), Qt::LeftButton);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // One unit at 100 plus 21 % makes 121. With the bank chosen the invoice is saved as collected,
    // -1 being true, and one movement goes into the treasury.
    EXPECT_EQ(frasOut("Cobrada || ' ' || TOTAL"), QStringLiteral("-1 %1").arg(Currency::fromUnits(121).raw()));
    EXPECT_EQ(rows(store::DbFile::tesorer, "movimientos"), 1);
}

TEST_F(MouseTest, ARateChosenInTheListThenAfegirLiniaAddsTheLine)
{
    FormVendes &w = openWith(true, false, {QStringLiteral("Peña Hermanos")});
    typeHead(w, keys[0]);
    // The tab with the billing lines must be the one shown at the start, as the boxes below are
    // typed into and clicked directly.
    ASSERT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 2);
    QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("2"));
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("10"));
    pick(comboOf(w, "txtFacturacionIVA"), QStringLiteral("21"));
    // A list still open would take this click to close itself, and no line would be added.
    QTest::mouseClick(buttonOf(w, "btnFacturacionAlta"), Qt::LeftButton);
    // The heading counts as a row, so two rows mean one line.
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 5), QStringLiteral("21"));
    // 2 x 10 = 20,00 before VAT, and the same sum reaches the base of slot 1.
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 6), QStringLiteral("20,00"));
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("20,00"));
}

} // namespace
