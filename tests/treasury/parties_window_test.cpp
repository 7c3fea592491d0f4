// From 2026, whose registers number 2025's parties the other way round, the
// windows headless as a user sees them: the collections and payments
// windows and the overview with each party chosen, the overview's listing,
// and the statement, its detail panel and its print naming 2026's collection
// of Àngels' 2025 invoice; and the overview with 2025's folder away.
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tab_strip.h"
#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/settings/report_setup.h"
#include "shell/settings/settings_files.h"
#include "store/treasury_db.h"
#include "swapped_registers_fixture.h"
#include "tests/support/test_rows.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/window_parts.h"
#include "window_fixture.h"
#include "years/year_parties.h"

#include <QAbstractItemModel>
#include <QLabel>

#include <fstream>

#include <utility>

namespace {

using namespace treasurytest;
using forms::test::MsgBoxRecorder;
using strings::str;

class PartiesWindowTest : public WindowTest<SwappedRegistersTest> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        report::Crystal &control = shell::crystal();
        control.setTemplateFolder(VELMORA_REPORTS_DIR);
        control.setPreviewHandler([this](std::shared_ptr<const report::Document> doc, const QString &) {
            previews.push_back(std::move(doc));
        });
        shell::installPrinterCheck([] { return true; });
    }
    void TearDown() override
    {
        shell::crystal().setPreviewHandler({});
        WindowTest::TearDown();
    }
    // The grid's rows under the header: the cells of the columns given, joined by "|".
    static std::vector<std::string> cells(const forms::FlexGrid *g, std::initializer_list<int> columns)
    {
        std::vector<std::string> out;
        for (int r = 1; r < g->rowCount(); ++r) {
            QStringList row;
            for (int c : columns)
                row << g->textMatrix(r, c);
            out.push_back(row.join(QLatin1Char('|')).toStdString());
        }
        return out;
    }
    // As when the user comes back to the window from another one.
    template <class T, class Other> void reactivate(T &w)
    {
        open<Other>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QString lookedAt(const char *year) const { return text::pathText(dir(year)); }

    std::vector<std::shared_ptr<const report::Document>> previews;
};

TEST_F(PartiesWindowTest, TheCollectionsAndPaymentsWindowsListAPartysRowsOfBothYears)
{
    // A staged row of Martí stays in the draft list whoever is chosen.
    ASSERT_EQ(treasury::stageRow(ctx(), ids.at("A-2/25"), Currency()).outcome, treasury::StageResult::Staged);
    {
        treasury::FormCarteraCobrar &w = open<treasury::FormCarteraCobrar>();
        pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
        EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2, 3}), (std::vector<std::string> {"A-1/25|100,00", "A-2/26|400,00"}));
        EXPECT_EQ(cells(gridOf(w, "DbGrid2"), {2}), std::vector<std::string> {"A-2/25"});
        pick(comboOf(w, "CmbClients"), QStringLiteral("MARTÍ"));
        EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), std::vector<std::string> {"A-1/26"});
        EXPECT_EQ(labelOf(w, "lblAway")->text(), QString());
    }
    treasury::FormCarteraPagar &w = open<treasury::FormCarteraPagar>();
    pick(comboOf(w, "CmbProveidors"), QStringLiteral("NÚRIA"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), (std::vector<std::string> {"P-1/25", "P-2/26"}));
    pick(comboOf(w, "CmbProveidors"), QStringLiteral("JOAN PUIG"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), (std::vector<std::string> {"P-2/25", "P-1/26"}));

    // A payable of a year the company never had (an import of everything
    // brought it): its supplier is the one its number names in the first
    // year after it the company has, 2025's Núria.
    testsupport::PortfolioRow old;
    old.data = Date(1999, 5, 1);
    old.proveedor = 1;
    old.In_Out = QStringLiteral("In");
    old.Ejercicio = QStringLiteral("1999");
    old.Factura = QStringLiteral("P-9/99");
    old.Total = amount("10");
    testsupport::addPortfolioRow(dir("2026"), old);
    // One of a year of the company's whose register cannot be read (listed,
    // its folder there with its files, the register damaged): nobody knows
    // whose, and the window says so.
    shell::appendYear(dir("2026").parent_path(), {QStringLiteral("1998"), QStringLiteral("Ptes.")});
    std::filesystem::copy(dir("2025"), dir("1998"), std::filesystem::copy_options::recursive);
    std::ofstream(dir("1998") / "gest.mdb", std::ios::trunc) << "no es una base de datos";
    old.data = Date(1998, 5, 1);
    old.Ejercicio = QStringLiteral("1998");
    old.Factura = QStringLiteral("P-8/98");
    testsupport::addPortfolioRow(dir("2026"), old);
    reactivate<treasury::FormCarteraPagar, treasury::FormCarteraCobrar>(w);
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}),
        (std::vector<std::string> {"P-8/98", "P-9/99", "P-1/25", "P-2/25", "P-1/26", "P-2/26"}));
    pick(comboOf(w, "CmbProveidors"), QStringLiteral("NÚRIA"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), (std::vector<std::string> {"P-9/99", "P-1/25", "P-2/26"}));
    pick(comboOf(w, "CmbProveidors"), QStringLiteral("JOAN PUIG"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), (std::vector<std::string> {"P-2/25", "P-1/26"}));
    EXPECT_EQ(labelOf(w, "lblAway")->text(),
        str(treasury::PartyRowsUnreadSuppliers).arg(QStringLiteral("1998"), lookedAt("1998")));
}

TEST_F(PartiesWindowTest, TheOverviewNamesEachRowFromItsOwnYearAndNarrowsToAPartysRows)
{
    treasury::FormCarteraRecibos &w = open<treasury::FormCarteraRecibos>();
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}),
        (std::vector<std::string> {"A-1/25|Àngels", "A-2/25|Martí", "A-1/26|Martí", "A-2/26|Àngels"}));
    pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}), (std::vector<std::string> {"A-1/25|Àngels", "A-2/26|Àngels"}));
    // The totals stay the whole portfolio's.
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("1.000,00"));
    pick(comboOf(w, "CmbProveidors"), QStringLiteral("NÚRIA"));
    EXPECT_EQ(tabStripOf(w, "TabStrip1")->selectedItem().index, 2);
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}), (std::vector<std::string> {"P-1/25|Núria", "P-2/26|Núria"}));

    // The listing, every party's rows, grouped: each party's rows of both
    // years under 2026's number for it, each row named from its own year.
    MsgBoxRecorder messages;
    messages.answer(forms::vbYes);
    tabStripOf(w, "TabStrip1")->setSelectedItem(1);
    checkOf(w, "OpGrupo")->setChecked(true);
    commandOf(w, "Imprimir")->trigger();
    ASSERT_EQ(previews.size(), 1u);
    const QStringList lines = previews[0]->pages.at(0).textLines();
    const qsizetype angels = lines.indexOf(QStringLiteral("2 | Àngels"));
    ASSERT_GE(angels, 0) << previews[0]->toText().toStdString();
    EXPECT_TRUE(lines.value(angels + 1).contains(QStringLiteral("01/03/2025 | Àngels | A-1/25")))
        << previews[0]->toText().toStdString();
    EXPECT_TRUE(lines.value(angels + 2).contains(QStringLiteral("01/03/2026 | Àngels | A-2/26")))
        << previews[0]->toText().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Àngels | 500,00 | 0,00 | 500,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Martí | 500,00 | 0,00 | 500,00")));
}

TEST_F(PartiesWindowTest, ARowThatNobodyOfTheOpenYearIsIsToldWhereAPartysListLeavesItOut)
{
    // Her NIF corrected in 2026: nobody can tell her 2025 row is hers.
    testsupport::writeByHand(dao::Database::open(dir("2026") / "gest.mdb"),
        QStringLiteral("UPDATE Clients SET NIF = '11111111J' WHERE client = 2"));
    // Its true reason, and where the row shows with its name (not the
    // collections window's whole list, which has no name column).
    const QString word = QStringLiteral(
        "Recibos de otros ejercicios que no son de ningún cliente de este ejercicio y no se muestran aquí: 1 porque su "
        "NIF no es el del cliente de su nombre en el ejercicio 2026. Se ven, con el nombre que les da su ejercicio, en "
        "«Cartera de recibos pendientes» sin ningún cliente elegido.");
    {
        treasury::FormCarteraCobrar &w = open<treasury::FormCarteraCobrar>();
        pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
        EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2}), std::vector<std::string> {"A-2/26"});
        EXPECT_EQ(labelOf(w, "lblAway")->text(), word);
        EXPECT_TRUE(labelOf(w, "lblAway")->isVisibleTo(&w));
    }
    treasury::FormCarteraRecibos &w = open<treasury::FormCarteraRecibos>();
    pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}), std::vector<std::string> {"A-2/26|Àngels"});
    EXPECT_EQ(labelOf(w, "lblAway")->text(), word);
}

TEST_F(PartiesWindowTest, WithTheEarlierYearAwayTheOverviewNamesItsRowsAsOfThatYearAndLeavesThemOutOfAParty)
{
    take2025Away();
    treasury::FormCarteraRecibos &w = open<treasury::FormCarteraRecibos>();
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}),
        (std::vector<std::string> {"A-1/25|cliente nº 1 del ejercicio 2025", "A-2/25|cliente nº 2 del ejercicio 2025",
            "A-1/26|Martí", "A-2/26|Àngels"}));
    EXPECT_EQ(
        labelOf(w, "lblAway")->text(), str(treasury::RowsOfYearAwayKept).arg(QStringLiteral("2025"), lookedAt("2025")));
    pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {4, 3}), std::vector<std::string> {"A-2/26|Àngels"});
    EXPECT_EQ(labelOf(w, "lblAway")->text(),
        str(treasury::PartyRowsUnreadClients).arg(QStringLiteral("2025"), lookedAt("2025")));
    EXPECT_TRUE(labelOf(w, "lblAway")->isVisibleTo(&w));
}

// Every cell of the grid as the user sees it: "text|b" for a bold cell, the
// header's looks and each column's alignment checked on the way.
std::vector<std::string> shown(const forms::FlexGrid *g)
{
    using forms::CellAlign;
    const CellAlign aligns[] = {CellAlign::CenterCenter, CellAlign::CenterCenter, CellAlign::CenterCenter,
        CellAlign::LeftCenter, CellAlign::LeftCenter, CellAlign::RightCenter, CellAlign::RightCenter};
    std::vector<std::string> out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->columnCount(); ++c) {
            const forms::GridCell cell(const_cast<forms::FlexGrid *>(g), r, c);
            row << cell.text() + (cell.bold() ? QStringLiteral("|b") : QString());
            EXPECT_EQ(cell.alignment(), r == 0 ? CellAlign::CenterCenter : aligns[c]) << r << "," << c;
            if (r == 0) {
                EXPECT_EQ(cell.backColor(), 0xC0u) << c;
                EXPECT_EQ(cell.foreColor(), 0xFFFFFFu) << c;
            }
        }
        out.push_back(row.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

// The rows each fill added to the grid, as (first, last) of each insertion.
struct Insertions {
    explicit Insertions(const forms::FlexGrid *g)
    {
        QObject::connect(g->model(), &QAbstractItemModel::rowsInserted, &context,
            [this](const QModelIndex &, int first, int last) { seen.emplace_back(first, last); });
    }
    std::vector<std::pair<int, int>> take() { return std::exchange(seen, {}); }
    QObject context;
    std::vector<std::pair<int, int>> seen;
};

TEST_F(PartiesWindowTest, TheOverviewFillsItsGridInOneCallWithEveryYearsRowsAsShownBefore)
{
    // Pau is 2025's alone: his row is nobody's of 2026 once a party is chosen.
    ASSERT_EQ(testsupport::addCustomer(dir("2025"), {.nom = QStringLiteral("Pau")}), 3);
    invoice("2025", Side::Receivables, 3, "A-3/25", "25");
    testsupport::writeByHand(cartera(),
        QStringLiteral("UPDATE cartera SET Pendiente = ?, Vencimiento = ? WHERE Id = ?"),
        {amount("1234,5"), Date(2026, 4, 30), ids.at("A-2/26")});
    ASSERT_EQ(treasury::stageRow(ctx(), ids.at("A-1/25"), Currency()).outcome, treasury::StageResult::Staged);

    treasury::FormCarteraRecibos &w = forms::form<treasury::FormCarteraRecibos>();
    Insertions inserted(gridOf(w, "DbGrid1"));
    open<treasury::FormCarteraRecibos>();
    const forms::FlexGrid *grid = gridOf(w, "DbGrid1");
    const auto id = [this](const char *factura) { return std::to_string(ids.at(factura)); };
    const std::string header = "ID|b|FECHA|b|VENCIMIENTO|b|CLIENTES|b|FACTURA|b|TOTAL|b|A CUENTA|b";
    EXPECT_EQ(shown(grid),
        (std::vector<std::string> {header, id("A-1/25") + "|01/03/2025||Àngels|A-1/25|100,00|0,00",
            id("A-2/25") + "|01/03/2025||Martí|A-2/25|200,00|0,00", id("A-3/25") + "|01/03/2025||Pau|A-3/25|25,00|0,00",
            id("A-1/26") + "|01/03/2026||Martí|A-1/26|300,00|0,00",
            id("A-2/26") + "|01/03/2026|30/04/2026|Àngels|A-2/26|400,00|1.234,50"}));
    EXPECT_EQ(inserted.take(), (std::vector<std::pair<int, int>> {{1, 5}}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(editOf(w, "txtCobrar")->text(), QStringLiteral("-209,50"));
    EXPECT_EQ(editOf(w, "txtTotal")->text(), QStringLiteral("-469,50"));
    EXPECT_EQ(labelOf(w, "lblAway")->text(), QString());

    // Her rows of both years, Pau's told as nobody's: again in one call.
    pick(comboOf(w, "CmbClients"), QStringLiteral("ÀNGELS"));
    EXPECT_EQ(shown(grid),
        (std::vector<std::string> {header, id("A-1/25") + "|01/03/2025||Àngels|A-1/25|100,00|0,00",
            id("A-2/26") + "|01/03/2026|30/04/2026|Àngels|A-2/26|400,00|1.234,50"}));
    EXPECT_EQ(inserted.take(), (std::vector<std::pair<int, int>> {{1, 2}}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(labelOf(w, "lblAway")->text(),
        str(treasury::PartyRowsOfNobodyClients)
            .arg(str(treasury::PartyRowsWhy)
                     .arg(QStringLiteral("1"),
                         shell::nobodyWhyText(
                             shell::PartyKind::Client, shell::NobodyWhy::NoNamesake, QStringLiteral("2026")))));

    // By due date, the row without one first: the same rows in the other order.
    optionOf(w, "OpVencimiento")->click();
    EXPECT_EQ(grid->textMatrix(1, 4), QStringLiteral("A-1/25"));
    EXPECT_EQ(grid->textMatrix(2, 4), QStringLiteral("A-2/26"));
    EXPECT_EQ(inserted.take(), (std::vector<std::pair<int, int>> {{1, 2}}));
}

TEST_F(PartiesWindowTest, TheStatementItsDetailAndItsPrintNameACollectionFromTheYearItSettles)
{
    settle(Side::Receivables, {"A-1/25"});
    settle(Side::Receivables, {"A-1/26"});
    treasury::FormConsEXTRACTO &w = open<treasury::FormConsEXTRACTO>();
    pick(comboOf(w, "CmbTesoreria"), QStringLiteral("CAJA EFECTIVO"));
    EXPECT_EQ(cells(gridOf(w, "DbGrid1"), {2, 3}),
        (std::vector<std::string> {"Saldo Inicial...|", "N/Fra. A-1/25|Àngels", "N/Fra. A-1/26|Martí"}));
    gridOf(w, "DbGrid1")->setRow(2);
    commandOf(w, "masinfo")->trigger();
    // Her account as 2026 numbers her, as its ledger has it.
    EXPECT_EQ(labelOf(w, "lblCuentaHaber")->text(), QStringLiteral("Àngels  (430.2)"));
    gridOf(w, "DbGrid1")->setRow(3);
    EXPECT_EQ(labelOf(w, "lblCuentaHaber")->text(), QStringLiteral("Martí  (430.1)"));

    commandOf(w, "Imprimir")->trigger();
    ASSERT_EQ(previews.size(), 1u);
    const QStringList lines = previews[0]->pages.at(0).textLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("N/Fra. A-1/25 | Àngels")).size() == 1)
        << previews[0]->toText().toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("N/Fra. A-1/26 | Martí")).size() == 1)
        << previews[0]->toText().toStdString();
}

} // namespace
