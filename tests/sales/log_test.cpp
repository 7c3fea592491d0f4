// The entry log: the rows a save's summary gives from what the window shows,
// the looks of every row kind, and the log of the window itself.
#include "sales_fixture.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"
#include "platform/strings/interface_settings.h"
#include "sales/sales_log.h"
#include "shell/common/entry_log.h"

using namespace sales;
using namespace salestest;
using shell::DocumentKind;
using shell::LogRow;
using text::Currency;

namespace shell {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of LogRow. Without it a failed comparison of rows would show the bytes of the object instead of
// its text, style and label.
inline void PrintTo(const LogRow &r, std::ostream *os)
{
    *os << "{" << r.text.toStdString() << " | " << r.style.toStdString() << " | " << r.label.toStdString() << "}";
}
} // namespace shell

namespace {

// The two styles of amount rows. The table in EveryRowKindHasItsTextsAndLooks spells the same
// strings out as literals, so a renamed style has to change in both places.
const QString Verd = QStringLiteral("IMPORT_VERD");
const QString Vermell = QStringLiteral("IMPORT_VERMELL");

// Builds an expected row in the order text, style, label. The literals are read as UTF-8 because
// some expected texts carry accents, such as "Actualización".
LogRow row(const char *text, const QString &style, const char *label = "")
{
    return {QString::fromUtf8(text), style, QString::fromUtf8(label)};
}
// The label stays empty, so comparing with such a row also checks that the summary put nothing in
// the label.
LogRow desc(const char *text)
{
    return row(text, QStringLiteral("desc"));
}
// A separator row. It differs from desc(""), which stands for a description line that happens to
// be empty: the style tells them apart.
LogRow blank()
{
    return row("", QStringLiteral("blank"));
}

// A new invoice of two slots, the second with the surcharge, and a withholding.
ShownEntry typicalEntry()
{
    // The tests start from this entry and change just what their case needs. Fields not set here
    // keep their defaults, which give no treasury row and no row for a base outside the VAT.
    ShownEntry e;
    e.fecha = QStringLiteral("05/03/2008");
    e.client = QStringLiteral("ALBA PUIG");
    e.tipus = QStringLiteral("VENTAS");
    e.descripcio = QStringLiteral("F-12");
    // The series is joined to the description with nothing between them: "F-12" and "/Abon" come
    // out as "Descrip.: F-12/Abon".
    e.serie = QStringLiteral("/Abon");
    // The fields go base, VAT, surcharge, VAT rate, surcharge rate. This slot has a surcharge rate
    // but a surcharge of "0", so the summary gives it no "R.E." row.
    e.vatSlots[0] = {QStringLiteral("100,00"), QStringLiteral("21,00"), QStringLiteral("0"), QStringLiteral("21 %"),
        QStringLiteral("5,2 %")};
    // An unused slot: its rates are filled in but its amounts are "0", and it must leave neither
    // rows nor a blank separator in the summary.
    e.vatSlots[1] = {
        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10 %"), QStringLiteral("1,4 %")};
    e.vatSlots[2] = {QStringLiteral("50,00"), QStringLiteral("2,00"), QStringLiteral("0,25"), QStringLiteral("4 %"),
        QStringLiteral("0,5 %")};
    e.baseIRPF = QStringLiteral("100,00");
    // The rate is a bare number here and the summary adds the sign, giving "15%". The VAT rates
    // above already carry theirs, with a space.
    e.tipusIRPF = QStringLiteral("15");
    e.retencio = QStringLiteral("15,00");
    // The amounts add up: 100,00 + 21,00 + 50,00 + 2,00 + 0,25 - 15,00 = 158,25.
    e.total = QStringLiteral("158,25");
    return e;
}

class EntryLogTest : public salestest::SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The setting lives outside the fixture, so it is assigned again before each test of this
        // class, once the base setup has run.
        strings::interfaceSettings().BaseIdioma = 20000;
    }
};

TEST_F(EntryLogTest, ASavedNewInvoiceGivesItsWholeBlockInOrder)
{
    // The whole vector is compared, so an extra, missing or moved row fails, and so does a lost
    // trailing space in a label. Used VAT slots, the withholding and the total each close with a
    // blank row; slot 1 leaves no trace between "21 %" and "4 %".
    const std::vector<LogRow> expected {
        row("Alta nuevo Apunte...", QStringLiteral("START")),
        desc("Fecha: 05/03/2008"),
        desc("ALBA PUIG"),
        desc("VENTAS"),
        desc("Descrip.: F-12/Abon"),
        desc("(Factura)"),
        row("100,00", Verd, "BASE: 21 % "),
        row("21,00", Verd, "IVA: 21 % "),
        blank(),
        row("50,00", Verd, "BASE: 4 % "),
        row("2,00", Verd, "IVA: 4 % "),
        row("0,25", Verd, "R.E. 0,5 % "),
        blank(),
        row("100,00", Verd, "BASE IRPF: 15% "),
        row("15,00", Verd, "CUOTA IRPF: "),
        blank(),
        row("158,25", Verd, "TOTAL: "),
        blank(),
        row("", QStringLiteral("modificar")),
        blank(),
        {QString(34, QChar(0x00B7)), QStringLiteral("resultadoSI"), QStringLiteral("CORRECTO")},
        row("", QStringLiteral("final")),
        blank(),
    };
    // The second argument tells whether the save worked: 1 gives the modify row and "CORRECTO",
    // while 0, used further down, gives "INCORRECTO" and no modify row.
    EXPECT_EQ(summaryRows(typicalEntry(), 1), expected);
}

TEST_F(EntryLogTest, TheBlockFollowsWhatTheWindowShows)
{
    using Rows = std::vector<LogRow>;
    const auto has
        = [](const Rows &rows, const LogRow &r) { return std::find(rows.begin(), rows.end(), r) != rows.end(); };
    // Looks at the style alone, for rows whose mere presence or absence matters.
    const auto hasStyle = [](const Rows &rows, const QString &style) {
        return std::any_of(rows.begin(), rows.end(), [&](const LogRow &r) { return r.style == style; });
    };

    {
        SCOPED_TRACE("a modified entry");
        ShownEntry e = typicalEntry();
        e.modifying = true;
        EXPECT_EQ(summaryRows(e, 1).front(), row("Actualización de apunte... ", QStringLiteral("START")));
    }
    {
        SCOPED_TRACE("a credit note: every row of its slot dark red");
        ShownEntry e = typicalEntry();
        // Just this slot turns negative; the first slot and the total stay positive. The colour is
        // therefore expected to follow the amounts of the slot and not the entry as a whole.
        e.vatSlots[2] = {QStringLiteral("-50,00"), QStringLiteral("-2,00"), QStringLiteral("-0,25"),
            QStringLiteral("4 %"), QStringLiteral("0,5 %")};
        const Rows rows = summaryRows(e, 1);
        EXPECT_TRUE(has(rows, row("-50,00", Vermell, "BASE: 4 % ")));
        EXPECT_TRUE(has(rows, row("-2,00", Vermell, "IVA: 4 % ")));
        EXPECT_TRUE(has(rows, row("-0,25", Vermell, "R.E. 0,5 % ")));
    }
    {
        SCOPED_TRACE("one cent outside the VAT breakdown, either way");
        ShownEntry e = typicalEntry();
        // A raw Currency counts ten-thousandths, so 100 raw units are 0,01, the smallest amount
        // the row can show with two decimals.
        e.baseNoAplicable = Currency::fromRaw(100);
        EXPECT_TRUE(has(summaryRows(e, 1), row("0,01", Verd, " BASE IVA NO APLICABLE: ")));
        e.baseNoAplicable = Currency::fromRaw(-100);
        EXPECT_TRUE(has(summaryRows(e, 1), row("-0,01", Vermell, " BASE IVA NO APLICABLE: ")));
    }
    {
        SCOPED_TRACE("no withholding, a total of 0");
        ShownEntry e = typicalEntry();
        // The withholding amount decides whether the block appears: the base is still "100,00"
        // here, yet its row must go too. The check uses a label prefix because the rate is part of
        // the label.
        e.retencio = QStringLiteral("0");
        e.total = QStringLiteral("0");
        const Rows rows = summaryRows(e, 1);
        EXPECT_FALSE(std::any_of(
            rows.begin(), rows.end(), [](const LogRow &r) { return r.label.startsWith(QStringLiteral("BASE IRPF")); }));
        // Zero counts as red, so green needs an amount above zero. Unlike an empty VAT slot, a
        // total of 0 keeps its row.
        EXPECT_TRUE(has(rows, row("0", Vermell, "TOTAL: ")));
    }
    {
        SCOPED_TRACE("not saved");
        const Rows rows = summaryRows(typicalEntry(), 0);
        EXPECT_FALSE(hasStyle(rows, QStringLiteral("modificar")));
        EXPECT_TRUE(
            has(rows, {QString(34, QChar(0x00B7)), QStringLiteral("resultadoNO"), QStringLiteral("INCORRECTO")}));
    }
    {
        SCOPED_TRACE("the receipt lines, empty ones too");
        ShownEntry e = typicalEntry();
        // The address and concept lines go between the client, row 2, and the type, which moves
        // from row 3 to row 11. An unfilled line still takes its row, as row 10 shows, so the
        // positions don't depend on what was typed.
        e.receiptLines = true;
        e.domicili = QStringLiteral("C/ Major 1");
        e.poblacio = QStringLiteral("Vic");
        e.nif = QStringLiteral("B123");
        e.concepts[0] = QStringLiteral("Reparación");
        const Rows rows = summaryRows(e, 1);
        // Stops the test before the indexing below could read past the end of the vector.
        ASSERT_GE(rows.size(), 12u);
        EXPECT_EQ(rows[3], desc("C/ Major 1"));
        EXPECT_EQ(rows[6], desc("Reparación"));
        EXPECT_EQ(rows[10], desc(""));
        EXPECT_EQ(rows[11], desc("VENTAS"));
    }
    {
        SCOPED_TRACE("the classification");
        ShownEntry e = typicalEntry();
        e.intraCommunity = true;
        e.clasificacion = QStringLiteral("Factura a Canarias");
        EXPECT_TRUE(has(summaryRows(e, 1), desc("Factura a Canarias")));
    }
}

TEST_F(EntryLogTest, TheTreasuryRowSaysWhereTheMoneyWent)
{
    struct Case {
        const char *name;
        bool treasury;
        QString bank;
        bool billing;
        std::optional<DocumentKind> document;
        const char *expected; // "" for no row
    };
    // "Marca" is a bank value that gives no row even with the treasury on. The last case shows
    // that the document type also counts: a quotation with a bank set gets no row.
    const Case cases[] = {
        {"a bank", true, QStringLiteral("Banco Norte"), false, DocumentKind::Invoice, "Pagada por: Banco Norte"},
        {"no bank", true, {}, false, DocumentKind::Invoice, "Pendiente de pago"},
        {"collected through the portfolio", true, QStringLiteral("Marca"), false, DocumentKind::Invoice, ""},
        {"treasury off", false, QStringLiteral("Banco Norte"), false, DocumentKind::Invoice, ""},
        {"a billing invoice", true, {}, true, DocumentKind::Invoice, "Pendiente de pago"},
        {"a quotation", true, QStringLiteral("Banco Norte"), true, DocumentKind::Quotation, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShownEntry e = typicalEntry();
        e.treasury = c.treasury;
        e.bank = c.bank;
        e.billing = c.billing;
        e.document = c.document;
        const std::vector<LogRow> rows = summaryRows(e, 1);
        // The treasury row comes right after the document type.
        ASSERT_EQ(rows[5].style, QStringLiteral("desc"));
        // Rows 0 to 5 are the start, date, client, type, description and document. When no
        // treasury row follows, row 6 is already the first VAT base, whose style is an amount
        // style and not "desc".
        const LogRow next = rows[6];
        if (*c.expected)
            EXPECT_EQ(next, desc(c.expected));
        else
            EXPECT_NE(next.style, QStringLiteral("desc"));
    }
}

TEST_F(EntryLogTest, EachBillingDocumentTypeHasItsLabelAndModifyRow)
{
    struct Case {
        std::optional<DocumentKind> document;
        // The label goes in the summary, the style marks the modify row, and the cell is the text
        // the grid shows for that style.
        const char *label, *style, *cell;
    };
    const Case cases[] = {
        {DocumentKind::Invoice, "(Factura)", "modificar", "MODIFICAR"},
        {DocumentKind::Draft, "(Factura Borrador)", "Bor-modificar", "MODIFICAR (BOR)"},
        {DocumentKind::Proforma, "(Factura Proforma)", "Pro-modificar", "MODIFICAR (PRO)"},
        {DocumentKind::Quotation, "(Presupuesto)", "Pre-modificar", "MODIFICAR (PRE)"},
        {DocumentKind::DeliveryNote, "(Albaran)", "Alb-modificar", "MODIFICAR (ALB)"},
        {std::nullopt, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        ShownEntry e = typicalEntry();
        e.billing = true;
        e.document = c.document;
        EXPECT_EQ(documentLabel(e), QString::fromUtf8(c.label));
        EXPECT_EQ(modifyStyle(e), QString::fromUtf8(c.style));
        // An unknown document has an empty style, for which the label must be empty as well. The
        // search below relies on this, since it takes any row with a modify label for a modify
        // row.
        EXPECT_EQ(shell::modifyLabel(modifyStyle(e)), QString::fromUtf8(c.cell));
        const std::vector<LogRow> rows = summaryRows(e, 1);
        const bool hasModify = std::any_of(
            rows.begin(), rows.end(), [](const LogRow &r) { return !shell::modifyLabel(r.style).isEmpty(); });
        EXPECT_EQ(hasModify, c.document.has_value());
    }
}

TEST_F(EntryLogTest, EveryRowKindHasItsTextsAndLooks)
{
    // The grid is a widget, and Qt needs the application object to exist before any widget is
    // built.
    forms::test::ensureApplication();
    forms::FlexGrid grid;
    // The size has to be set before the log is prepared, because the first column takes its width
    // from the grid: 5175 - 1600 = 3575 twips. The second column is a fixed 1350.
    forms::setTwipsGeometry(&grid, 0, 0, 5175, 4575);
    shell::prepareEntryLog(grid);
    EXPECT_EQ(grid.colWidth(0), 5175 - 1600);
    EXPECT_EQ(grid.colWidth(1), 1350);
    using forms::CellAlign;
    using forms::rgb;
    struct Look {
        const char *text;
        forms::VbColor fore, back;
        bool bold, underline;
        CellAlign align;
    };
    struct Case {
        const char *style;
        Look col0, col1;
    };
    const forms::VbColor white = rgb(255, 255, 255), grey = rgb(128, 128, 128), light = rgb(224, 224, 224);
    // "T" and "L" show which argument landed in which cell. Amount rows put the label on the left
    // and the text on the right; the title, the failed result and the modify rows bring fixed
    // texts of their own. The number 42 is expected in the modify row and nowhere else.
    const Case cases[] = {
        {"titol", {"T", white, grey, true, false, CellAlign::CenterCenter},
            {"IMPORTES", white, grey, true, false, CellAlign::CenterCenter}},
        {"desc", {"T", 0, white, false, false, CellAlign::LeftCenter},
            {"", 0, light, false, false, CellAlign::LeftCenter}},
        {"START", {"T", 0, rgb(255, 255, 192), true, false, CellAlign::LeftCenter},
            {"", 0, rgb(255, 255, 192), false, false, CellAlign::LeftCenter}},
        {"IMPORT_VERD", {"L", 0, white, false, false, CellAlign::RightCenter},
            {"T", rgb(0, 128, 128), white, true, false, CellAlign::RightCenter}},
        {"IMPORT_VERMELL", {"L", 0, white, false, false, CellAlign::RightCenter},
            {"T", rgb(192, 0, 0), white, true, false, CellAlign::RightCenter}},
        {"resultadoSI", {"T", rgb(0, 128, 0), light, false, false, CellAlign::CenterCenter},
            {"L", white, rgb(0, 128, 0), true, false, CellAlign::CenterCenter}},
        {"resultadoNO", {"NO SE HA GUARDADO", rgb(255, 0, 0), light, false, false, CellAlign::CenterCenter},
            {"L", white, rgb(255, 0, 0), true, false, CellAlign::CenterCenter}},
        {"Pre-modificar", {"MODIFICAR (PRE)", rgb(0, 0, 255), white, true, true, CellAlign::CenterCenter},
            {"42", rgb(0, 128, 0), white, false, false, CellAlign::CenterCenter}},
        {"blank", {"", 0, white, false, false, CellAlign::LeftCenter},
            {"", 0, white, false, false, CellAlign::LeftCenter}},
        {"final", {"", 0, light, false, false, CellAlign::LeftCenter},
            {"", 0, light, false, false, CellAlign::LeftCenter}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        shell::Escriu_Diari(grid, QStringLiteral("T"), QString::fromLatin1(c.style), QStringLiteral("L"), 42);
        // Rows pile up in the same grid from case to case, so the one just written is the last.
        const int r = grid.rowCount() - 1;
        for (int col = 0; col < 2; ++col) {
            const Look &l = col == 0 ? c.col0 : c.col1;
            forms::GridCell cell = grid.cell(r, col);
            EXPECT_EQ(cell.text(), QString::fromUtf8(l.text)) << col;
            EXPECT_EQ(cell.foreColor(), l.fore) << col;
            EXPECT_EQ(cell.backColor(), l.back) << col;
            EXPECT_EQ(cell.bold(), l.bold) << col;
            EXPECT_EQ(cell.underline(), l.underline) << col;
            EXPECT_EQ(cell.alignment(), l.align) << col;
        }
    }
    // A style the log doesn't know writes no row and raises no error. A new style in the summary
    // therefore needs its look in Escriu_Diari too, or its rows won't appear.
    const int before = grid.rowCount();
    shell::Escriu_Diari(grid, QStringLiteral("T"), QStringLiteral("otro"), QStringLiteral("L"));
    EXPECT_EQ(grid.rowCount(), before);
}

TEST_F(EntryLogTest, TheWindowLogsItsTitleAndEachSaveKeepingTheEndInView)
{
    testsupport::CompanyOptions o;
    o.treasury = true;
    build(o);
    // Invoice 8 is the year's last: the entry saved is number 9, saved
    // new, then reopened from the log and saved twice more.
    testsupport::IssuedInvoice eighth;
    eighth.Ordre = 8;
    eighth.data = text::Date(2008, 3, 1);
    testsupport::addIssuedInvoice(company.yearDir(), eighth);
    addClient(QStringLiteral("ALBA PUIG"));
    addSalesType(QStringLiteral("VENTAS TEST"));
    FormVendes &w = open();
    // Opening the window writes the title and nothing else, so the first saved block starts at row
    // 1.
    ASSERT_EQ(gridOf(w, "ListRegistres")->rowCount(), 1);
    EXPECT_TRUE(gridOf(w, "ListRegistres")->textMatrix(0, 0).contains(QStringLiteral("   Hora: ")));
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(0, 1), QStringLiteral("IMPORTES"));

    editOf(w, "txtDia")->setText(QStringLiteral("5"));
    editOf(w, "txtMes")->setText(QStringLiteral("3"));
    sales::FormVendesTesting::setDate(w, QStringLiteral("05/03/2008"));
    editOf(w, "txtClient")->setText(QStringLiteral("ALBA PUIG"));
    // The list entry is looked up by its text, so the test doesn't depend on its position.
    listOf(w, "ListClients")->setListIndex(listOf(w, "ListClients")->findString(QStringLiteral("ALBA PUIG")));
    editOf(w, "txtTipus")->setText(QStringLiteral("VENTAS TEST"));
    listOf(w, "ListVendes")->setListIndex(listOf(w, "ListVendes")->findString(QStringLiteral("VENTAS TEST")));
    editOf(w, "txtdescripcio")->setText(QStringLiteral("-"));
    editOf(w, "txtBase", 1)->setText(QStringLiteral("100,00"));
    editOf(w, "txtIVA", 1)->setText(QStringLiteral("21,00"));
    editOf(w, "txtTotal")->setText(QStringLiteral("121,00"));
    for (int save = 0; save < 3; ++save) {
        // A block ends with the modify row, a blank, the result, the final row and another blank,
        // so the modify row of the latest save is the fifth from the end. Clicking it reopens the
        // entry, and the next save is a modification.
        if (save > 0)
            clickCell(gridOf(w, "ListRegistres"), gridOf(w, "ListRegistres")->rowCount() - 5, 0);
        frameOf(w, "PanelIVA")->setVisible(true);
        w.GrabaApunt();
    }
    const int rows = gridOf(w, "ListRegistres")->rowCount();
    // Behind the title, the first block's rows sit one further down than in summaryRows: the
    // client is at 3 instead of 2, and the treasury row at 7 instead of 6.
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(1, 0), QStringLiteral("Alta nuevo Apunte..."));
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(3, 0), QStringLiteral("ALBA PUIG"));
    // With no bank chosen the entry is pending.
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(7, 0), QStringLiteral("Pendiente de pago"));
    // This is the block of the third save. The number is still 9, so saving a reopened entry keeps
    // its number instead of taking the next one.
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(rows - 5, 0), QStringLiteral("MODIFICAR"));
    EXPECT_EQ(gridOf(w, "ListRegistres")->textMatrix(rows - 5, 1), QStringLiteral("9"));
    // The end of the log is in view.
    const int last = gridOf(w, "ListRegistres")->rowViewportPosition(rows - 1);
    // The position is that of the last row's top edge: negative would mean scrolled off above, and
    // the viewport height or more would mean below the visible part.
    EXPECT_GE(last, 0);
    EXPECT_LT(last, gridOf(w, "ListRegistres")->viewport()->height());
    // A reset keeps the log.
    w.Neteja();
    EXPECT_EQ(gridOf(w, "ListRegistres")->rowCount(), rows);
}

} // namespace
