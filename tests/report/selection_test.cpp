// The selection formula and sort fields against a real table: which rows
// come back, in which order, and which formulas are refused.
#include "platform/report/data_source.h"
#include "platform/report/formula.h"
#include "platform/report/report_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using report::ReportError;
using Kind = ReportError::Kind;

namespace {

// Builds Selec.mdb inside dir with the single table t and returns its path. The ids 1 to 6 given
// here are the ones the expected lists below name, so changing a value in a row means tracing the
// formulas that touch it again.
std::filesystem::path createTable(const QTemporaryDir &dir)
{
    using dao::FieldType;
    using text::Currency;
    using text::Date;
    const auto file = std::filesystem::path(dir.path().toStdString()) / "Selec.mdb";
    dao::Database db = dao::Database::create(file);
    db.createTable({QStringLiteral("t"),
        {{QStringLiteral("id"), FieldType::Long}, {QStringLiteral("nom"), FieldType::Text, 40},
            {QStringLiteral("data"), FieldType::Date}, {QStringLiteral("import"), FieldType::Currency},
            {QStringLiteral("pagat"), FieldType::Boolean}, {QStringLiteral("tipus"), FieldType::Double},
            {QStringLiteral("dh"), FieldType::Text, 1}},
        {}});
    // The six inserts become visible together at commit(). It is declared after db, so it is
    // destroyed before the database it works on.
    dao::Transaction transaction(db);
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Amounts are written here with a decimal comma, while the formulas below write the same
    // amounts with a point: "-12,50" is matched by -12.5.
    auto money = [](const char *s) { return Currency::parse(QString::fromLatin1(s)); };
    db.execute(
        insert, {1, QStringLiteral("Bodegas Ñandú"), Date(2024, 1, 10), money("150"), true, 21.0, QStringLiteral("D")});
    // An edge row: 31 January is the closing day of the "in ... to ..." case, which includes it,
    // and the negative amount is what the "not ({t.import} < 0)" case drops.
    db.execute(
        insert, {2, QStringLiteral("O'Neill"), Date(2024, 1, 31), money("-12,50"), false, 10.0, QStringLiteral("D")});
    // The small "b" shows that like "bod*" and startswith "Bo" ignore letter case, since both keep
    // this row and row 1. Its amount of exactly 100 stays out of "> 100".
    db.execute(insert,
        {3, QStringLiteral("bodegas del sur"), Date(2024, 2, 15), money("100"), true, 5.2, QStringLiteral("H")});
    // The percent sign is a plain character to a formula's like: "*%*" keeps this row alone, where
    // an SQL wildcard would keep every name that is not null.
    db.execute(insert,
        {4, QStringLiteral("Oferta 100% seguro"), Date(2024, 3, 1), money("99,99"), false, 21.0, QStringLiteral("D")});
    // The one null name: isnull keeps this row only, and the like and startswith cases leave it
    // out.
    db.execute(insert, {5, dao::Value(), Date(2024, 3, 20), money("0"), false, 0.0, QStringLiteral("H")});
    // The underscore must match only itself, as the percent sign does above. The date has a time
    // of day, which the DateTime case has to equal to the minute.
    db.execute(insert,
        {6, QStringLiteral("Comercial_Zamora"), Date(2024, 12, 31, 15, 30), money("2500"), true, 21.0,
            QStringLiteral("D")});
    transaction.commit();
    return file;
}

// One table for the whole suite: the tests only read it.
class Selection : public testing::Test {
protected:
    // Runs once for each suite built on this fixture, so the parameterised suites below make a
    // table of their own in turn.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // A failed assertion returns from here, so no table is created in a directory that does
        // not exist.
        ASSERT_TRUE(s_dir->isValid());
        s_file = createTable(*s_dir);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder with the database in it. The null pointer
        // leaves the next suite a clean start.
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // The template is filled in by hand. The alias lets {diari.dh} mean the same column as
        // {t.dh}; a table name that is neither, such as otra, is refused.
        m_template.file = "selec.json";
        m_template.source = QStringLiteral("t");
        m_template.aliases = {QStringLiteral("diari")};
        // The value {@Client} stands for. Its apostrophe has to reach the comparison as part of
        // the text.
        m_formulas.set({QStringLiteral("Client"), QStringLiteral("O'Neill")});
    }

    // Reads the table through DatabaseRows and gives the ids of the rows that come back. An empty
    // selection keeps all six. Whatever the formula or a sort key throws passes through to the
    // caller.
    std::vector<int> ids(const QString &selection, const std::vector<report::SortKey> &sort = {})
    {
        report::DataFiles files;
        files[0] = s_file;
        report::DatabaseRows rows(files, m_template, selection, sort, m_formulas);
        // The column is looked up by name once, and its position then serves for each row.
        const int id = rows.columns().resolve(QStringLiteral("id"));
        std::vector<int> out;
        while (rows.next())
            out.push_back(static_cast<int>(rows.row()[static_cast<std::size_t>(id)].toLong()));
        // Without sort keys no order is asked for, so the ids are put in ascending order to
        // compare with the lists. With sort keys they stay as they came, because the order is what
        // is tested.
        if (sort.empty())
            std::sort(out.begin(), out.end());
        return out;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline std::filesystem::path s_file;
    report::ReportTemplate m_template;
    report::FormulaValues m_formulas;
};

// The ids must be listed in ascending order, as ids() returns them when it gets no sort keys. An
// empty list means the formula is accepted and matches no row, which differs from being refused.
struct SelectCase {
    const char *formula;
    std::vector<int> ids;
};

// GoogleTest finds this by the argument's type, so it has to stay in the type's namespace. A
// failing case then shows its formula.
void PrintTo(const SelectCase &c, std::ostream *os)
{
    *os << c.formula;
}

class SelectionRows : public Selection, public testing::WithParamInterface<SelectCase> { };

// For example, {t.dh} = "D" holds for 1, 2, 4 and 6, and "not ({t.import} < 0)" then takes away
// row 2 at -12,50, which leaves 1, 4 and 6.
TEST_P(SelectionRows, KeepsTheRowsTheFormulaNames)
{
    EXPECT_EQ(ids(QString::fromUtf8(GetParam().formula)), GetParam().ids);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Formulas, SelectionRows, testing::Values(
    SelectCase{"", {1, 2, 3, 4, 5, 6}},
    SelectCase{"{t.dh} = \"D\"", {1, 2, 4, 6}},
    SelectCase{"{t.dh} = \"d\"", {1, 2, 4, 6}},
    SelectCase{"{diari.dh} = \"H\"", {3, 5}},
    SelectCase{"{t.data} >= Date(2024,03,01)", {4, 5, 6}},
    SelectCase{"{t.data} < Date(2024,02,01)", {1, 2}},
    SelectCase{"{t.data} in Date(2024,01,01) to Date(2024,01,31)", {1, 2}},
    SelectCase{"{t.data} = DateTime(2024,12,31,15,30,00)", {6}},
    SelectCase{"{t.import} > 100", {1, 6}},
    SelectCase{"{t.import} = -12.5", {2}},
    SelectCase{"{t.import} >= -12.5 and {t.import} <= 99.99", {2, 4, 5}},
    SelectCase{"{t.tipus} = 5.2", {3}},
    SelectCase{"{t.id} in [1, 3, 5]", {1, 3, 5}},
    SelectCase{"{t.nom} = \"O'Neill\"", {2}},
    SelectCase{"{t.nom} = 'o''neill'", {2}},
    SelectCase{"{t.nom} = {@Client}", {2}},
    SelectCase{"{t.nom} = \"x' OR 1=1 --\"", {}},
    SelectCase{"{t.dh} = \"D\" and not ({t.import} < 0)", {1, 4, 6}},
    SelectCase{"({t.id} = 1 or {t.id} = 2) and {t.dh} = \"D\"", {1, 2}},
    SelectCase{"{t.dh} = \"H\" or {t.pagat}", {1, 3, 5, 6}},
    SelectCase{"not {t.pagat}", {2, 4, 5}},
    SelectCase{"{t.pagat} = true", {1, 3, 6}},
    SelectCase{"{t.nom} like \"bod*\"", {1, 3}},
    SelectCase{"{t.nom} like \"O?Neill\"", {2}},
    SelectCase{"{t.nom} like \"*%*\"", {4}},
    SelectCase{"{t.nom} like \"*_*\"", {6}},
    SelectCase{"{t.nom} startswith \"Bo\"", {1, 3}},
    SelectCase{"isnull({t.nom})", {5}},
    SelectCase{"not isnull({t.nom}) and {t.tipus} = 21", {1, 4, 6}}));
// clang-format on

struct RefusedCase {
    const char *formula;
    // Tells an unknown column (Field) and an unknown table (Table) from a formula that cannot be
    // read or compares unlike types (Selection).
    Kind kind;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.formula;
}

class SelectionRefused : public Selection, public testing::WithParamInterface<RefusedCase> { };

TEST_P(SelectionRefused, IsAReportError)
{
    try {
        // The ids are thrown away: only the exception counts, whether it comes when the rows are
        // set up or when they are read.
        ids(QString::fromUtf8(GetParam().formula));
        FAIL() << "accepted " << GetParam().formula;
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), GetParam().kind) << e.what();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Formulas, SelectionRefused, testing::Values(
    RefusedCase{"{t.nomx} = 'a'", Kind::Field},
    RefusedCase{"{otra.nom} = 'a'", Kind::Table},
    RefusedCase{"{t.nom} = ", Kind::Selection},
    RefusedCase{"{t.import} = \"cien\"", Kind::Selection},
    RefusedCase{"{t.nom} = 12", Kind::Selection},
    RefusedCase{"{t.data} = Date(2024,02,30)", Kind::Selection},
    RefusedCase{"{t.nom}", Kind::Selection},
    RefusedCase{"{t.dh} = \"D\" xx", Kind::Selection},
    RefusedCase{"{t.nom} = \"abc", Kind::Selection},
    RefusedCase{"{t.id} = 1 or", Kind::Selection},
    RefusedCase{"{t.id} = 1; DELETE FROM t", Kind::Selection},
    RefusedCase{"{@Falta} = 'a'", Kind::Selection}));
// clang-format on

TEST_F(Selection, SortFieldsOrderTheRows)
{
    // Amounts from high to low: 2500, 150, 100, 99,99, 0 and -12,50.
    EXPECT_EQ(ids({}, {report::parseSortField(QStringLiteral("-{t.import}"))}), (std::vector<int> {6, 1, 3, 4, 5, 2}));
    // The first key rules and the second breaks its ties: the D rows come first with ids falling
    // (6, 4, 2, 1), then the H rows (5, 3). The second key also goes through the alias.
    EXPECT_EQ(
        ids({},
            {report::parseSortField(QStringLiteral("+{t.dh}")), report::parseSortField(QStringLiteral("-{diari.id}"))}),
        (std::vector<int> {6, 4, 2, 1, 5, 3}));
    // Texts sort the Spanish way, letter case aside: "bodegas del sur" before "Bodegas Ñandú".
    EXPECT_EQ(
        ids(QStringLiteral("not isnull({t.nom}) and {t.id} <> 2"), {report::parseSortField(QStringLiteral("nom"))}),
        (std::vector<int> {3, 1, 6, 4}));
}

TEST_F(Selection, UnknownOrMalformedSortFieldIsAReportError)
{
    // "+{t.zz}" is well formed but names no column of t, hence the kind Field.
    try {
        ids({}, {report::parseSortField(QStringLiteral("+{t.zz}"))});
        FAIL();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.kind(), Kind::Field);
    }
    // These are refused while being parsed, before any table is involved: a brace left open, a
    // sign with no field, and text after the field.
    for (const char *bad : {"{t.id", "+", "+{t.id} extra"})
        EXPECT_THROW(report::parseSortField(QString::fromLatin1(bad)), ReportError) << bad;
}

} // namespace
