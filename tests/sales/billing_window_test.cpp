// The billing panel of the sales window: composing lines with the buttons,
// the grid and the VAT panel they fill, and the panel's messages.
#include "sales/billing_lines.h"
#include "sales/billing_panel.h"
#include "sales_fixture.h"

#include "platform/forms/colours.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"
#include "shell/common/amounts.h"
#include "shell/common/general.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace salestest {
namespace {

using sales::FormVendes;
using strings::str;

// Drives the billing panel as a user would: chooseClient satisfies the check made before a line is
// added, compose fills the editors, and the buttons then write to the work table, the grid and the
// VAT panel. The cases read the result back from the grid with row() and from the bases.
class BillingWindowTest : public SalesTest {
protected:
    FormVendes &openWithClient()
    {
        testsupport::CompanyOptions o;
        o.billing = true;
        build(o);
        addClient(QStringLiteral("Acme"));
        FormVendes &w = open();
        w.OMPLE_LLISTA_Clients();
        return w;
    }
    static void chooseClient(FormVendes &w)
    {
        // The list's choice and the field's text are both set: a text alone is not taken as a
        // client and the add button would refuse it. The date is set as well, to one in March
        // 2008.
        listOf(w, "ListClients")->setListIndex(0);
        editOf(w, "txtClient")->setText(listOf(w, "ListClients")->lineText(0));
        sales::FormVendesTesting::setDate(w, QStringLiteral("12/03/2008"));
    }
    static void compose(
        FormVendes &w, const char *qty, const char *price, const char *dto, int rate, const QString &text)
    {
        // Index 0 of the rate list is the rate 0, 1 to 3 are the year's rates and -1 is no choice.
        // The amount is recomputed as the number editors change, so it is up to date before the
        // button is pressed.
        editOf(w, "txtFacturacionCantidad")->setText(QString::fromUtf8(qty));
        editOf(w, "txtFacturacionPrecio")->setText(QString::fromUtf8(price));
        editOf(w, "txtFacturacionDto")->setText(QString::fromUtf8(dto));
        comboOf(w, "txtFacturacionIVA")->setCurrentIndex(rate);
        control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setPlainText(text);
    }
    static QStringList row(FormVendes &w, int r)
    {
        QStringList out;
        for (int c = 0; c < 7; ++c)
            out << gridOf(w, "GridFacturacion")->textMatrix(r, c);
        return out;
    }
};

// Follows three lines through their life: added, rewritten in place, a modification given up, and
// deleted. After the steps the grid, the base of slot 1 and the sum outside the slots are compared
// with what the lines should add up to.
TEST_F(BillingWindowTest, LinesAreAddedRewrittenAndDeletedWithTheirSumsInTheVatPanel)
{
    FormVendes &w = openWithClient();
    ASSERT_GT(listOf(w, "ListClients")->count(), 0);
    EXPECT_EQ(row(w, 0),
        (QStringList {QStringLiteral("ID"), QStringLiteral("CONCEPTO"), QStringLiteral("CANTIDAD"),
            QStringLiteral("PRECIO"), QStringLiteral("% DTO."), QStringLiteral("IVA"), QStringLiteral("IMPORTE")}));
    for (int c = 0; c < 7; ++c) {
        const forms::GridCell title = gridOf(w, "GridFacturacion")->cell(0, c);
        EXPECT_TRUE(title.bold());
        EXPECT_EQ(title.alignment(), forms::CellAlign::CenterCenter);
        EXPECT_EQ(title.foreColor(), forms::White);
        EXPECT_EQ(title.backColor(), 0xC0u);
    }

    // The checks run in order, the client first and then the quantity, and one press reports one
    // problem. The messages are cleared between presses so that the next comparison sees a single
    // text.
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(638)});
    messages.clear();
    chooseClient(w);
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6793)});
    messages.clear();

    // The amount follows the typing; the other number editors show "0".
    editOf(w, "txtFacturacionCantidad")->setText(QStringLiteral("3"));
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("0"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("0,00"));
    // 3 x 12,50 = 37,50 less 10 % is 33,75. Row 1 of the grid and the base of slot 1 must show the
    // same amount.
    compose(w, "3", "12,50", "10", 1, QStringLiteral("Llave d'Or 10% + IVA"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("33,75"));
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    // The header counts as a row, so one line makes two.
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);
    // The Id is read from the grid because the table hands it out; the test needs it later to
    // prove that a rewrite keeps it.
    const QString id1 = gridOf(w, "GridFacturacion")->textMatrix(1, 0);
    // The concept as the books store it: "´" for the apostrophe, no "%" or "+".
    EXPECT_EQ(row(w, 1),
        (QStringList {id1, QStringLiteral("Llave d´Or 10  IVA"), QStringLiteral("3,000"), QStringLiteral("12,50"),
            QStringLiteral("10,00"), QStringLiteral("21"), QStringLiteral("33,75")}));
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("33,75"));
    EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("-"));
    // An empty Id editor is what makes the next press add a line; a filled one would make it
    // rewrite that line.
    EXPECT_TRUE(editOf(w, "txtFacturacionID")->text().isEmpty());

    // A line at rate 0 stays out of the bases, a "-" reads as 0.
    compose(w, "2", "5", "-", 0, QStringLiteral("Portes"));
    // The amount is 2 x 5 = 10. It has no VAT slot to go to, so it is kept as the base outside the
    // slots and the 33,75 of slot 1 does not move.
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(sales::FormVendesTesting::baseOutsideSlots(w), text::Currency::parse(QStringLiteral("10")));
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("33,75"));

    // Modify the first line: same Id and place.
    gridOf(w, "GridFacturacion")->setRow(1);
    // Modifying loads the line back into the editors, its Id included, and gives the add button
    // another caption. Until the line is stored or the editors are cleared, that button rewrites.
    buttonOf(w, "btnFacturacionModificaLinea")->click();
    EXPECT_EQ(buttonOf(w, "btnFacturacionAlta")->text(), str(6795));
    EXPECT_EQ(editOf(w, "txtFacturacionID")->text(), id1);
    EXPECT_EQ(editOf(w, "txtFacturacionCantidad")->text(), QStringLiteral("3,000"));
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("20"));
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 0), id1);
    // 3 x 20 less 10 % is 54, and the caption returns to the one for adding once the line is
    // stored.
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 6), QStringLiteral("54,00"));
    EXPECT_EQ(buttonOf(w, "btnFacturacionAlta")->text(), str(6790));

    // The clear gives up a modification.
    gridOf(w, "GridFacturacion")->setRow(1);
    buttonOf(w, "btnFacturacionModificaLinea")->click();
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("99"));
    buttonOf(w, "btnFacturacionLimpia")->click();
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("1"));
    control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setPlainText(QStringLiteral("Nueva"));
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 4);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 6), QStringLiteral("54,00"));

    // The header row deletes nothing and asks nothing; a line asks first.
    messages.clear();
    gridOf(w, "GridFacturacion")->setRow(0);
    buttonOf(w, "btnFacturacionEliminaLinea")->click();
    buttonOf(w, "btnFacturacionModificaLinea")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 4);
    EXPECT_EQ(buttonOf(w, "btnFacturacionAlta")->text(), str(6790));
    // Row 1 is selected anew in each round because the lines below move up after a deletion. The
    // answer is queued before the click, since the question is asked while the click is being
    // handled.
    for (int i = 0; i < 3; ++i) {
        gridOf(w, "GridFacturacion")->setRow(1);
        messages.answer(forms::vbYes);
        buttonOf(w, "btnFacturacionEliminaLinea")->click();
    }
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 1);
    // With no line left the base is an amount of zero with its decimals, and the sum outside the
    // slots is gone as well.
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(sales::FormVendesTesting::baseOutsideSlots(w).isZero());
}

TEST_F(BillingWindowTest, TheAddButtonAsksForTheClientQuantityAndPriceFirst)
{
    FormVendes &w = openWithClient();
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    // Checks that nothing was added, which shows as a grid with its header alone, and optionally
    // where the keyboard went. Passing null skips the focus check, as the case without a client
    // does.
    const auto refused = [&w](QWidget *focus) {
        if (focus) {
            EXPECT_EQ(QApplication::focusWidget(), focus);
        }
        EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 1);
    };
    // A client typed but not taken from the list is no client. (The client
    // field, given the focus, shows the entry panel, whose tab sends the focus
    // on to the day while no sales type is typed.)
    listOf(w, "ListClients")->setListIndex(0);
    editOf(w, "txtClient")->setText(QStringLiteral("Acme"));
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(638));
    EXPECT_EQ(messages.messages()[0].style, forms::vbInformation);
    refused(nullptr);
    // Unlike a missing quantity or price, a missing client is mended on the general tab, so the
    // lines' frame is put away.
    EXPECT_TRUE(frameOf(w, "FrameFacturacion")->isHidden());

    messages.clear();
    chooseClient(w);
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, str(6793));
    EXPECT_EQ(messages.messages()[0].style, forms::vbOKOnly);
    // With the client settled, the keyboard goes to the field the message is about, here the
    // quantity and further down the price.
    refused(editOf(w, "txtFacturacionCantidad"));

    // The price emptied behind the computation's back.
    messages.clear();
    editOf(w, "txtFacturacionCantidad")->setText(QStringLiteral("2"));
    {
        // The price must be emptied without its change signal: the computation would answer by
        // writing "0", and a "0" passes the check that an empty editor fails. The blocker ends
        // with the block, so the button press runs with signals back on.
        const QSignalBlocker quiet(editOf(w, "txtFacturacionPrecio"));
        editOf(w, "txtFacturacionPrecio")->clear();
    }
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6794)});
    refused(editOf(w, "txtFacturacionPrecio"));

    // After a stored line the cleared editors hold "0": the next add stores a
    // line of amount 0 without asking.
    messages.clear();
    compose(w, "2", "3", "", 1, QStringLiteral("Primera"));
    buttonOf(w, "btnFacturacionAlta")->click();
    for (QLineEdit *e :
        {editOf(w, "txtFacturacionCantidad"), editOf(w, "txtFacturacionPrecio"), editOf(w, "txtFacturacionDto")})
        EXPECT_EQ(e->text(), QStringLiteral("0")) << e->objectName().toStdString();
    EXPECT_TRUE(editOf(w, "txtFacturacionImporte")->text().isEmpty());
    // Quantity and price hold "0" now, which is not empty, so nothing is asked and a second line
    // goes in. That makes three rows with the header.
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 3);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 4), QStringLiteral("0,00")); // the empty discount
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(2, 6), QStringLiteral("0,00"));
}

// The same two lines are billed to a client who pays the surcharge and to one who does not. Bases
// and VAT must not depend on it; only the surcharge fields differ, showing the quota or a bare
// "0".
TEST_F(BillingWindowTest, TheSurchargeQuotasGoOnlyToAClientWhoPaysIt)
{
    for (const bool re : {true, false}) {
        SCOPED_TRACE(re ? "with surcharge" : "without");
        testsupport::CompanyOptions o;
        o.billing = true;
        build(o);
        testsupport::Customer c;
        c.nom = QStringLiteral("Recargo");
        c.RE = re;
        testsupport::addCustomer(company.yearDir(), c);
        FormVendes &w = open();
        w.OMPLE_LLISTA_Clients();
        chooseClient(w);
        compose(w, "1", "200", "0", 1, QStringLiteral("A"));
        buttonOf(w, "btnFacturacionAlta")->click();
        compose(w, "1", "100", "0", 2, QStringLiteral("B"));
        buttonOf(w, "btnFacturacionAlta")->click();
        const shell::OpenYear &y = shell::app().year;
        // Works the quota out from the year's own rates, so the test holds whatever they are. The
        // raw rate is divided by 100 and by the scale: at 21 %, 200 x 210000 / 1000000 = 42.
        const auto quota = [](int base, const text::Currency &rate) {
            return shell::Format_Import(
                text::Currency::fromUnits(base).mulDiv(rate.raw(), 100 * text::Currency::Scale));
        };
        EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("200,00"));
        EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), quota(200, y.IVAVendes[0]));
        EXPECT_EQ(editOf(w, "txtBase", 2)->text(), QStringLiteral("100,00"));
        EXPECT_EQ(editOf(w, "txtRE", 1)->text(), re ? quota(200, y.RecarrecEquiv[0]) : QStringLiteral("0"));
        EXPECT_EQ(editOf(w, "txtRE", 2)->text(), re ? quota(100, y.RecarrecEquiv[1]) : QStringLiteral("0"));
        // Window and company are taken down at the end of a round so that the next one builds its
        // own client from nothing.
        closeWindow();
        company.tearDown();
    }
}

// Renaming fact.mdb makes the database calls fail while the window stays open. The line stored
// beforehand is needed so that there is something to modify and to delete.
TEST_F(BillingWindowTest, AFailingStepShowsTheErrorAndLeavesTheEditorsAndTheGrid)
{
    FormVendes &w = openWithClient();
    chooseClient(w);
    compose(w, "1", "2", "0", 1, QStringLiteral("Primera"));
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);
    const auto factFile = company.companyFile("fact.mdb");
    std::filesystem::rename(factFile, factFile.string() + ".away");
    // The last message, after any question, is the error.
    const auto error = [this](std::size_t count = 1) {
        ASSERT_EQ(messages.messages().size(), count) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("ERROR: ")));
        EXPECT_EQ(messages.messages().back().style, forms::vbCritical);
        messages.clear();
    };

    compose(w, "1", "2", "0", 1, QStringLiteral("Algo"));
    buttonOf(w, "btnFacturacionAlta")->click();
    error();
    // The typed line survives the failure, so it can be added again without retyping.
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Algo"));
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);

    gridOf(w, "GridFacturacion")->setRow(1);
    buttonOf(w, "btnFacturacionModificaLinea")->click();
    error();
    // The Id must stay empty after a failed load; if it were filled, the next press of the add
    // button would try to rewrite a line that was not loaded.
    EXPECT_TRUE(editOf(w, "txtFacturacionID")->text().isEmpty());

    messages.answer(forms::vbYes);
    buttonOf(w, "btnFacturacionEliminaLinea")->click();
    // Two messages this time: the question whether to delete, answered with yes, and then the
    // error. The row stays in the grid because its line is still in the table.
    error(2);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);

    // The reset's emptying of the work table tells its failure too.
    w.Neteja();
    error();
    // With the file back in place the same reset works without a message, and the table and the
    // grid end up empty.
    std::filesystem::rename(factFile.string() + ".away", factFile);
    w.Neteja();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(sales::listLines(company.yearContext()).empty());
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 1);
}

// Confirming a client loads the terms stored for that client's number and writes all three fields,
// empty ones included, so that nothing of a previous client is left. The due date belongs to the
// entry, not to the client, and has to stay at 30 April throughout.
TEST_F(BillingWindowTest, ConfirmingTheClientFillsOrEmptiesThePaymentTerms)
{
    FormVendes &w = openWithClient();
    addClient(QStringLiteral("Beta"));
    w.OMPLE_LLISTA_Clients();
    // The positions are looked up by name instead of assumed, because a second client has joined
    // the list. The window was open already when Beta was added, hence the refill above.
    const int acme = listOf(w, "ListClients")->findString(QStringLiteral("ACME"));
    const int beta = listOf(w, "ListClients")->findString(QStringLiteral("BETA"));
    ASSERT_GE(acme, 0);
    ASSERT_GE(beta, 0);
    {
        dao::Database fact = dao::Database::open(company.companyFile("fact.mdb"));
        // The key is the value behind the list line, not its position. Just Acme gets a row, and
        // without a bank, which leaves that column Null.
        fact.execute(QStringLiteral("INSERT INTO comercial_clientes (Client, FormaPago, ccc) VALUES (?, ?, ?)"),
            {listOf(w, "ListClients")->itemValue(acme), QStringLiteral("Giro"), QStringLiteral("0049")});
    }
    const text::Date due(2008, 4, 30);
    control<forms::DatePicker>(w, "DtFacturacionVencimiento")->setValue(due);
    editOf(w, "txtDia")->setText(QStringLiteral("12"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    // Goes the way of a user: three letters typed select the line in the list, and Enter, sent to
    // whatever has the focus, confirms it. The selected line is checked first so that a wrong
    // match is not mistaken for a fault in the terms.
    const auto confirm = [&w](int line) {
        editOf(w, "txtClient")->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editOf(w, "txtClient"));
        editOf(w, "txtClient")->clear();
        QTest::keyClicks(editOf(w, "txtClient"), listOf(w, "ListClients")->lineText(line).left(3));
        ASSERT_EQ(listOf(w, "ListClients")->listIndex(), line);
        key(Qt::Key_Return);
    };
    // A client with commercial data; a Null bank reads as empty.
    confirm(acme);
    EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), QStringLiteral("Giro"));
    EXPECT_TRUE(editOf(w, "txtFacturacionEntidadBancaria")->text().isEmpty());
    EXPECT_EQ(editOf(w, "txtFacturacionCCC")->text(), QStringLiteral("0049"));
    EXPECT_EQ(control<forms::DatePicker>(w, "DtFacturacionVencimiento")->value(), due);
    // One without empties what was typed.
    editOf(w, "txtFacturacionEntidadBancaria")->setText(QStringLiteral("Tecleado"));
    confirm(beta);
    for (QLineEdit *e : {editOf(w, "txtFacturacionFormadePago"), editOf(w, "txtFacturacionEntidadBancaria"),
             editOf(w, "txtFacturacionCCC")})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(control<forms::DatePicker>(w, "DtFacturacionVencimiento")->value(), due);
    // No client typed, or no fact.mdb: empty terms, no message.
    listOf(w, "ListClients")->setListIndex(acme);
    editOf(w, "txtClient")->clear();
    // The list still points to Acme here, but the client field is empty, and that is enough to
    // count as no client.
    sales::FormVendesTesting::loadPaymentTerms(w);
    EXPECT_TRUE(editOf(w, "txtFacturacionFormadePago")->text().isEmpty());
    editOf(w, "txtClient")->setText(listOf(w, "ListClients")->lineText(acme));
    // A missing file is treated like a client without terms; the last check makes sure that nobody
    // is told about it.
    std::filesystem::remove(company.companyFile("fact.mdb"));
    sales::FormVendesTesting::loadPaymentTerms(w);
    EXPECT_TRUE(editOf(w, "txtFacturacionFormadePago")->text().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Stands in for the reference register the search panel opens by name.
class ReferencesStandIn : public forms::Form { };

// The search looks for the exact text. A hit writes concept and price into the line and closes the
// panel, and the amount is recomputed with the quantity and discount already there. A miss, a
// cancel or an empty search leaves the line as it was.
TEST_F(BillingWindowTest, TheReferenceSearchFillsTheLineOnlyForTheExactReference)
{
    FormVendes &w = openWithClient();
    {
        dao::Database fact = dao::Database::open(company.companyFile("fact.mdb"));
        // The description has a line break, which the concept must take over intact; the second
        // reference has no price at all, for the Null case further down.
        fact.execute(QStringLiteral("INSERT INTO Referencias (Referencia, Descripcion, Precio) VALUES (?, ?, ?)"),
            {QStringLiteral("TOR-1"), QStringLiteral("Tornillo\nde acero"),
                text::Currency::parse(QStringLiteral("2,5"))});
        fact.execute(QStringLiteral(
            "INSERT INTO Referencias (Referencia, Descripcion, Precio) VALUES ('SIN', 'Sin precio', NULL)"));
    }
    // The button opens the register through the name it is registered under, so a plain form under
    // that name is enough to see it open.
    shell::registerWindow(
        QStringLiteral("Obre_Referencias"), []() -> forms::Form & { return forms::form<ReferencesStandIn>(); });
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    editOf(w, "txtFacturacionCantidad")->setText(QStringLiteral("4"));
    editOf(w, "txtFacturacionDto")->setText(QStringLiteral("10"));
    control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setPlainText(QStringLiteral("Escrito"));
    EXPECT_TRUE(frameOf(w, "FacRef_frame")->isHidden());

    buttonOf(w, "FacRef_Muestra")->click();
    ASSERT_TRUE(frameOf(w, "FacRef_frame")->isVisible());
    // The panel takes the keyboard on opening, which is what lets the keys below go straight into
    // the reference.
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "FacRef_txtReferencia"));
    EXPECT_EQ(labelOf(w, "FacRef_lblTitulo")->caption(), QStringLiteral("REFERENCIAS"));
    // Nothing typed: nothing happens.
    buttonOf(w, "FacRef_Busca")->click();
    EXPECT_TRUE(messages.texts().isEmpty());

    // A trailing blank finds nothing: the panel, its text and the line stay.
    QTest::keyClicks(editOf(w, "FacRef_txtReferencia"), QStringLiteral("TOR-1 "));
    key(Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList {str(7007)});
    EXPECT_EQ(messages.messages().front().style, forms::vbCritical);
    EXPECT_TRUE(frameOf(w, "FacRef_frame")->isVisible());
    EXPECT_EQ(editOf(w, "FacRef_txtReferencia")->text(), QStringLiteral("TOR-1 "));
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Escrito"));
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("0"));

    // The register opens beside the panel, which stays as it was.
    buttonOf(w, "FacRef_Referencias")->click();
    EXPECT_TRUE(forms::form<ReferencesStandIn>().isVisible());
    EXPECT_TRUE(frameOf(w, "FacRef_frame")->isVisible());
    EXPECT_EQ(editOf(w, "FacRef_txtReferencia")->text(), QStringLiteral("TOR-1 "));
    // Opening the register put another window in front, so the sales window is shown again before
    // going on.
    w.showForm();

    messages.clear();
    // The blank at the end was the sole difference: without it the reference is found and no
    // message appears.
    editOf(w, "FacRef_txtReferencia")->setText(QStringLiteral("TOR-1"));
    buttonOf(w, "FacRef_Busca")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(
        control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Tornillo\nde acero"));
    // The price is written in the amount format, 2,5 becoming 2,50, and the quantity typed as 4 is
    // shown with its three decimals.
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("2,50"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("9,00")); // 4 x 2,50 less 10 %
    EXPECT_EQ(editOf(w, "txtFacturacionCantidad")->text(), QStringLiteral("4,000"));
    EXPECT_TRUE(frameOf(w, "FacRef_frame")->isHidden());
    EXPECT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 2);

    // Opened again it offers the last reference, selected to be typed over.
    buttonOf(w, "FacRef_Muestra")->click();
    // Having the old reference selected means that the first key typed replaces it.
    EXPECT_EQ(editOf(w, "FacRef_txtReferencia")->selectedText(), QStringLiteral("TOR-1"));
    // A price without a value: the editor emptied, then "0" from the computation.
    editOf(w, "FacRef_txtReferencia")->setText(QStringLiteral("SIN"));
    buttonOf(w, "FacRef_Busca")->click();
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Sin precio"));
    // A price left over from TOR-1 would be wrong for this reference, so the editor is emptied
    // even though there is no value to put in. The amount then falls to 0,00.
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("0"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("0,00"));

    // Cancelling closes the panel and leaves the line alone.
    buttonOf(w, "FacRef_Muestra")->click();
    editOf(w, "FacRef_txtReferencia")->setText(QStringLiteral("TOR-1"));
    // A reference that exists is in the field, so a cancel that searched after all would show up
    // as a changed concept.
    buttonOf(w, "FacRef_Cancelar")->click();
    EXPECT_TRUE(frameOf(w, "FacRef_frame")->isHidden());
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Sin precio"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Choosing a type sets the caption and the bold font to that option alone and shows the bank frame
// for two of the five, the delivery note and the invoice, and for those only with the treasury
// module. What has been typed must survive the change.
TEST_F(BillingWindowTest, TheDocumentTypeNamesItselfAndHidesTheBankWhereNothingIsCollected)
{
    struct Case {
        bool treasury;
        const char *option;
        bool bank;
    };
    // Without the treasury module there is no bank to choose for any type.
    const Case cases[] = {{true, "OpFacturacionProforma", false}, {true, "OpFacturacionAlbaran", true},
        {true, "OpFacturacionPresupuesto", false}, {true, "OpFacturacionBorrador", false},
        {true, "OpFacturacionFactura", true}, {false, "OpFacturacionAlbaran", false},
        {false, "OpFacturacionFactura", false}};
    bool treasury = false;
    FormVendes *shown = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.treasury ? " with treasury" : ""));
        // A new company is needed when the treasury flag changes, as it is an option of the build.
        // The old window is closed first, and shown is then pointed at the new one.
        if (!shown || treasury != c.treasury) {
            if (shown) {
                closeWindow();
                company.tearDown();
            }
            testsupport::CompanyOptions o;
            o.billing = true;
            // The chained assignment also records the flag, which the next round compares with its
            // own.
            o.treasury = treasury = c.treasury;
            build(o);
            shown = &open();
            // The state right after opening is checked too: the invoice is the default type, and
            // the bank frame depends on the module alone.
            EXPECT_TRUE(optionOf(*shown, "OpFacturacionFactura")->isChecked());
            EXPECT_TRUE(optionOf(*shown, "OpFacturacionFactura")->font().bold());
            EXPECT_EQ(labelOf(*shown, "lblINFO")->caption(), QStringLiteral("Factura"));
            EXPECT_EQ(frameOf(*shown, "FrameTesoreria")->isHidden(), !c.treasury);
        }
        FormVendes &w = *shown;
        // What the entry holds so far stays whatever the type.
        editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
        editOf(w, "txtFacturacionFormadePago")->setText(QStringLiteral("Giro"));
        control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setPlainText(QStringLiteral("Algo"));
        QRadioButton *option = w.findChild<QRadioButton *>(QLatin1String(c.option));
        ASSERT_NE(option, nullptr);
        option->click();
        EXPECT_EQ(labelOf(w, "lblINFO")->caption(), option->text());
        EXPECT_EQ(frameOf(w, "FrameTesoreria")->isHidden(), !c.bank);
        // Looks at all the document types, so an option left bold from the round before is caught.
        // The name filter keeps other radio buttons of the window out.
        for (QRadioButton *o : w.findChildren<QRadioButton *>()) {
            if (o->objectName().startsWith(QLatin1String("OpFacturacion"))) {
                EXPECT_EQ(o->font().bold(), o == option) << o->objectName().toStdString();
            }
        }
        EXPECT_EQ(editOf(w, "txtdescripcio")->text(), QStringLiteral("-"));
        EXPECT_EQ(editOf(w, "txtFacturacionFormadePago")->text(), QStringLiteral("Giro"));
        EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Algo"));
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

// Tab 2 shows the lines and starts at the quantity; tab 1 shows the general entry and goes to
// where the typing should go on. Without a sales type that is the day, and with the head and the
// total filled it is the withholding base.
TEST_F(BillingWindowTest, TheTabsPutTheFocusOnTheDayTheWithholdingOrTheQuantity)
{
    FormVendes &w = openWithClient();
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    EXPECT_FALSE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionCantidad"));
    // No sales type yet: the entry starts again at the day.
    tabStripOf(w, "TabFacturacion")->setSelectedItem(1);
    EXPECT_TRUE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_FALSE(frameOf(w, "SSPanel2")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtDia"));

    // With the sales type the entry goes on at the withholding.
    chooseClient(w);
    // All the fields the way to the withholding asks for are filled here. A gap among them would
    // send the focus to that gap and not to the withholding base.
    editOf(w, "txtDia")->setText(QStringLiteral("12"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS"));
    editOf(w, "txtTotal")->setText(QStringLiteral("100,00"));
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    tabStripOf(w, "TabFacturacion")->setSelectedItem(1);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBaseIRPF"));

    // Coming back to the window shows the tab it left, the focus in it.
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    // The focus is put on the price so that its return can be told apart from staying put: coming
    // back to the window starts the tab again at its first editor, the quantity.
    editOf(w, "txtFacturacionPrecio")->setFocus();
    activateAgain(w);
    EXPECT_FALSE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionCantidad"));
}

// Save pressed while the lines show: the VAT panel the checks bring forward
// comes with the general tab, never drawn over the lines under the details tab.
TEST_F(BillingWindowTest, TheVatPanelComesForwardWithTheGeneralTab)
{
    FormVendes &w = openWithClient();
    addSalesType(QStringLiteral("VENTAS"));
    w.OMPLE_LLISTA_Vendes();
    chooseClient(w);
    editOf(w, "txtDia")->setText(QStringLiteral("12"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    listOf(w, "ListVendes")->setListIndex(0);
    editOf(w, "txtTipus")->setText(listOf(w, "ListVendes")->lineText(0));
    // The total is set without any breakdown, so the bases are still empty. That is what makes the
    // save stop at the first base, without a message.
    editOf(w, "txtTotal")->setText(QStringLiteral("116,00"));
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    ASSERT_TRUE(frameOf(w, "PanelIVA")->isHidden());

    // The save itself has to change tab: one step brings the VAT panel forward, selects tab 1,
    // hides the lines and puts the keyboard in the base to be filled.
    w.button(QStringLiteral("Guardar"))->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(frameOf(w, "PanelIVA")->isHidden());
    EXPECT_EQ(tabStripOf(w, "TabFacturacion")->selectedItem().index, 1);
    EXPECT_TRUE(frameOf(w, "FrameFacturacion")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtBase", 1));
}

// Focus lights a field and selects its text, and leaving turns it white again. The due date
// behaves the same, with its calendar colour in place of the field's.
TEST_F(BillingWindowTest, ThePaymentTermsAndTheDueDateLightUpWhileTheyHaveTheFocus)
{
    FormVendes &w = openWithClient();
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    for (QLineEdit *e : {editOf(w, "txtFacturacionFormadePago"), editOf(w, "txtFacturacionEntidadBancaria"),
             editOf(w, "txtFacturacionCCC")}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->setText(QStringLiteral("2100"));
        e->setFocus();
        EXPECT_EQ(forms::backColor(e), forms::FocusBackColor);
        EXPECT_EQ(e->selectedText(), QStringLiteral("2100"));
        // Neither Enter nor an arrow leaves the field.
        key(Qt::Key_Return);
        // Enter and the arrows move between the number editors of this panel, but these three
        // fields keep the keyboard.
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), e);
        editOf(w, "txtFacturacionCantidad")->setFocus();
        EXPECT_EQ(forms::backColor(e), forms::White);
    }
    editOf(w, "txtFacturacionCCC")->clear();
    // Twenty-one digits are typed and twenty remain: the field stops taking keys at that length
    // and drops the last one.
    QTest::keyClicks(editOf(w, "txtFacturacionCCC"), QStringLiteral("123456789012345678901"));
    EXPECT_EQ(editOf(w, "txtFacturacionCCC")->text(), QStringLiteral("12345678901234567890"));

    forms::DatePicker *due = control<forms::DatePicker>(w, "DtFacturacionVencimiento");
    due->setValue(text::Date(2008, 3, 12));
    due->setFocus();
    EXPECT_EQ(due->calendarBackColor(), forms::FocusBackColor);
    // Dropped down or clicked, the calendar is lit again.
    due->setCalendarBackColor(forms::White);
    due->dropDown();
    EXPECT_TRUE(due->dateEdit()->calendarWidget()->isVisible());
    EXPECT_EQ(due->calendarBackColor(), forms::FocusBackColor);
    // The calendar is shown in a popup window of its own, so that window is hidden, not just the
    // widget inside it.
    due->dateEdit()->calendarWidget()->window()->hide();
    due->setCalendarBackColor(forms::White);
    // A click in the date's text, which its text box takes.
    auto *dateText = due->dateEdit()->findChild<QLineEdit *>();
    ASSERT_NE(dateText, nullptr);
    QTest::mouseClick(dateText, Qt::LeftButton, {}, QPoint(4, dateText->height() / 2));
    EXPECT_EQ(due->calendarBackColor(), forms::FocusBackColor);
    editOf(w, "txtFacturacionCantidad")->setFocus();
    EXPECT_EQ(due->calendarBackColor(), forms::White);
    // None of the focus, drop-down and click steps may alter the date.
    EXPECT_EQ(due->value(), text::Date(2008, 3, 12));
}

TEST_F(BillingWindowTest, TheClearButtonShowsItsBorderOnlyWhileHeldDown)
{
    FormVendes &w = openWithClient();
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    EXPECT_TRUE(buttonOf(w, "btnFacturacionLimpia")->isFlat());
    // Press and release are sent apart, since the border exists just between them and a whole
    // click would be over before it could be checked.
    QTest::mousePress(buttonOf(w, "btnFacturacionLimpia"), Qt::LeftButton);
    EXPECT_FALSE(buttonOf(w, "btnFacturacionLimpia")->isFlat());
    QTest::mouseRelease(buttonOf(w, "btnFacturacionLimpia"), Qt::LeftButton);
    EXPECT_TRUE(buttonOf(w, "btnFacturacionLimpia")->isFlat());
}

// The rate list has three ways into an empty choice to keep apart: the clear button leaves it
// empty, a line stored with it counts at rate 0, and a user's click on it picks the year's first
// rate.
TEST_F(BillingWindowTest, TheClearLeavesNoRateAndAClickOnTheEmptyListPicksTheFirstRate)
{
    FormVendes &w = openWithClient();
    chooseClient(w);
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentIndex(), -1);
    compose(w, "1", "10", "0", 2, QStringLiteral("Algo"));
    // The clear, pressed with the mouse while the list holds the focus, only
    // empties the list's choice.
    comboOf(w, "txtFacturacionIVA")->setFocus();
    comboOf(w, "txtFacturacionIVA")->hidePopup();
    QTest::mouseClick(buttonOf(w, "btnFacturacionLimpia"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), comboOf(w, "txtFacturacionIVA"));
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentIndex(), -1);
    EXPECT_TRUE(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText().isEmpty());

    // A line added now goes at rate 0.
    compose(w, "1", "10", "0", -1, QStringLiteral("Exento"));
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 5), QStringLiteral("0"));
    // With no rate the amount, 1 x 10, is kept outside the VAT slots like any line at rate 0.
    EXPECT_EQ(sales::FormVendesTesting::baseOutsideSlots(w), text::Currency::fromUnits(10));

    // The user's click on the empty list: the year's first rate.
    comboOf(w, "txtFacturacionIVA")->setFocus();
    comboOf(w, "txtFacturacionIVA")->hidePopup();
    buttonOf(w, "btnFacturacionLimpia")->click();
    ASSERT_EQ(comboOf(w, "txtFacturacionIVA")->currentIndex(), -1);
    // Pressing the mouse opens the list, so the popup is closed before the release reaches the
    // combo. Index 1 is the first rate of the year, as index 0 holds the rate 0.
    QTest::mousePress(comboOf(w, "txtFacturacionIVA"), Qt::LeftButton);
    comboOf(w, "txtFacturacionIVA")->hidePopup();
    QTest::mouseRelease(comboOf(w, "txtFacturacionIVA"), Qt::LeftButton);
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentIndex(), 1);
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentText(), sales::rateText(shell::app().year.IVAVendes[0]));
}

// Enter and the arrows walk through quantity, price and discount, and leaving an editor rewrites
// it in its format. The concept is the exception: it is free text, so Enter belongs to it and Tab
// leads out.
TEST_F(BillingWindowTest, TheEditorsMoveOnEnterAndArrowsAndKeepOnlyAmounts)
{
    FormVendes &w = openWithClient();
    // 44 is the character code of the comma. With it as the decimal separator a typed point turns
    // into a comma, so 12.5 reads 12,5 and becomes 12,500 on Enter.
    shell::app().ui.SeparadorDecimal = 44;
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    ASSERT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionCantidad"));
    QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("12.5"));
    EXPECT_EQ(editOf(w, "txtFacturacionCantidad")->text(), QStringLiteral("12,5"));
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtFacturacionCantidad")->text(), QStringLiteral("12,500"));
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionPrecio"));

    // A letter empties the editor on release; the computation shows "0".
    QTest::keyClicks(editOf(w, "txtFacturacionPrecio"), QStringLiteral("x"));
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("0"));
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("2"));
    // Up and Left go back one editor, Right and Down go on one. The price is left and entered
    // several times on the way, which is what turns its "2" into "2,00".
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionCantidad"));
    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionPrecio"));
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionDto"));
    key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionPrecio"));
    // Leaving rewrites the price in the amount format.
    EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QStringLiteral("2,00"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editOf(w, "txtFacturacionDto"));

    // Enter in an empty discount writes 0,00 and goes on to the rate list.
    // (emptied without its change rule, which would write "0" at once)
    editOf(w, "txtFacturacionDto")->blockSignals(true);
    editOf(w, "txtFacturacionDto")->clear();
    editOf(w, "txtFacturacionDto")->blockSignals(false);
    key(Qt::Key_Return);
    EXPECT_EQ(editOf(w, "txtFacturacionDto")->text(), QStringLiteral("0,00"));
    // The rate list takes the focus and opens its list.
    EXPECT_TRUE(QApplication::focusWidget() == comboOf(w, "txtFacturacionIVA")
        || comboOf(w, "txtFacturacionIVA")->isAncestorOf(QApplication::focusWidget())
        || comboOf(w, "txtFacturacionIVA")->view()->isAncestorOf(QApplication::focusWidget())
        || QApplication::focusWidget() == comboOf(w, "txtFacturacionIVA")->view());
    // Arriving with the keyboard chooses the rate 0, whereas a mouse click on the empty list would
    // choose the first rate.
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentIndex(), 0);
    // 12,5 x 2 = 25, with nothing taken off for the discount of 0,00.
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("25,00"));
    comboOf(w, "txtFacturacionIVA")->hidePopup();

    // Enter in the concept breaks the line; Tab leaves it.
    control<QPlainTextEdit>(w, "txtFacturacionConcepto")->setFocus();
    QTest::keyClicks(control<QPlainTextEdit>(w, "txtFacturacionConcepto"), QStringLiteral("Primera"));
    key(Qt::Key_Return);
    QTest::keyClicks(control<QPlainTextEdit>(w, "txtFacturacionConcepto"), QStringLiteral("Segunda"));
    EXPECT_EQ(QApplication::focusWidget(), control<QPlainTextEdit>(w, "txtFacturacionConcepto"));
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Primera\nSegunda"));
    // Tab must not end up in the text as a character, so the concept is compared again after it.
    key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), control<QPlainTextEdit>(w, "txtFacturacionConcepto"));
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtFacturacionConcepto")->toPlainText(), QStringLiteral("Primera\nSegunda"));
}

TEST_F(BillingWindowTest, EnterShowsPriceAndDiscountInTheYearsAmountFormatAndALoneMinusWaits)
{
    FormVendes &w = openWithClient();
    shell::app().ui.SeparadorDecimal = 44;
    struct Case {
        const char *moneda, *price, *shownPrice, *discount, *shownDiscount, *amount;
    };
    // The euro row works out as 1234,56 less 5 % = 1172,832, shown with two decimals. In pesetas
    // 1235 less 5 % is 1173,25, shown as 1.173, and the discount loses its decimals as well.
    const Case cases[] = {
        {"Euros", "1234,56", "1.234,56", "5", "5,00", "1.172,83"},
        {"Ptes.", "1235", "1.235", "5", "5", "1.173"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moneda);
        shell::app().year.Moneda = QString::fromUtf8(c.moneda);
        // Leaving the tab and returning puts the keyboard in the quantity at the start of each
        // round.
        tabStripOf(w, "TabFacturacion")->setSelectedItem(1);
        tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
        QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("1"));
        key(Qt::Key_Return);
        QTest::keyClicks(editOf(w, "txtFacturacionPrecio"), QString::fromUtf8(c.price));
        key(Qt::Key_Return);
        EXPECT_EQ(editOf(w, "txtFacturacionPrecio")->text(), QString::fromUtf8(c.shownPrice));
        QTest::keyClicks(editOf(w, "txtFacturacionDto"), QString::fromUtf8(c.discount));
        key(Qt::Key_Return);
        EXPECT_EQ(editOf(w, "txtFacturacionDto")->text(), QString::fromUtf8(c.shownDiscount));
        EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QString::fromUtf8(c.amount));
        // The rate list's open list has the window's activation: give it back.
        comboOf(w, "txtFacturacionIVA")->hidePopup();
        activateAgain(w);
    }

    // A lone "-" is kept and leaves the amount; the number it begins counts.
    editOf(w, "txtFacturacionCantidad")->setFocus();
    QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("-"));
    // A minus by itself may be the start of a number, so the previous amount stays until a digit
    // follows. Then -2 x 1235 = -2470 less 5 % is -2346,5, and the half is rounded away from zero
    // to -2.347.
    EXPECT_EQ(editOf(w, "txtFacturacionCantidad")->text(), QStringLiteral("-"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("1.173"));
    QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("2"));
    EXPECT_EQ(editOf(w, "txtFacturacionImporte")->text(), QStringLiteral("-2.347"));

    // Stored as shown: 1.235 pesetas is 1235, not 1,235.
    chooseClient(w);
    editOf(w, "txtFacturacionCantidad")->setText(QStringLiteral("1"));
    buttonOf(w, "btnFacturacionAlta")->click();
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 2);
    // The price editor still shows 1.235 from the second round. Reading its point as a decimal
    // sign would store a price a thousand times too small, so the grid and the stored amount are
    // both checked.
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 3), QStringLiteral("1.235"));
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(1, 6), QStringLiteral("1.173"));
    EXPECT_EQ(sales::listLines(company.yearContext()).at(0).importe, text::Currency::fromUnits(1173));
}

// Fault: a price of "1234,56" typed in a year kept in pesetas was shown as
// 1.235 and the line's amount worked on it, nothing said. Refused at Enter
// and when the line is added, in the registers' words, the keys kept and
// the keyboard back in the price; no line is added.
TEST_F(BillingWindowTest, APriceWithAFractionInAPesetaYearIsRefusedAndAddsNoLine)
{
    FormVendes &w = openWithClient();
    shell::app().year.Moneda = QStringLiteral("Ptes.");
    shell::app().ui.SeparadorDecimal = 44;
    chooseClient(w);
    tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
    QLineEdit *price = editOf(w, "txtFacturacionPrecio");
    QTest::keyClicks(editOf(w, "txtFacturacionCantidad"), QStringLiteral("1"));
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), price);
    // The point is typed on purpose: it becomes a comma through the separator set above, so the
    // editor holds 1234,56, and that is the text the message has to quote.
    QTest::keyClicks(price, QStringLiteral("1234.56"));
    key(Qt::Key_Return);
    const QString refused = str(shell::FractionInWholeUnits).arg(QStringLiteral("1234,56"), QStringLiteral("1234,56"));
    EXPECT_EQ(messages.texts(), QStringList {refused});
    EXPECT_EQ(QApplication::focusWidget(), price);
    // The button repeats the check on its own, so a price that was never confirmed with Enter
    // cannot slip in. The same message comes a second time and the keys are kept for correction.
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
    EXPECT_EQ(QApplication::focusWidget(), price);
    EXPECT_EQ(price->text(), QStringLiteral("1234,56"));
    EXPECT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 1);
    // The table is checked as well as the grid, since a line stored but not shown would escape the
    // row count.
    EXPECT_TRUE(sales::listLines(company.yearContext()).empty());
}

TEST_F(BillingWindowTest, AReopenedRecordShowsTheLinesOfTheWorkTable)
{
    FormVendes &w = openWithClient();
    {
        // The lines are written straight into the work table, without the window, which has to
        // pick them up on being told that a record is reopened. The block closes the database
        // before that.
        dao::Database fact = testsupport::openWorkLines(company.yearDir());
        for (int i = 1; i <= 10; ++i)
            fact.execute(QStringLiteral(
                             "INSERT INTO detalle_temp (concepto, unidades, pvp, importe, iva) VALUES (?, 1, ?, ?, ?)"),
                {QStringLiteral("L%1").arg(i), text::Currency::fromUnits(i), text::Currency::fromUnits(i), 21.0});
    }
    sales::FormVendesTesting::markReopened(w, QStringLiteral("7"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    // Ten lines and the header make eleven rows. The amounts 1 to 10 add up to 55,00, and 21 % of
    // that is 11,55.
    ASSERT_EQ(gridOf(w, "GridFacturacion")->rowCount(), 11);
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(10, 1), QStringLiteral("L10"));
    // Scrolled towards row 2 as far as the grid's height lets it.
    EXPECT_GT(gridOf(w, "GridFacturacion")->topRow(), 0);
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("55,00"));
    EXPECT_EQ(editOf(w, "txtIVA", 1)->text(), QStringLiteral("11,55"));
    // Filling the grid leaves the last line as the current one.
    EXPECT_EQ(gridOf(w, "GridFacturacion")->currentRow(), 10);

    // A line at a rate the year does not have keeps it when rewritten.
    {
        dao::Database fact = testsupport::openWorkLines(company.yearDir());
        fact.execute(QStringLiteral("UPDATE detalle_temp SET iva = 7 WHERE concepto = 'L10'"));
    }
    // Storing a line asks for a client, and reopening did not choose one in this setup. The grid
    // is then refilled by hand, because the table was changed behind the window's back.
    chooseClient(w);
    control<sales::BillingPanel>(w, "FrameFacturacion")->OMPLE_GRID_Facturacio();
    gridOf(w, "GridFacturacion")->setRow(10);
    buttonOf(w, "btnFacturacionModificaLinea")->click();
    // The rate list takes on the line's 7 although the year has no such rate. If it fell back to
    // another item, storing the line would silently change its rate.
    EXPECT_EQ(comboOf(w, "txtFacturacionIVA")->currentText(), QStringLiteral("7"));
    editOf(w, "txtFacturacionPrecio")->setText(QStringLiteral("20"));
    buttonOf(w, "btnFacturacionAlta")->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(10, 5), QStringLiteral("7"));
    EXPECT_EQ(gridOf(w, "GridFacturacion")->textMatrix(10, 6), QStringLiteral("20,00"));
    // 55,00 less the 10,00 that L10 contributed before its rate was changed; its new amount of
    // 20,00 is not added to slot 1.
    EXPECT_EQ(editOf(w, "txtBase", 1)->text(), QStringLiteral("45,00")); // L10 counts in no base
}

} // namespace
} // namespace salestest
