// A company made by the shared fixture with an empty folder for one fiscal
// year, whose files the data store's creators make in the tests; the texts
// the seed rows take, and readable dumps of what the database files hold.
#pragma once

#include "store/create.h"
#include "store/store_context.h"
#include "store/table_layouts.h"
#include "tests/support/test_company.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace storetest {

namespace fs = std::filesystem;

// The seed texts of the string table, as the two halves hold them.
inline QString spanishText(int n)
{
    // Built once, on the first call. A number that is not listed makes at() throw
    // std::out_of_range, so a creator asking for another text is noticed instead of seeding an
    // empty one.
    static const std::map<int, QString> t = {
        {6646, QStringLiteral("Caja efectivo")},
        {6848, QStringLiteral("Otras")},
        {6664, QStringLiteral("Deudas con entidades de crédito")},
        {6665, QStringLiteral("Pago deudas administraciones públicas")},
        {6666, QStringLiteral("Cuenta personal del titular")},
    };
    return t.at(n);
}

inline QString catalanText(int n)
{
    static const std::map<int, QString> t = {
        {6646, QStringLiteral("Caixa efectiu")},
        {6848, QStringLiteral("Altres")},
        {6664, QStringLiteral("Deutes amb entitats de crèdit")},
        {6665, QStringLiteral("Pagament administracions públiques")},
        {6666, QStringLiteral("Compte personal del titular")},
    };
    return t.at(n);
}

inline std::string describe(const dao::FieldDef &f)
{
    // Picked by the index of the alternative the default holds, so these seven names must keep the
    // order of the value's alternatives, 0 for Null to 6 for Date. Naming the kind tells a text
    // "0" from the number 0, which print alike.
    static const char *kinds[] = {"Null", "Bool", "Long", "Double", "Currency", "Text", "Date"};
    // The last arg takes the kind and the value in one pass, so a default that itself contains
    // something like %7 is printed as it stands.
    return QStringLiteral("%1 type=%2 size=%3%4%5 default=%6:%7")
        .arg(f.name)
        .arg(int(f.type))
        .arg(f.size)
        .arg(f.autoIncrement ? QStringLiteral(" auto") : QString())
        .arg(f.allowZeroLength ? QStringLiteral(" zero-length") : QString())
        .arg(QString::fromLatin1(kinds[f.defaultValue.storage().index()]), f.defaultValue.toString())
        .toStdString();
}

inline std::vector<std::string> describe(const std::vector<dao::FieldDef> &fields)
{
    std::vector<std::string> out;
    for (const auto &f : fields)
        out.push_back(describe(f));
    return out;
}

// Only the name and the field go into the line, in the order given, so comparing two of these
// lists sees nothing else of an index.
inline std::vector<std::string> describe(const std::vector<dao::IndexDef> &indexes)
{
    std::vector<std::string> out;
    for (const auto &i : indexes)
        out.push_back((i.name + QStringLiteral(" on ") + i.field).toStdString());
    return out;
}

using testsupport::describe;

inline QStringList tableNames(dao::Database &db)
{
    QStringList out;
    for (const QString &t : db.tableNames())
        out << t;
    return out;
}

// Tables, fields, indexes and row counts of one database.
inline std::string dumpFile(const fs::path &file)
{
    std::string out;
    dao::Database db = dao::Database::open(file);
    for (const QString &t : db.tableNames()) {
        // A table name cannot be a bound value, hence sqlName. Only the number of rows is dumped,
        // as in "-- entidades rows=1": two equal dumps do not prove that the values inside the
        // rows are equal.
        out += "-- " + t.toStdString() + " rows="
            + std::to_string(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(dao::sqlName(t))).toLong()) + "\n";
        for (const std::string &f : describe(db.fields(t)))
            out += "   " + f + "\n";
        for (const std::string &i : describe(db.indexes(t)))
            out += "   index " + i + "\n";
    }
    return out;
}

// The same for every database in a folder, with the names of all its files.
inline std::string dumpFolder(const fs::path &folder)
{
    std::vector<fs::path> files;
    // Subfolders are skipped, so the dump of the company folder leaves out the year folder inside
    // it, and dump() can add that one without repeating it.
    for (const auto &e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            files.push_back(e.path());
    // The iterator gives files in no fixed order. Tests compare whole dumps as strings, so the
    // order has to be the same each time.
    std::sort(files.begin(), files.end());
    std::string out;
    for (const fs::path &file : files) {
        out += "== " + file.filename().string() + "\n";
        if (file.extension() == ".mdb")
            out += dumpFile(file);
    }
    return out;
}

// The paths are set in SetUp, so a derived fixture that overrides it must call this one before it
// uses them or runs a creator.
class StoreTest : public testsupport::CompanyTest {
protected:
    fs::path companyDir, yearDir;

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.stage = testsupport::YearStage::None;
        return o;
    }

    void SetUp() override
    {
        CompanyTest::SetUp();
        companyDir = testCompany.companyDir();
        yearDir = companyDir / "2008";
        fs::create_directories(yearDir);
    }

    // Returned by value: a test that wants other seed texts replaces str in its own copy, and the
    // next call starts again from the Spanish ones.
    store::YearContext context(bool billing, bool treasury) const
    {
        store::YearContext ctx = store::YearContext::forYear(yearDir);
        ctx.FacturacioActiva = billing;
        ctx.TresoreriaActiva = treasury;
        ctx.str = spanishText;
        return ctx;
    }

    fs::path yearFile(const char *name) const { return yearDir / name; }
    fs::path companyFile(const char *name) const { return companyDir / name; }

    // The creators a new fiscal year runs, in their order.
    void createYear()
    {
        using namespace store;
        // The braced list needs creators of one type, those that take the folder alone. The
        // journal, treasury and billing files are left out, so tests can check who makes them
        // later.
        for (auto creator : {Crea_Clients, Crea_Proveidors, Crea_Compres, Crea_Serveis, Crea_Tributs, Crea_Personal,
                 Crea_Amortitzacions, Crea_Inversions, Crea_Ingresos, Crea_FrasIN, Crea_FrasOUT}) {
            const Failures f = creator(yearDir);
            // A failed ASSERT leaves createYear only: the remaining creators are not run, but the
            // calling test goes on.
            ASSERT_TRUE(f.empty()) << describe(f);
        }
    }

    std::string dump() const { return dumpFolder(companyDir) + dumpFolder(yearDir); }

    // Checks one table against the fields and indexes given.
    static void expectTable(const fs::path &file, const store::TableLayout &l, const std::vector<dao::FieldDef> &fields,
        const std::vector<dao::IndexDef> &indexes)
    {
        SCOPED_TRACE(file.filename().string() + " " + l.table.name.toStdString());
        ASSERT_TRUE(fs::exists(file));
        dao::Database db = dao::Database::open(file);
        ASSERT_TRUE(tableNames(db).contains(l.table.name)) << "tables: " << tableNames(db).join(u',').toStdString();
        // The text comparison comes first for a readable difference; the one on the definitions
        // themselves also covers whatever the text leaves out.
        EXPECT_EQ(describe(db.fields(l.table.name)), describe(fields));
        EXPECT_EQ(db.fields(l.table.name), fields);
        EXPECT_EQ(describe(db.indexes(l.table.name)), describe(indexes));
    }
};

// The do/while makes the macro a single statement, so it can be the body of a for without braces.
// The call is evaluated once and its result kept, as the creators change files and must not run
// again for the message.
#define EXPECT_NO_FAILURES(call)                                                                                       \
    do {                                                                                                               \
        const store::Failures f_ = (call);                                                                             \
        EXPECT_TRUE(f_.empty()) << storetest::describe(f_);                                                            \
    } while (0)

} // namespace storetest
