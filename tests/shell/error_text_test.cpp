// Failures worded for a window: each kind of failure the program meets, raised
// for real where that is cheap, reads in the interface language.
#include "shell/error_text.h"

#include "platform/dao/database.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

class ErrorText : public ::testing::Test {
protected:
    void SetUp() override { strings::interfaceSettings() = {QStringLiteral("cat"), 10000}; }
    void TearDown() override { strings::resetInterfaceSettings(); }

    fs::path file(const char *name) const { return fs::path(dir.path().toStdString()) / name; }
    static QString text(const fs::path &p) { return QString::fromStdString(p.string()); }

    // What the failure the step raises reads as.
    static QString wordsOf(const std::function<void()> &step)
    {
        try {
            step();
        } catch (const std::exception &e) {
            return shell::errorText(e);
        }
        ADD_FAILURE() << "no failure";
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(ErrorText, EachKindOfFailureReadsInTheInterfaceLanguage)
{
    const fs::path garbage = file("FrasIN.mdb");
    std::ofstream(garbage) << "not a database";
    const fs::path sound = file("gest.mdb");
    dao::Database::create(sound);

    struct Case {
        const char *what;
        std::function<void()> step;
        QString expected;
    };
    const Case cases[] {
        {"a missing database", [&] { dao::Database::open(file("Comptes.mdb")); },
            QString::fromUtf8("Error de base de dades a %1: no existeix o no es pot obrir")
                .arg(text(file("Comptes.mdb")))},
        {"a damaged database", [&] { dao::Database::open(garbage); },
            QString::fromUtf8("Error de base de dades a %1: no és una base de dades vàlida o està danyada")
                .arg(text(garbage))},
        // A statement the engine refuses keeps the engine's words, and the statement follows.
        {"a refused statement", [&] { dao::Database::open(sound).execute(QStringLiteral("DELETE FROM Nowhere")); },
            QString::fromUtf8("Error de base de dades a %1: no such table: Nowhere\nSentència: DELETE FROM Nowhere")
                .arg(text(sound))},
        {"a missing settings file", [&] { text::ItemReader r(file("tesorer.cfg")); },
            QString::fromUtf8("Error a %1: no existeix o no es pot obrir").arg(text(file("tesorer.cfg")))},
        {"a settings file with a bad item",
            [&] {
                text::ItemReader r = text::ItemReader::fromBytes("\"2008\",twelve\r\n", file("2008.DAT"));
                r.readText();
                r.readInt();
            },
            QString::fromUtf8("Error a %1: la dada 2 hi falta o no és vàlida").arg(text(file("2008.DAT")))},
        {"a file-system failure", [&] { fs::copy_file(file("missing.mdb"), file("copy.mdb")); },
            QString::fromUtf8("Error a %1: no existeix o no es pot obrir").arg(text(file("missing.mdb")))},
        {"anything else", [] { throw std::runtime_error("own words"); }, QStringLiteral("own words")},
        // A save that waited its turn in vain: what to do, not which file.
        {"a file another program keeps writing",
            [&] {
                dao::Database other = dao::Database::open(sound);
                other.execute(QStringLiteral("BEGIN IMMEDIATE"));
                const int before = dao::busyTimeout();
                dao::setBusyTimeout(20);
                dao::Database db = dao::Database::open(sound);
                try {
                    dao::Transaction t(db);
                } catch (...) {
                    dao::setBusyTimeout(before);
                    throw;
                }
                dao::setBusyTimeout(before);
            },
            QString::fromUtf8("Un altre programa està desant en aquest exercici i no ha acabat a temps. No s'ha desat "
                              "res: torneu-ho a provar d'aquí a un moment.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordsOf(c.step), c.expected) << c.what;

    // The settings file that cannot be written: the system's words follow ours.
    const QString unwritable = wordsOf([&] { text::writeItemFile(file("no folder/idioma.cfg"), {}); });
    EXPECT_TRUE(unwritable.startsWith(
        QString::fromUtf8("Error a %1: no s'hi pot escriure (").arg(text(file("no folder/idioma.cfg")))))
        << unwritable.toStdString();

    strings::resetInterfaceSettings();
    EXPECT_EQ(wordsOf([&] { dao::Database::open(garbage); }),
        QString::fromUtf8("Error de base de datos en %1: no es una base de datos válida o está dañada")
            .arg(text(garbage)));
}

// Extended result codes count by their primary code; a code that names
// nothing a user can act on leaves the engine's words.
TEST_F(ErrorText, ADatabaseCauseFollowsTheEnginesCode)
{
    const std::pair<int, const char *> causes[] {{SQLITE_BUSY_SNAPSHOT, "és en ús per un altre programa"},
        {SQLITE_LOCKED, "és en ús per un altre programa"},
        {SQLITE_READONLY_DBMOVED, "és només de lectura o no hi ha permís per escriure-hi"},
        {SQLITE_FULL, "el disc és ple"}, {SQLITE_IOERR_READ, "error de lectura o escriptura al disc"},
        {SQLITE_CORRUPT_INDEX, "no és una base de dades vàlida o està danyada"},
        {SQLITE_CONSTRAINT_NOTNULL, "engine's words"}, {0, "engine's words"}};
    for (const auto &[code, cause] : causes)
        EXPECT_EQ(shell::databaseCause(code, QStringLiteral("engine's words")), QString::fromUtf8(cause)) << code;
}

TEST_F(ErrorText, FailuresReadOneALineWithTheirRoutine)
{
    store::Failures failures;
    try {
        dao::Database::open(file("gest.mdb"));
    } catch (const std::exception &e) {
        failures.push_back({QStringLiteral("Crea_Clients"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    failures.push_back({QStringLiteral("Alta_Exercici"), QStringLiteral("noted without an exception")});
    EXPECT_EQ(shell::failuresText(failures),
        QString::fromUtf8("Crea_Clients: Error de base de dades a %1: no existeix o no es pot obrir\n"
                          "Alta_Exercici: noted without an exception")
            .arg(text(file("gest.mdb"))));
}

} // namespace
