// A listed year away for good (its folder gone, an empty folder in its place,
// its treasury file moved away) and what the company does about it: every
// step that reads every year refused naming it, before any question; the
// opening telling it once; its deletion asked as letting it go, nothing
// touched without the user's word, and after it every other year's steps
// going through again. A year another program deleted is told as gone.
#include "tests/app/company_steps.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "queries/invoice_deletion.h"
#include "shell/common/save_refused.h"
#include "shell/companies/other_years.h"
#include "shell/settings/module_settings.h"
#include "store/years_let_go.h"
#include "tests/support/test_rows.h"

#include "store/closes_moved.h"
#include "store/file_marks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace companysteps;
using treasury::Side;

// The question names each count of the year's billing rows as it reads for
// that count, in both languages.
TEST(LetGoQuestion, EachBillingCountReadsAsItsNumber)
{
    struct Counts {
        qint64 documents, lines, numbering;
        int base;
        const char *line;
    } cases[] = {
        {1, 1, 1, 20000, "- 1 documento de facturación, con 1 línea, y 1 fila de su numeración"},
        {1, 3, 0, 20000, "- 1 documento de facturación, con 3 líneas, y 0 filas de su numeración"},
        {2, 1, 1, 10000, "- 2 documents de facturació, amb 1 línia, i 1 fila de la seva numeració"},
        {0, 0, 2, 10000, "- 0 documents de facturació, amb 0 línies, i 2 files de la seva numeració"},
    };
    const int before = strings::interfaceSettings().BaseIdioma;
    for (const Counts &c : cases) {
        strings::interfaceSettings().BaseIdioma = c.base;
        shell::YearLetGo letGo;
        letGo.year = QStringLiteral("2009");
        letGo.documents = c.documents;
        letGo.lines = c.lines;
        letGo.numbering = c.numbering;
        const QStringList lines = shell::letGoQuestion(letGo).split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join(u'\n').toStdString();
    }
    strings::interfaceSettings().BaseIdioma = before;
}

// Every file of a folder with its bytes (the backups apart, which an opening makes).
std::map<std::string, std::string> filesOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(folder))
        return out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (name == "bkp") {
            it.disable_recursion_pending();
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        out[name] = it->is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<dir>";
    }
    return out;
}

class YearLetGoTest : public CompanyStepsTest {
protected:
    const QString y2008 = QStringLiteral("2008"), y2009 = QStringLiteral("2009"), y2010 = QStringLiteral("2010"),
                  y2011 = QStringLiteral("2011");

    void saveInvoice(const QString &year, int i, bool collected) const
    {
        sales::saveIssuedInvoice(ctxOf(year), year, invoice(year, i, collected));
    }
    qint64 portfolioRowsOf(const QString &year) const
    {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = ?"), {year});
    }
    qint32 receivable(const QString &year, qint32 number) const
    {
        return static_cast<qint32>(count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT Id FROM cartera WHERE Ejercicio = ? AND FrasOut = ? AND In_Out = 'Out'"),
            {year, number}));
    }
    // Movements of program's treasury that name an invoice of year.
    qint64 movementsOf(const QString &program, const QString &year) const
    {
        return count(yearDir(program) / "tesorer.mdb",
            QStringLiteral("SELECT count(*) FROM movimientos WHERE Ejercicio = ? AND (FrasOut <> 0 OR FrasIn <> 0)"),
            {year});
    }
    // Posts `amount` of the year's receivable from program's year.
    void collect(const QString &program, qint32 row, Currency amount) const
    {
        ASSERT_EQ(treasury::stageRow(ctxOf(program), row, amount).outcome, treasury::StageResult::Staged);
        ASSERT_EQ(
            treasury::postDraft(ctxOf(program), {Side::Receivables, 1, Date(program.toInt(), 5, 2), program}).posted,
            1);
    }
    // The year's first issued invoice.
    qint32 firstInvoice(const QString &year) const
    {
        return static_cast<qint32>(
            count(yearDir(year) / "FrasOUT.mdb", QStringLiteral("SELECT coalesce(min(Ordre), 0) FROM FrasOut")));
    }
    // The year's first invoice reopened and saved with a new text: the step that counts every year's collections.
    void reopenedSave(const QString &year) const
    {
        const auto read = sales::readIssuedInvoice(ctxOf(year), year, firstInvoice(year), true, false);
        ASSERT_TRUE(read.has_value());
        sales::IssuedInvoice inv = read->inv;
        inv.treasury = true;
        inv.marca = read->marca;
        inv.entidad = read->marca ? 0 : read->bankId;
        inv.descripcio = QStringLiteral("1 corregida");
        sales::saveIssuedInvoice(ctxOf(year), year, inv);
    }
    QString awayRefusal(const QString &year) const
    {
        return strings::str(shell::YearAwayForStep).arg(year, text::pathText(yearDir(year)));
    }

    // 2008 and 2010 with invoices, 2009 with two receivables of which 2010
    // collected 11 of invoice 1, and an empty 2011.
    void makeCompany()
    {
        saveInvoice(y2008, 0, false);
        makeYear(y2009);
        saveInvoice(y2009, 0, false);
        saveInvoice(y2009, 1, false);
        makeYear(y2010);
        saveInvoice(y2010, 0, false);
        saveInvoice(y2010, 1, false);
        collect(y2010, receivable(y2009, 1), Currency::fromUnits(11));
        collectFrom2009();
        makeYear(y2011);
        shell::app().company.yearInUse.reset(); // back at the company selection
    }
    // 2009 collects part of 2008's and of 2010's first invoice: a step on
    // either waits for 2009.
    void collectFrom2009() const
    {
        collect(y2009, receivable(y2008, firstInvoice(y2008)), Currency::fromUnits(7));
        collect(y2009, receivable(y2010, firstInvoice(y2010)), Currency::fromUnits(5));
    }
};

struct Away {
    const char *how;
    std::function<void(const fs::path &yearDir, const fs::path &elsewhere)> make;
    bool folderThere;
};

const std::vector<Away> kWaysAway {
    {"its folder moved to another disk",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to.parent_path());
            fs::rename(dir, to);
        },
        false},
    {"an empty folder in its place (a disk not mounted)",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to.parent_path());
            fs::rename(dir, to);
            fs::create_directory(dir);
        },
        true},
    {"its treasury file moved away",
        [](const fs::path &dir, const fs::path &to) {
            fs::create_directories(to);
            fs::rename(dir / "tesorer.mdb", to / "tesorer.mdb");
        },
        true},
};

// 2009 away, each way: the steps of every other year that read 2009's
// collections of their invoices are refused naming it and where it was looked for, and so is
// any other year's deletion; 2009's own deletion is the question of letting
// it go, naming what goes and what stays, and nothing is touched until it is
// answered. Let go, it is off the list with its settings and shared rows,
// 2010's collection of its invoice stays, whatever is in its folder stays as
// it is, and every other year's steps go through again.
TEST_F(YearLetGoTest, AYearAwayForGoodIsLetGoAtTheUsersWordAndEveryOtherYearWorksAgain)
{
    makeCompany();
    for (const Away &way : kWaysAway) {
        SCOPED_TRACE(way.how);
        const fs::path elsewhere = testCompany.root() / "otro disco" / "2009";
        way.make(yearDir(y2009), elsewhere);
        const auto folderBefore = filesOf(yearDir(y2009));
        const auto before = filesOf(companyDir());

        EXPECT_EQ(shell::yearState(yearDir(y2009)),
            way.folderThere ? shell::YearState::Incomplete : shell::YearState::Missing);
        EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});
        EXPECT_EQ(shell::refusalForYearsAway(companyDir(), y2010), awayRefusal(y2009));
        try {
            reopenedSave(y2010);
            ADD_FAILURE() << "a reopened save went through while 2009 was away";
        } catch (const shell::SaveRefused &e) {
            EXPECT_EQ(e.message(), awayRefusal(y2009));
        }
        EXPECT_THROW(queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, firstInvoice(y2008), y2008),
            shell::SaveRefused);
        const std::optional<YearDeletion> other = shell::deletionRefusal(companyDir(), y2011);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->outcome, YearDeletion::Outcome::OthersMissing);
        EXPECT_EQ(other->away, std::vector<QString> {y2009});

        // Asked, not answered: nothing of it touched.
        const std::optional<YearDeletion> own = shell::deletionRefusal(companyDir(), y2009);
        ASSERT_TRUE(own.has_value());
        EXPECT_EQ(own->outcome, YearDeletion::Outcome::FolderMissing);
        const std::optional<shell::YearLetGo> letGo = shell::yearLetGo(companyDir(), y2009);
        ASSERT_TRUE(letGo.has_value());
        EXPECT_EQ(letGo->lookedAt, yearDir(y2009));
        EXPECT_EQ(letGo->folderThere, way.folderThere);
        EXPECT_EQ(letGo->receivables, 2);
        EXPECT_EQ(letGo->payables, 0);
        EXPECT_EQ(letGo->keptElsewhere, (std::vector<std::pair<QString, qint64>> {{y2010, 1}}));
        const QString question = shell::letGoQuestion(*letGo);
        EXPECT_TRUE(question.startsWith(
            strings::str(shell::LetGoAsk).arg(y2009, text::pathText(yearDir(y2009))) + QLatin1Char('\n')))
            << question.toStdString();
        EXPECT_TRUE(question.contains(strings::str(shell::LetGoPortfolio, 2).arg(2).arg(0)));
        EXPECT_TRUE(question.contains(strings::str(shell::LetGoKeptYear, 1).arg(y2010).arg(1)));
        EXPECT_EQ(question.contains(strings::str(shell::LetGoFolderStays).arg(text::pathText(yearDir(y2009)))),
            way.folderThere);
        EXPECT_EQ(filesOf(companyDir()), before);

        const Rows rows2010 = rowsOf(y2010);
        const YearDeletion done = shell::letYearGo(companyDir(), y2009);
        EXPECT_EQ(done.outcome, YearDeletion::Outcome::Deleted);
        EXPECT_TRUE(done.left.empty());
        EXPECT_EQ(listed(), (QStringList {y2008, y2010, y2011}));
        EXPECT_FALSE(fs::exists(companyDir() / "2009.DAT"));
        EXPECT_EQ(portfolioRowsOf(y2009), 0);
        EXPECT_EQ(movementsOf(y2010, y2009), 1) << "2010's collection of its invoice stays";
        EXPECT_EQ(count(testCompany.companyFile("cartera.mdb"),
                      QStringLiteral("SELECT count(*) FROM ejercicios_tesoreria WHERE Tesoreria = '2009'")),
            0)
            << "its treasury gone, the company's record names it as holding nothing";
        EXPECT_EQ(rowsOf(y2010), rows2010);
        EXPECT_EQ(filesOf(yearDir(y2009)), folderBefore) << "nothing written in its folder";
        EXPECT_EQ(shell::letYearGo(companyDir(), y2009).outcome, YearDeletion::Outcome::Gone);

        // Every other year works again.
        EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
        for (const QString &year : {y2008, y2010}) {
            SCOPED_TRACE(year.toStdString());
            EXPECT_NO_THROW(reopenedSave(year));
            EXPECT_EQ(
                queries::deleteInvoice(ctxOf(year), queries::InvoiceKind::Issued, firstInvoice(year), year).outcome,
                queries::InvoiceDeletion::Deleted);
        }
        EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2011).outcome, YearDeletion::Outcome::Deleted);

        // The next round: 2009 and 2011 as they were.
        std::error_code ec;
        fs::remove_all(yearDir(y2009), ec);
        fs::remove_all(testCompany.root() / "otro disco", ec);
        makeYear(y2009);
        saveInvoice(y2009, 0, false);
        saveInvoice(y2009, 1, false);
        saveInvoice(y2008, 0, false);
        saveInvoice(y2010, 0, false);
        collectFrom2009();
        makeYear(y2011);
        shell::app().company.yearInUse.reset();
        // Numbered past 2010's collection of the invoice 1 let go, which stays.
        ASSERT_EQ(receivable(y2009, 1), 0);
        ASSERT_NE(receivable(y2009, 2), 0);
    }
}

// 2009 deleted by another program while this one still lists it: its
// deletion here is told as gone, never as a folder to put back, nothing
// changed; so is its opening.
TEST_F(YearLetGoTest, AYearAnotherProgramDeletedIsToldGone)
{
    makeYear(y2009);
    saveInvoice(y2009, 0, false);
    shell::app().company.yearInUse.reset();
    OtherProgram other([&] {
        if (shell::deleteFiscalYear(companyDir(), y2009).outcome != YearDeletion::Outcome::Deleted)
            throw std::runtime_error("not deleted");
    });
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(other.finish());
    const auto before = filesOf(companyDir());
    const std::optional<YearDeletion> asked = shell::deletionRefusal(companyDir(), y2009);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->outcome, YearDeletion::Outcome::Gone);
    EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2009).outcome, YearDeletion::Outcome::Gone);
    EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::Gone);
    EXPECT_FALSE(shell::yearLetGo(companyDir(), y2009).has_value());
    EXPECT_EQ(filesOf(companyDir()), before);
}

// The opening of 2010 with 2009 away tells it once, where it was looked for
// and which steps wait for it; with none away it tells nothing.
TEST_F(YearLetGoTest, TheOpeningTellsTheYearsAwayInOneMessage)
{
    makeYear(y2009);
    makeYear(y2010);
    shell::app().company.yearInUse.reset();
    EXPECT_TRUE(shell::openFiscalYear(y2010, 1).away.empty());
    shell::app().company.yearInUse.reset();
    fs::rename(yearDir(y2009), testCompany.root() / "2009 perdido");
    const shell::OpenedYear opened = shell::openFiscalYear(y2010, 1);
    ASSERT_EQ(opened.outcome, shell::YearOpening::Opened);
    EXPECT_EQ(opened.away, (std::vector<shell::AwayYear> {{y2009, yearDir(y2009)}}));
    EXPECT_EQ(shell::awayAtOpeningText(opened.away),
        strings::str(shell::YearsAwayAtOpening) + QLatin1Char('\n')
            + strings::str(shell::YearAwayLine).arg(y2009, text::pathText(yearDir(y2009))) + QStringLiteral("\n\n")
            + strings::str(shell::StepsWaitingForAway));
}

// 2009 collected 11 of 2008's invoice 1; its treasury file moved away, 2009
// is away, not a year without collections: deleting 2008's invoice 1 is
// refused naming 2009, and nothing changes. Back in place, the deletion is
// refused for what 2009 collected. With the treasury off the file is no
// part of a whole year.
TEST_F(YearLetGoTest, AYearFolderWithoutItsTreasuryFileIsAwayAndNothingIsDecidedOnIt)
{
    saveInvoice(y2008, 0, false);
    makeYear(y2009);
    collect(y2009, receivable(y2008, 1), Currency::fromUnits(11));
    shell::app().company.yearInUse.reset();
    const fs::path moved = testCompany.root() / "tesorer.mdb";
    fs::rename(yearDir(y2009) / "tesorer.mdb", moved);
    const auto before = filesOf(companyDir());
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Incomplete);
    EXPECT_EQ(shell::yearsMissing(companyDir()), std::vector<QString> {y2009});
    EXPECT_EQ(shell::openFiscalYear(y2009, 1).outcome, shell::YearOpening::FolderMissing);
    try {
        queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, 1, y2008);
        ADD_FAILURE() << "deleted while 2009's treasury was away";
    } catch (const shell::SaveRefused &e) {
        EXPECT_EQ(e.message(), awayRefusal(y2009));
    }
    EXPECT_EQ(filesOf(companyDir()), before);

    fs::rename(moved, yearDir(y2009) / "tesorer.mdb");
    EXPECT_EQ(queries::deleteInvoice(ctxOf(y2008), queries::InvoiceKind::Issued, 1, y2008).outcome,
        queries::InvoiceDeletion::SettledElsewhere);

    shell::writeSwitchFile(companyDir() / "tesorer.cfg", false);
    fs::rename(yearDir(y2009) / "tesorer.mdb", moved);
    EXPECT_EQ(shell::yearState(yearDir(y2009)), shell::YearState::Whole);
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
}

// In 2010, a collection of its own invoice and one of 2009's: while 2009 is
// away, undoing either is refused before any question, naming 2009 and
// where it was looked for, and the undo itself refuses, nothing changed.
TEST_F(YearLetGoTest, TheUndoOfACollectionIsRefusedWhileAYearIsAway)
{
    makeYear(y2009);
    saveInvoice(y2009, 0, false);
    makeYear(y2010);
    saveInvoice(y2010, 0, true); // collected at its entry
    collect(y2010, receivable(y2009, 1), Currency::fromUnits(11));
    const store::YearContext c2010 = ctxOf(y2010);
    const auto idOf = [&](const QString &year) {
        return static_cast<qint32>(count(yearDir(y2010) / "tesorer.mdb",
            QStringLiteral("SELECT Id FROM movimientos WHERE Ejercicio = ? AND FrasOut = 1"), {year}));
    };
    const qint32 own = idOf(y2010), ofAway = idOf(y2009);
    ASSERT_NE(own, 0);
    ASSERT_NE(ofAway, 0);
    fs::rename(yearDir(y2009), testCompany.root() / "2009 perdido");
    const auto before = filesOf(companyDir());
    const QString ofAwayText = strings::str(treasury::UndoYearAway).arg(y2009, text::pathText(yearDir(y2009)));
    EXPECT_EQ(treasury::undoRefusal(c2010, own, y2010, true), awayRefusal(y2009));
    EXPECT_EQ(treasury::undoRefusal(c2010, own, y2010, false), awayRefusal(y2009));
    EXPECT_EQ(treasury::undoRefusal(c2010, ofAway, y2010, true), ofAwayText);
    EXPECT_EQ(treasury::undoRefusal(c2010, ofAway, y2010, false), ofAwayText);
    for (const qint32 id : {own, ofAway}) {
        try {
            treasury::returnMovement(c2010, id, Date(2010, 6, 1), y2010);
            ADD_FAILURE() << "movement " << id << " returned while 2009 was away";
        } catch (const treasury::YearAwayRefused &e) {
            EXPECT_EQ(e.message(), id == own ? awayRefusal(y2009) : ofAwayText);
        }
        for (const bool back : {false, true}) {
            treasury::MovementDeletion undo;
            undo.id = id;
            undo.asked = treasury::movementsGoing(c2010, id, y2010);
            undo.receivableBack = back && id == own;
            try {
                treasury::deleteMovement(c2010, undo, y2010);
                ADD_FAILURE() << "movement " << id << " undone while 2009 was away";
            } catch (const treasury::YearAwayRefused &e) {
                EXPECT_EQ(e.message(), id == own ? awayRefusal(y2009) : ofAwayText);
            }
        }
    }
    EXPECT_EQ(filesOf(companyDir()), before);
}

// In 2010, two collections of 2009's invoice 1 (11 and 4), beside 2008's and
// 2010's own invoice 1: once 2009 is let go, its folder gone or left holding
// its invoices, each is undone alone. The deletion takes the movement alone,
// the return writes its counter-movement alone, both asked saying so, and
// nothing else of any year changes: no receivable written, no invoice of
// that year (nor 2010's namesake) marked. Asked before the year was let go,
// or told let go while it is listed, the undo writes nothing and says the
// question no longer holds. (A year the company never had is no year let
// go: its collections' undo gives the debt back, import_every_year_test.)
TEST_F(YearLetGoTest, TheUndoOfACollectionOfAYearLetGoTakesTheMovementAlone)
{
    struct Case {
        const char *how;
        std::function<void()> unlist;
    };
    const fs::path elsewhere = testCompany.root() / "otro disco";
    const auto letGo
        = [&] { ASSERT_EQ(shell::letYearGo(companyDir(), y2009).outcome, YearDeletion::Outcome::Deleted); };
    const Case cases[] = {
        {"2009 let go, its folder gone",
            [&] {
                fs::create_directories(elsewhere);
                fs::rename(yearDir(y2009), elsewhere / "2009");
                letGo();
            }},
        {"2009 let go, its invoices left in its folder",
            [&] {
                fs::create_directories(elsewhere);
                fs::rename(yearDir(y2009) / "tesorer.mdb", elsewhere / "tesorer.mdb");
                letGo();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        testCompany.build(companyOptions());
        keepOurParties(testCompany.yearDir());
        saveInvoice(y2008, 0, false);
        makeYear(y2009);
        saveInvoice(y2009, 0, false);
        makeYear(y2010);
        saveInvoice(y2010, 0, false);
        collect(y2010, receivable(y2009, 1), Currency::fromUnits(11));
        collect(y2010, receivable(y2009, 1), Currency::fromUnits(4));
        shell::app().company.yearInUse.reset();
        const store::YearContext c2010 = ctxOf(y2010);
        const QString year = y2009;
        const fs::path tesorer2010 = yearDir(y2010) / "tesorer.mdb";
        const auto ids = [&] {
            Rows out;
            dao::Database db = dao::Database::open(tesorer2010);
            dao::Statement st = db.prepare(QStringLiteral("SELECT Id, Ejercicio, D, H FROM movimientos ORDER BY Id"));
            while (st.next())
                out.push_back(st.column(0).toString().toStdString() + "|" + st.column(1).toString().toStdString() + "|"
                    + st.column(2).toCurrency().toPlainString().toStdString() + "|"
                    + st.column(3).toCurrency().toPlainString().toStdString());
            return out;
        };
        const Rows collections = ids();
        ASSERT_EQ(collections.size(), 2U);
        const qint32 first = std::stoi(collections[0]), second = std::stoi(collections[1]);

        // Asked while 2009 is listed, told as let go: the question no longer holds.
        {
            treasury::MovementDeletion told;
            told.id = first;
            told.asked = treasury::movementsGoing(c2010, first, y2010);
            told.letGo = y2009;
            try {
                treasury::deleteMovement(c2010, told, y2010);
                ADD_FAILURE() << "deleted as of a year no longer listed while it is listed";
            } catch (const shell::SaveRefused &e) {
                EXPECT_EQ(e.message(), strings::str(treasury::YearBackSinceAsked).arg(QString::number(first), y2009));
            }
            EXPECT_EQ(ids(), collections);
        }
        const treasury::MovementDeletion askedListed {
            first, false, false, treasury::movementsGoing(c2010, first, y2010)};
        c.unlist();
        const Rows unlisted = ids(); // what the collections name now

        // Every file but 2010's by its bytes' hash, and 2010's rows but its movements.
        const auto rest = [&] {
            std::map<std::string, std::size_t> files;
            for (const auto &[name, bytes] : filesOf(companyDir()))
                if (!name.starts_with("2010") && name != "cartera.mdb")
                    files[name] = std::hash<std::string> {}(bytes);
            // The portfolio by its rows: the record keeps the mark of 2010's
            // treasury as written, and notes that 2010's closes moved.
            dao::Database car = dao::Database::open(testCompany.companyFile("cartera.mdb"));
            std::string rows;
            for (const QString &table : car.tableNames()) {
                if (table == store::kMarksTable || table == store::kClosesMovedTable)
                    continue;
                dao::Statement st
                    = car.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::sqlName(table)));
                while (st.next())
                    for (int col = 0; col < st.columnCount(); ++col)
                        rows += table.toStdString() + "|" + st.column(col).toString().toStdString();
            }
            files["cartera.mdb"] = std::hash<std::string> {}(rows);
            Rows own = rowsOf(y2010);
            std::erase_if(own, [](const std::string &r) { return r.starts_with("tesorer.mdb:movimientos"); });
            return std::pair(files, own);
        };
        const auto before = rest();
        EXPECT_EQ(treasury::invoiceYearLetGo(c2010, first, y2010), year);
        EXPECT_EQ(treasury::undoRefusal(c2010, first, y2010, true), std::nullopt);
        EXPECT_EQ(treasury::undoRefusal(c2010, first, y2010, false), std::nullopt);
        const std::optional<std::vector<treasury::GoingMovement>> going = treasury::movementsGoing(c2010, first, y2010);
        ASSERT_TRUE(going.has_value());
        ASSERT_EQ(going->size(), 1U);
        EXPECT_EQ(going->front().Id, first);

        // Asked before the year was let go: nothing written.
        try {
            treasury::deleteMovement(c2010, askedListed, y2010);
            ADD_FAILURE() << "deleted on a question that told nothing of the year";
        } catch (const shell::SaveRefused &e) {
            EXPECT_EQ(e.message(), strings::str(treasury::YearLetGoSinceAsked).arg(QString::number(first), year));
        }
        EXPECT_THROW(treasury::returnMovement(c2010, second, Date(2010, 6, 1), y2010, QString()), shell::SaveRefused);
        EXPECT_EQ(ids(), unlisted);

        treasury::MovementDeletion undo {first, true, false, going};
        undo.letGo = year;
        const treasury::DeletionResult deleted = treasury::deleteMovement(c2010, undo, y2010);
        EXPECT_TRUE(deleted.found);
        EXPECT_EQ(deleted.rowsBack, 0);
        EXPECT_EQ(deleted.otherYear, QString());
        EXPECT_EQ(
            treasury::returnMovement(c2010, second, Date(2010, 6, 1), y2010, year), treasury::ReturnOutcome::Returned);
        const std::string counter = std::to_string(second + 1);
        EXPECT_EQ(ids(), (Rows {unlisted[1], counter + "|" + year.toStdString() + "|0|4"}));
        EXPECT_EQ(rest(), before) << "nothing of any other year, nor of 2010 but its treasury, changed";
        EXPECT_EQ(treasury::returnMovement(c2010, second, Date(2010, 6, 2), y2010, year),
            treasury::ReturnOutcome::AlreadyReturned);
        std::error_code ec;
        fs::remove_all(elsewhere, ec);
    }
}

// A creation in 2010 while the treasury of 2009 is being made by another
// program (its file there, its tables not yet): the copy carried over is
// completed, and the new year is made whole, no database error told.
TEST_F(YearLetGoTest, ACreationCarryingOverATreasuryBeingMadeMakesTheYearWhole)
{
    makeYear(y2009);
    const fs::path tesorer = yearDir(y2009) / "tesorer.mdb";
    fs::remove(tesorer);
    dao::Database::create(tesorer); // as the treasury set-up has just made it
    shell::NewYear next;
    next.year = y2010;
    const shell::CreatedYear made = shell::createFiscalYear(companyDir(), next, shell::programTemplates());
    EXPECT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
    EXPECT_EQ(shell::yearState(yearDir(y2010)), shell::YearState::Whole);
    dao::Database db = dao::Database::open(yearDir(y2010) / "tesorer.mdb");
    for (const char *table : {"entidades", "movimientos", "otros_movimientos"})
        EXPECT_TRUE(db.tableExists(QString::fromLatin1(table))) << table;
    EXPECT_GT(count(yearDir(y2010) / "tesorer.mdb", QStringLiteral("SELECT count(*) FROM entidades")), 0)
        << "its cash account";
}

shell::YearDeletionStep letGoCutAt = shell::YearDeletionStep::LetGoMarked;

// Lets the year go in a child process killed at the step.
void letGoCutShort(const fs::path &companyDir, const QString &year, shell::YearDeletionStep step)
{
    letGoCutAt = step;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        shell::setYearDeletionHook([](shell::YearDeletionStep reached, const fs::path &) {
            if (reached == letGoCutAt)
                _exit(0);
        });
        shell::letYearGo(companyDir, year);
        _exit(9);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed at its step";
}

class LetGoCutTest : public YearLetGoTest {
protected:
    fs::path elsewhere(const QString &year) const { return testCompany.root() / "otro disco" / year.toStdString(); }
    bool settingsOf(const QString &year) const
    {
        return fs::exists(companyDir() / (year + QStringLiteral(".DAT")).toStdString());
    }
    // How many other years' invoices the company's record names the year's treasury as holding movements of.
    qint64 holdings(const QString &year) const
    {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM ejercicios_tesoreria WHERE Tesoreria = ?"), {year});
    }
    // The year with two receivables, a collection of 2008's invoice 1 in
    // its treasury (the record naming it), its folder moved away.
    void yearAway(const QString &year)
    {
        makeYear(year);
        saveInvoice(year, 0, false);
        saveInvoice(year, 1, false);
        collect(year, receivable(y2008, 1), Currency::fromUnits(1));
        ASSERT_EQ(holdings(year), 1);
        fs::create_directories(elsewhere(year).parent_path());
        fs::rename(yearDir(year), elsewhere(year));
    }
    // Listed with its settings file, its rows and its place in the record, as before the let-go.
    void expectWhole(const QString &year) const
    {
        EXPECT_TRUE(listed().contains(year));
        EXPECT_TRUE(settingsOf(year));
        EXPECT_EQ(portfolioRowsOf(year), 2);
        EXPECT_EQ(holdings(year), 1);
        EXPECT_FALSE(store::isLetGo(companyDir(), year));
    }
    // Off the list and noted let go; nothing of it left, its folder (if there) as it was.
    void expectGone(const QString &year, const std::map<std::string, std::string> &folder) const
    {
        EXPECT_FALSE(listed().contains(year));
        EXPECT_FALSE(settingsOf(year));
        EXPECT_EQ(portfolioRowsOf(year), 0);
        EXPECT_EQ(holdings(year), 0);
        EXPECT_TRUE(store::isLetGo(companyDir(), year));
        EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir(), year)));
        EXPECT_EQ(filesOf(yearDir(year)), folder);
    }
};

// A let-go killed at each of its steps, its folder then put back or not:
// killed before the year left the list, it is whole, listed, as it was;
// after, it is gone, its remaining rows out of every program's reach, told
// as gone. The next let-go or deletion, of it or of another year, or its
// creation, finishes the job, leaving nothing of it but its folder; a
// year whole in place again is let go no more.
TEST_F(LetGoCutTest, ALetGoKilledAtAnyStepLeavesTheYearWholeOrGoneAndTheNextStepFinishesIt)
{
    using Step = shell::YearDeletionStep;
    enum class Next { LetGo, Deletion, OtherDeletion, Creation };
    struct Case {
        Step step;
        bool back;
        Next next;
    };
    const Case cases[] = {
        {Step::LetGoMarked, false, Next::LetGo},
        {Step::LetGoMarked, true, Next::LetGo},
        {Step::LetGoMarked, false, Next::OtherDeletion},
        {Step::LetGoMarked, true, Next::Deletion},
        {Step::LetGoUnlisted, false, Next::LetGo},
        {Step::LetGoUnlisted, true, Next::Deletion},
        {Step::LetGoUnlisted, true, Next::Creation},
        {Step::LetGoSettingsRemoved, false, Next::Creation},
        {Step::LetGoSettingsRemoved, true, Next::LetGo},
        {Step::LetGoRowsRemoved, true, Next::OtherDeletion},
        {Step::LetGoRowsRemoved, false, Next::Deletion},
    };
    saveInvoice(y2008, 0, false);
    makeYear(y2011);
    QString year = QStringLiteral("2013");
    for (const Case &c : cases) {
        static const char *const stepNames[] = {"its mark", "off the list", "its settings gone", "its rows gone"};
        static const char *const nextNames[] = {"let go again", "deleted", "another year deleted", "made again"};
        SCOPED_TRACE(testing::Message() << year.toStdString() << " killed at "
                                        << stepNames[int(c.step) - int(Step::LetGoMarked)]
                                        << (c.back ? ", its folder back" : ", its folder away") << ", then "
                                        << nextNames[int(c.next)]);
        yearAway(year);
        letGoCutShort(companyDir(), year, c.step);
        if (c.back)
            fs::rename(elsewhere(year), yearDir(year));
        const auto folder = filesOf(yearDir(year));
        const bool whole = c.step == Step::LetGoMarked;
        if (whole) {
            expectWhole(year);
        } else {
            EXPECT_FALSE(listed().contains(year));
            EXPECT_TRUE(portfolioRowsOf(year) == 0 || shell::YearsAway(companyDir())(year)) << "its rows out of reach";
            // Noted let go in the one commit that takes its rows.
            EXPECT_EQ(store::isLetGo(companyDir(), year), portfolioRowsOf(year) == 0);
            const std::optional<YearDeletion> asked = shell::deletionRefusal(companyDir(), year);
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(asked->outcome, YearDeletion::Outcome::Gone);
            EXPECT_FALSE(shell::yearLetGo(companyDir(), year).has_value());
        }

        switch (c.next) {
        case Next::LetGo: {
            const YearDeletion again = shell::letYearGo(companyDir(), year);
            EXPECT_TRUE(again.left.empty());
            if (whole && c.back) {
                EXPECT_EQ(again.outcome, YearDeletion::Outcome::BackInPlace);
                expectWhole(year);
            } else {
                EXPECT_EQ(again.outcome, YearDeletion::Outcome::Deleted);
                expectGone(year, folder);
            }
            break;
        }
        case Next::Deletion: {
            const YearDeletion deletion = shell::deleteFiscalYear(companyDir(), year);
            if (whole) {
                EXPECT_EQ(deletion.outcome,
                    c.back ? YearDeletion::Outcome::SettlesOtherYears : YearDeletion::Outcome::FolderMissing)
                    << "it collected 2008's";
                expectWhole(year);
            } else {
                EXPECT_EQ(deletion.outcome, YearDeletion::Outcome::Deleted);
                EXPECT_TRUE(deletion.left.empty());
                expectGone(year, folder);
            }
            break;
        }
        case Next::OtherDeletion:
            EXPECT_EQ(shell::deleteFiscalYear(companyDir(), y2011).outcome,
                whole && !c.back ? YearDeletion::Outcome::OthersMissing : YearDeletion::Outcome::Deleted);
            if (whole)
                expectWhole(year);
            else
                expectGone(year, folder);
            break;
        case Next::Creation: {
            shell::NewYear again;
            again.year = year;
            const shell::CreatedYear made = shell::createFiscalYear(companyDir(), again, shell::programTemplates());
            EXPECT_TRUE(made.creation.empty()) << testsupport::describe(made.creation);
            if (c.back) {
                EXPECT_EQ(made.refused, shell::CreatedYear::Refused::FolderExists);
                expectGone(year, folder);
            } else {
                // Made anew: none of the year let go is its.
                EXPECT_TRUE(made.listed);
                EXPECT_EQ(portfolioRowsOf(year), 0);
                EXPECT_EQ(holdings(year), 0);
                EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir(), year)));
            }
            break;
        }
        }
        EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir(), year))) << "no mark left";

        // The next round on a year of its own, every year but 2008 and 2011 let go.
        if (listed().contains(year)) {
            if (fs::exists(yearDir(year)))
                fs::rename(yearDir(year), testCompany.root() / "papelera");
            ASSERT_EQ(shell::letYearGo(companyDir(), year).outcome, YearDeletion::Outcome::Deleted);
        }
        std::error_code ec;
        fs::remove_all(yearDir(year), ec);
        fs::remove_all(elsewhere(year), ec);
        fs::remove_all(testCompany.root() / "papelera", ec);
        if (!listed().contains(y2011))
            makeYear(y2011);
        year = QString::number(year.toInt() + 2);
    }
}

// Rounds of a race: a few in the suite, more when asked for.
int roundsAsked(int fallback)
{
    const QByteArray asked = qgetenv("VELMORA_SOAK_ROUNDS");
    return asked.isEmpty() ? fallback : asked.toInt();
}

// 2009 away is let go, on a slow disk, while another program puts its
// folder back, after a moment of its own, and opens the year as soon as it
// can, saving an invoice there: every round, either the let-go is refused and 2009 stays
// listed with its settings and every receivable (the other program's too),
// or it goes through and 2009 is gone, no receivable left of it, the other
// program never having it open.
TEST_F(LetGoCutTest, ALetGoRacedByTheFolderComingBackAndAnOpeningLeavesTheYearWholeOrGone)
{
    const int rounds = roundsAsked(4);
    std::minstd_rand random(20090);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        if (!listed().contains(y2009)) {
            std::error_code ec;
            fs::remove_all(yearDir(y2009), ec);
            makeYear(y2009);
            saveInvoice(y2009, 0, false);
            shell::app().company.yearInUse.reset();
        }
        fs::create_directories(elsewhere(y2009).parent_path());
        fs::rename(yearDir(y2009), elsewhere(y2009));
        const qint64 before = receivablesOf(y2009);
        const int putBackAfter = static_cast<int>(random() % 40000), letGoAfter = static_cast<int>(random() % 10000);

        int said[2], done[2];
        ASSERT_EQ(pipe(said), 0);
        ASSERT_EQ(pipe(done), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(said[0]);
            close(done[1]);
            fcntl(done[0], F_SETFL, O_NONBLOCK);
            usleep(static_cast<useconds_t>(putBackAfter));
            fs::rename(elsewhere(y2009), yearDir(y2009));
            char opened = 'n';
            for (bool last = false; !last;) {
                char word;
                last = read(done[0], &word, 1) == 1;
                if (shell::openFiscalYear(y2009, 1).outcome == shell::YearOpening::Opened) {
                    sales::saveIssuedInvoice(shell::yearContext(), y2009, invoice(y2009, 5, false));
                    opened = 'o';
                    break;
                }
                usleep(500);
            }
            _exit(write(said[1], &opened, 1) == 1 ? 0 : 4);
        }
        close(said[1]);
        close(done[0]);
        usleep(static_cast<useconds_t>(letGoAfter));
        // A slow disk: the let-go's steps take their time once it has decided.
        shell::setYearDeletionHook([](shell::YearDeletionStep step, const fs::path &) {
            if (step == shell::YearDeletionStep::LetGoMarked)
                usleep(20000);
        });
        const YearDeletion outcome = shell::letYearGo(companyDir(), y2009);
        shell::setYearDeletionHook(nullptr);
        const char word = 'd';
        ASSERT_EQ(write(done[1], &word, 1), 1);
        char opened = 0;
        ASSERT_EQ(read(said[0], &opened, 1), 1);
        close(said[0]);
        close(done[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        if (listed().contains(y2009)) {
            EXPECT_NE(outcome.outcome, YearDeletion::Outcome::Deleted);
            EXPECT_TRUE(settingsOf(y2009));
            EXPECT_EQ(receivablesOf(y2009), before + (opened == 'o' ? 1 : 0));
        } else {
            EXPECT_EQ(outcome.outcome, YearDeletion::Outcome::Deleted);
            EXPECT_EQ(opened, 'n') << "opened while it was let go";
            EXPECT_FALSE(settingsOf(y2009));
            EXPECT_EQ(receivablesOf(y2009), 0) << "a receivable of a year no longer listed";
        }
        EXPECT_FALSE(fs::exists(shell::letGoMark(companyDir(), y2009)));
    }
}

class TreasuryLaterTest : public YearLetGoTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o = YearLetGoTest::companyOptions();
        o.treasury = false;
        return o;
    }
};

// Years made while the treasury was off have no treasury file; switching it
// on gives every listed year in place its treasury, so none is away; a year
// made with it on has one from its creation.
TEST_F(TreasuryLaterTest, SwitchingTheTreasuryOnGivesEveryYearItsTreasury)
{
    makeYear(y2009);
    fs::remove(yearDir(y2008) / "tesorer.mdb");
    ASSERT_FALSE(fs::exists(yearDir(y2009) / "tesorer.mdb"));
    {
        const auto f = shell::applyTreasurySwitch(true);
        EXPECT_TRUE(f.empty()) << testsupport::describe(f);
    }
    for (const QString &year : {y2008, y2009})
        EXPECT_TRUE(fs::exists(yearDir(year) / "tesorer.mdb")) << year.toStdString();
    EXPECT_TRUE(shell::yearsMissing(companyDir()).empty());
    makeYear(y2010);
    EXPECT_TRUE(fs::exists(yearDir(y2010) / "tesorer.mdb"));
}

} // namespace
