// The sample listing laid out: what text lands on which page.
#include "platform/report/report_error.h"
#include "sample_report.h"

#include "platform/dao/database.h"

#include <QFile>

#include <algorithm>

using text::Currency;

namespace {

// Adds the amounts of rows from up to, but not including, to, so neighbouring ranges share no row;
// an empty range gives zero. The tests use it to work out expected totals independently of the
// report engine.
Currency sum(const std::vector<sample::Movement> &rows, std::size_t from, std::size_t to)
{
    Currency total;
    for (std::size_t i = from; i < to; ++i)
        total += rows[i].amount;
    return total;
}

using Listing = SampleReport;

TEST_F(Listing, RunsOverThreePagesEachWithItsPageHeader)
{
    const report::Document doc = m_crystal.layout();
    // Fatal on purpose: the header texts below state a total of 3, which has to be known before
    // the first page is finished.
    ASSERT_EQ(doc.pages.size(), 3u);
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const QStringList lines = doc.pages[p].textLines();
        // Guards the three indexed reads below.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("O'Neill S.L. | Fecha: 15/06/2024"));
        EXPECT_EQ(lines[1], QStringLiteral("Listado de movimientos | Página %1 de 3").arg(p + 1));
        EXPECT_EQ(lines[2], QStringLiteral("Fecha | Concepto | Importe | Saldo"));
    }
}

TEST_F(Listing, RowsComeByAccountAndDateWithABalanceThatRestartsPerAccount)
{
    const report::Document doc = m_crystal.layout();
    std::vector<QStringList> printed;
    for (const report::Page &page : doc.pages)
        for (QStringList &line : detailLines(page))
            printed.push_back(std::move(line));
    // Both lists are indexed in step below, so a missing or extra row has to end the test here.
    ASSERT_EQ(printed.size(), m_rows.size());
    Currency balance;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const sample::Movement &m = m_rows[i];
        // The balance is rebuilt from the rows: it starts again at the row's own amount when the
        // account differs from the row before. With 60 rows in the first account, row 60 opens the
        // second and its balance equals its amount.
        balance = (i > 0 && m_rows[i - 1].account == m.account) ? balance + m.amount : m.amount;
        EXPECT_EQ(printed[i],
            (QStringList {m.date.toDisplay(), m.description, m.amount.formatAmount(), balance.formatAmount()}))
            << "row " << i;
    }
}

TEST_F(Listing, GroupSubtotalsAndReportTotalAreExactAcrossPageBreaks)
{
    const report::Document doc = m_crystal.layout();
    const std::vector<QString> accounts = sample::accounts();
    // Rows per account in print order, which must match the sample data: they cut m_rows into 0 to
    // 59, 60 to 104 and 105 to 134.
    const std::size_t sizes[] = {60, 45, 30};
    std::size_t from = 0;
    bool spansABreak = false;
    for (std::size_t a = 0; a < accounts.size(); ++a) {
        // find gives the page index and the full text of the line, with a negative page when there
        // is no such line. Only the start of the line is given here, so the amount that follows
        // can be compared separately.
        const auto [headerPage, header] = find(doc, QStringLiteral("Cuenta: | ") + accounts[a]);
        const auto [footerPage, footer] = find(doc, QStringLiteral("Total cuenta | ") + accounts[a]);
        ASSERT_GE(headerPage, 0) << accounts[a].toStdString();
        EXPECT_EQ(footer,
            QStringLiteral("Total cuenta | %1 | %2")
                .arg(accounts[a], sum(m_rows, from, from + sizes[a]).formatAmount()));
        // A footer on a later page than its header shows that the group crossed a break. Without
        // such a group, the subtotals would not prove that sums survive a new page.
        spansABreak = spansABreak || footerPage > headerPage;
        from += sizes[a];
    }
    EXPECT_TRUE(spansABreak) << "the sample should carry a group over a page break";
    EXPECT_EQ(doc.pages[2].boxes.size(), 1u); // around the report total
    const auto [totalPage, total] = find(doc, QStringLiteral("Total general"));
    EXPECT_EQ(totalPage, 2);
    EXPECT_EQ(total, QStringLiteral("Total general | ") + sum(m_rows, 0, m_rows.size()).formatAmount());
    EXPECT_EQ(find(doc, QStringLiteral("Movimientos:")).second, QStringLiteral("Movimientos: | 135"));
}

// The last page has nothing to carry forward: its totals are the report's.
TEST_F(Listing, EachPageButTheLastCarriesTheTotalOfEveryRowAboveIt)
{
    const report::Document doc = m_crystal.layout();
    ASSERT_GE(doc.pages.size(), 2u);
    std::size_t printed = 0;
    for (const report::Page &page : doc.pages) {
        // Counted before the check, so the rows of this page are included. The expected figure is
        // summed from the first row of the report, not from the top of the page.
        printed += detailLines(page).size();
        const QStringList lines = page.textLines();
        // Compares addresses to recognise the last page, which works because page is a reference
        // into doc.pages.
        if (&page != &doc.pages.back())
            EXPECT_EQ(lines.back(), QStringLiteral("Suma y sigue | ") + sum(m_rows, 0, printed).formatAmount());
        else
            EXPECT_FALSE(page.contains(QStringLiteral("Suma y sigue")));
    }
    EXPECT_EQ(printed, m_rows.size());

    // A report of one page is its last.
    m_crystal.setSelectionFormula(QStringLiteral("{moviments.compte} = \"%1\"").arg(sample::accounts().back()));
    // The last account has 30 rows and fits on one page. The same report object is laid out again,
    // so the new selection must replace the earlier result completely.
    const report::Document one = m_crystal.layout();
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_FALSE(one.pages[0].contains(QStringLiteral("Suma y sigue")));
}

TEST_F(Listing, MatchesTheGoldenText)
{
    // Compares the text of the whole document with a stored copy, so an intended change to the
    // listing's wording or order needs that copy changed too.
    expectGolden(m_crystal.layout().toText(), "sample_listing.txt");
}

TEST_F(Listing, FormulaValuesPrintAsTyped)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Empresa= 'O'Neill S.L.'", "O'Neill S.L."},
        {"Empresa='Bodegas Ñandú '", "Bodegas Ñandú"}, // a trailing blank would only push right-aligned text
        {"Empresa= 'L''Escala'", "L''Escala"},
    };
    for (const auto &[formula, printed] : cases) {
        // Slot 0 is overwritten on each pass, so the layout must take the latest value. The
        // doubled quote in L''Escala is not an escape and prints as two.
        m_crystal.setFormula(0, QString::fromUtf8(formula));
        const report::Document doc = m_crystal.layout();
        EXPECT_EQ(
            doc.pages.back().textLines().first(), QString::fromUtf8(printed) + QStringLiteral(" | Fecha: 15/06/2024"))
            << formula;
    }
}

TEST_F(Listing, NoRowsStillPrintsHeadersAndZeroTotals)
{
    // No account has this name, so the selection leaves no rows. The page header and report totals
    // still have to print, with 0,00 and a count of 0, while group headers disappear.
    m_crystal.setSelectionFormula(QStringLiteral("{moviments.compte} = \"Nadie\""));
    const report::Document doc = m_crystal.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList lines = doc.pages[0].textLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Listado de movimientos | Página 1 de 1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total general | 0,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Movimientos: | 0")));
    EXPECT_FALSE(find(doc, QStringLiteral("Cuenta:")).first >= 0);
}

TEST_F(Listing, SelectionAndSortFieldsShapeTheRows)
{
    m_crystal.setSelectionFormula(QStringLiteral("{moviments.import} < 0 and {moviments.data} >= Date(2024,02,01)"));
    // The leading minus asks for descending order; a plus, as in the stored query test, asks for
    // ascending.
    m_crystal.setSortField(0, QStringLiteral("-{moviments.import}"));
    const report::Document doc = m_crystal.layout();
    std::vector<sample::Movement> expected;
    for (const sample::Movement &m : m_rows)
        if (m.amount < Currency() && m.date >= text::Date(2024, 2, 1))
            expected.push_back(m);
    // Groups stay first; the sort field orders the rows inside each account.
    for (auto begin = expected.begin(); begin != expected.end();) {
        // Finds the end of the run of rows for one account. This works because the filter kept
        // m_rows in order, so the rows of an account are still adjacent; each run is then sorted
        // on its own.
        const auto end
            = std::find_if(begin, expected.end(), [&](const auto &m) { return m.account != begin->account; });
        std::stable_sort(begin, end, [](const auto &a, const auto &b) { return a.amount > b.amount; });
        begin = end;
    }
    QStringList printed, wanted;
    for (const report::Page &page : doc.pages)
        for (const QStringList &line : detailLines(page))
            printed << line[1];
    for (const sample::Movement &m : expected)
        wanted << m.description;
    // Keeps the comparison from passing on two empty lists.
    ASSERT_FALSE(wanted.isEmpty());
    EXPECT_EQ(printed, wanted);
}

// A template of the test's own, in the test's folder.
void writeTemplate(const std::filesystem::path &folder, const char *name, const char *json)
{
    // The file is flushed and closed when f goes out of scope, so the template is complete once
    // this returns. A failed open leaves only this function; the calling test carries on with the
    // failure recorded.
    std::filesystem::create_directories(folder);
    QFile f(QString::fromStdString((folder / name).string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
}

TEST_F(Listing, ReadsAStoredQueryWithItsAmountsAndDates)
{
    {
        // The inner block ends the life of db before the layout reads the same file.
        dao::Database db = dao::Database::open(m_db);
        // "doble" has no declared type: a plain number, ten-thousandths of an amount.
        db.createQueryDef(
            QStringLiteral("SelMov"), QStringLiteral("SELECT *, import * 2 AS doble FROM moviments WHERE import > 0"));
    }
    // The alias lets fields be addressed as moviments as well as SelMov; the sort and the
    // selection below use one name each. The explicit amount format is what scales doble: 12,34 is
    // stored as 123400, doubled to 246800, and prints 24,68.
    writeTemplate(path("templates"), "query.json", R"({
      "source": { "table": "SelMov", "aliases": [ "moviments" ] },
      "detail": { "height": 260, "items": [ { "field": "data", "w": 1400 }, { "field": "import", "x": 3000, "w": 2000 },
                                            { "field": "doble", "format": "amount", "x": 6300, "w": 2000 } ] },
      "reportFooter": { "height": 300, "items": [ { "sum": "import", "x": 3000, "w": 2000 },
                                                  { "sum": "doble", "format": "amount", "x": 6300, "w": 2000 } ] } })");
    m_crystal.setTemplateFolder(path("templates"));
    m_crystal.setReportFileName(QStringLiteral("query"));
    m_crystal.setSortField(0, QStringLiteral("+{moviments.id}"));
    m_crystal.setSelectionFormula(QStringLiteral("{SelMov.data} < Date(2024,03,01)"));
    const report::Document doc = m_crystal.layout();

    QStringList wanted;
    Currency total;
    // Repeats both filters, the one inside the stored query and the selection formula, which
    // leaves out 1 March itself.
    for (const sample::Movement &m : m_rows)
        if (m.amount > Currency() && m.date < text::Date(2024, 3, 1)) {
            wanted << QStringList {m.date.toDisplay(), m.amount.formatAmount(), (m.amount * 2).formatAmount()}.join(
                QStringLiteral(" | "));
            total += m.amount;
        }
    // The rows went in last to first, so the id order is the reverse of the print order.
    std::reverse(wanted.begin(), wanted.end());
    // Added after the reversal so that the report footer stays last.
    wanted << total.formatAmount() + QStringLiteral(" | ") + (total * 2).formatAmount();
    QStringList printed;
    // This template has no page header or footer, so the lines of all pages joined together are
    // just the rows and the closing totals.
    for (const report::Page &page : doc.pages)
        printed << page.textLines();
    EXPECT_EQ(printed, wanted);
}

TEST_F(Listing, GroupsOnTheirOwnPagesWithPageSums)
{
    const auto folder = path("templates");
    writeTemplate(folder, "per_account.json", R"({
      "source": { "table": "moviments" },
      "sort": [ "data" ],
      "groups": [ { "field": "compte", "newPage": true,
                    "header": { "height": 300, "items": [ { "text": "Cuenta:", "w": 900 }, { "field": "compte", "x": 900 } ] } } ],
      "pageHeader": { "height": 300, "items": [ { "special": "pageNumber", "pattern": "Hoja %1" } ] },
      "detail": { "height": 260, "items": [
        { "field": "data", "w": 1400 }, { "field": "concepte", "x": 1500, "w": 4000 },
        { "field": "import", "x": 6300, "w": 2000, "align": "right", "blankWhenZero": true } ] },
      "pageFooter": { "height": 300, "items": [
        { "text": "Suma hoja", "x": 1500, "w": 3000 }, { "sum": "import", "reset": "page", "x": 6300, "w": 2000 } ] }
    })");
    m_crystal.setTemplateFolder(folder);
    // Only the base name counts, in any case: the folder and extension are dropped and
    // per_account.json is taken from the template folder.
    m_crystal.setReportFileName(QStringLiteral("C:\\Velmora\\PER_ACCOUNT.RPT"));
    const report::Document doc = m_crystal.layout();

    // 60 rows do not fit one page: the first account takes two, the others one each.
    ASSERT_EQ(doc.pages.size(), 4u);
    const std::vector<QString> accounts = sample::accounts();
    // Index of the page on which each account starts. The first account fills pages 0 and 1, and
    // its name must be absent from page 1 because the group header is not repeated there.
    const int firstPage[] = {0, 2, 3};
    std::size_t row = 0;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const QStringList lines = doc.pages[p].textLines();
        EXPECT_EQ(lines[0], QStringLiteral("Hoja %1").arg(p + 1));
        for (std::size_t a = 0; a < accounts.size(); ++a)
            EXPECT_EQ(doc.pages[p].contains(accounts[a]), static_cast<int>(p) == firstPage[a]) << p << " " << a;
        const std::size_t rows = detailLines(doc.pages[p]).size();
        // The sum starts again on each page, so it covers only the slice of rows printed there;
        // row remembers where the next slice begins.
        EXPECT_EQ(lines.back(), QStringLiteral("Suma hoja | ") + sum(m_rows, row, row + rows).formatAmount());
        row += rows;
    }
    EXPECT_EQ(row, m_rows.size());
}

} // namespace
