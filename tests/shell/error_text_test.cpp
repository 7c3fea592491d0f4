// Failures worded for a window: each kind of failure the program meets, raised
// for real where that is cheap, reads in the interface language.
#include "shell/common/error_text.h"

#include "platform/dao/database.h"
#include "platform/report/report_error.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/item_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The interface settings are shared by the whole process. Each test starts in Catalan, may switch
// language on the way, and TearDown puts the settings back so that no later test inherits them.
class ErrorText : public ::testing::Test {
protected:
    void SetUp() override { strings::interfaceSettings() = {QStringLiteral("cat"), 10000}; }
    void TearDown() override { strings::resetInterfaceSettings(); }

    // Only builds the path and creates nothing, so a name no step has made serves as a missing
    // file.
    fs::path file(const char *name) const { return fs::path(dir.path().toStdString()) / name; }

    // What the failure the step raises reads as.
    static QString wordsOf(const std::function<void()> &step)
    {
        // Catching by reference keeps the thrown object's own type, which errorText needs to tell
        // one kind of failure from another.
        try {
            step();
        } catch (const std::exception &e) {
            return shell::errorText(e);
        }
        // A step that raises nothing is marked as failed here, and the empty text returned then
        // fails the caller's comparison too, which names the case.
        ADD_FAILURE() << "no failure";
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(ErrorText, EachKindOfFailureReadsInTheInterfaceLanguage)
{
    const fs::path garbage = file("FrasIN.mdb");
    // Opening has to tell a file that is there but is no database from one that is missing: the
    // two cases below expect different words.
    std::ofstream(garbage) << "not a database";
    const fs::path sound = file("gest.mdb");
    // The returned database is a temporary, so it is closed again before the steps reopen the file
    // by its path.
    dao::Database::create(sound);

    // The file by its name: the whole path, and the statement, are the log's.
    // Where we have no account of what the engine says, its words follow ours.
    struct Case {
        const char *what;
        std::function<void()> step;
        QString esp, cat;
    };
    // Each step runs twice, once per language, so it must leave the folder fit for a second run.
    // The lambdas capture the paths by reference and are called while those are still alive.
    const Case cases[] {
        {"a missing database", [&] { dao::Database::open(file("Comptes.mdb")); },
            QString::fromUtf8("Error de base de datos en Comptes.mdb: no existe o no se puede abrir"),
            QString::fromUtf8("Error de base de dades a Comptes.mdb: no existeix o no es pot obrir")},
        {"a damaged database", [&] { dao::Database::open(garbage); },
            QString::fromUtf8("Error de base de datos en FrasIN.mdb: no es una base de datos válida o está dañada"),
            QString::fromUtf8("Error de base de dades a FrasIN.mdb: no és una base de dades vàlida o està danyada")},
        {"a refused statement", [&] { dao::Database::open(sound).execute(QStringLiteral("DELETE FROM Nowhere")); },
            QString::fromUtf8(
                "Error de base de datos en gest.mdb: la base de datos no ha aceptado la operación (no such table: "
                "Nowhere)"),
            QString::fromUtf8(
                "Error de base de dades a gest.mdb: la base de dades no ha acceptat l'operació (no such table: "
                "Nowhere)")},
        {"a database to be made that is there", [&] { dao::Database::create(sound); },
            QString::fromUtf8("Error de base de datos en gest.mdb: ya existe"),
            QString::fromUtf8("Error de base de dades a gest.mdb: ja existeix")},
        {"a write the data layer refused outside a transaction",
            [&] {
                // Thrown by hand with the code the data layer uses. The expected words hold
                // neither the statement nor the English message, so the code alone picks them.
                throw dao::Error(sound, QStringLiteral("DELETE FROM Clients"),
                    QStringLiteral("a write into table Clients outside a transaction, refused"), dao::kUnguardedCode);
            },
            QString::fromUtf8("Error de base de datos en gest.mdb: el programa ha intentado escribir en ella fuera de "
                              "una transacción y no se ha escrito nada"),
            QString::fromUtf8("Error de base de dades a gest.mdb: el programa hi ha intentat escriure fora d'una "
                              "transacció i no s'hi ha escrit res")},
        {"a missing settings file", [&] { text::ItemReader r(file("tesorer.cfg")); },
            QString::fromUtf8("Error en tesorer.cfg: no existe o no se puede abrir"),
            QString::fromUtf8("Error a tesorer.cfg: no existeix o no es pot obrir")},
        {"a settings file with a bad item",
            [&] {
                // Nothing is written to disk; the path just lends its name to the message.
                // readText takes item 1, then readInt meets twelve, which is no number, and the
                // message counts it as item 2.
                text::ItemReader r = text::ItemReader::fromBytes("\"2008\",twelve\r\n", file("2008.DAT"));
                r.readText();
                r.readInt();
            },
            QString::fromUtf8("Error en 2008.DAT: el dato 2 falta o no es válido"),
            QString::fromUtf8("Error a 2008.DAT: la dada 2 hi falta o no és vàlida")},
        {"a file-system failure", [&] { fs::copy_file(file("missing.mdb"), file("copy.mdb")); },
            QString::fromUtf8("Error en missing.mdb: no existe o no se puede abrir"),
            QString::fromUtf8("Error a missing.mdb: no existeix o no es pot obrir")},
        // A year's folder put in place over one there: never the system's English.
        {"a folder already there",
            [&] {
                fs::create_directories(file(".2009.nuevo"));
                // The gest folder inside matters: on POSIX a folder may be renamed over an empty
                // one, and only a target with something in it makes the rename fail. The message
                // names the source, the first path of the exception.
                fs::create_directories(file("2009/gest"));
                fs::rename(file(".2009.nuevo"), file("2009"));
            },
            QString::fromUtf8("Error en .2009.nuevo: ya existe"),
            QString::fromUtf8("Error a .2009.nuevo: ja existeix")},
        {"any other system failure",
            [&] {
                // A code with no wording of its own, so its number is shown. The expected texts
                // take it from ENOLCK because the value differs between systems.
                throw fs::filesystem_error(
                    "sync", file("tesorer.mdb"), std::make_error_code(std::errc::no_lock_available));
            },
            QString::fromUtf8("Error en tesorer.mdb: el sistema no ha podido completar la operación (error %1)")
                .arg(ENOLCK),
            QString::fromUtf8("Error a tesorer.mdb: el sistema no ha pogut completar l'operació (error %1)")
                .arg(ENOLCK)},
        // A print that failed on its data: the data's failure, as anywhere.
        {"a print that could not read its data",
            [&] {
                try {
                    dao::Database::open(file("FrasOUT.mdb"));
                } catch (const dao::Error &e) {
                    // The report error carries the database error inside it, and current_exception
                    // has to be called within the handler to catch hold of it. The expected words
                    // are those of the inner failure, with no mention of the print.
                    throw report::ReportError(
                        report::ReportError::Kind::DataFile, QString::fromUtf8(e.what()), std::current_exception());
                }
            },
            QString::fromUtf8("Error de base de datos en FrasOUT.mdb: no existe o no se puede abrir"),
            QString::fromUtf8("Error de base de dades a FrasOUT.mdb: no existeix o no es pot obrir")},
        {"an amount out of range", [] { (void)text::Currency::fromUnits(std::numeric_limits<qint64>::max()); },
            QString::fromUtf8("un importe no es válido o supera el máximo que admite el programa"),
            QString::fromUtf8("un import no és vàlid o supera el màxim que admet el programa")},
        {"anything else", [] { throw std::runtime_error("own words"); }, QStringLiteral("own words"),
            QStringLiteral("own words")},
        // A step that waited its turn in vain: which file, and what to do.
        {"a file another program keeps writing",
            [&] {
                dao::Database other = dao::Database::open(sound);
                // Takes SQLite's write lock on a second connection to the same file. That
                // connection is closed as the exception leaves the step, which frees gest.mdb for
                // the run in the other language.
                other.execute(QStringLiteral("BEGIN IMMEDIATE"));
                const int before = dao::busyTimeout();
                // Shortened before the second database is opened, so the test does not sit out the
                // usual wait.
                dao::setBusyTimeout(20);
                dao::Database db = dao::Database::open(sound);
                try {
                    dao::Transaction t(db);
                } catch (...) {
                    // The timeout outlives this step, so it is put back on the failing path as
                    // well, before the error goes on to wordsOf.
                    dao::setBusyTimeout(before);
                    throw;
                }
                dao::setBusyTimeout(before);
            },
            QString::fromUtf8("Otro programa está usando gest.mdb y no lo ha dejado libre a tiempo. No se ha grabado "
                              "nada: vuelva a intentarlo dentro de un momento."),
            QString::fromUtf8("Un altre programa està fent servir gest.mdb i no l'ha deixat lliure a temps. No s'ha "
                              "desat res: torni-ho a provar d'aquí a un moment.")},
    };
    for (const bool catalan : {false, true}) {
        strings::interfaceSettings() = catalan ? strings::InterfaceSettings {QStringLiteral("cat"), 10000}
                                               : strings::InterfaceSettings {QStringLiteral("esp"), 20000};
        for (const Case &c : cases) {
            const QString words = wordsOf(c.step);
            EXPECT_EQ(words, catalan ? c.cat : c.esp) << c.what;
            // The file's name may appear but not the folder it lies in.
            EXPECT_FALSE(words.contains(dir.path())) << c.what;
        }
    }

    // The settings file that cannot be written: the system's words follow ours.
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    // The folder in the path does not exist, so the file cannot be created. Only the start is
    // compared, because the system's own words follow the bracket and vary.
    const QString unwritable = wordsOf([&] { text::writeItemFile(file("no folder/idioma.cfg"), {}); });
    EXPECT_TRUE(unwritable.startsWith(QString::fromUtf8("Error a idioma.cfg: no s'hi pot escriure (")))
        << unwritable.toStdString();
}

// A text longer than its field, or a file that is missing, told in a
// bookkeeper's words in both languages.
TEST_F(ErrorText, ATooLongTextAndAMissingFileInBothLanguages)
{
    const fs::path fact = file("fact.mdb");
    {
        // The inner block closes the database once the table is made, before the steps below open
        // it again.
        dao::Database db = dao::Database::create(fact);
        dao::FieldDef formaPago {QStringLiteral("FormaPago"), dao::FieldType::Text, 40};
        // Empty text is allowed, so the one thing wrong with the value below is its length, and
        // the message speaks of length alone.
        formaPago.allowZeroLength = true;
        db.createTable({QStringLiteral("documentos"), {formaPago}, {}});
    }
    const auto tooLong = [&] {
        // 41 characters against a field of 40, the shortest text that is too long. The 40 in the
        // message comes from the field, not from the value.
        dao::Database::open(fact).execute(
            QStringLiteral("INSERT INTO documentos (FormaPago) VALUES (?)"), {QString(41, QLatin1Char('x'))});
    };
    const auto missing = [&] { dao::Database::open(file("cartera.mdb")); };
    struct Case {
        const char *language;
        // Language and base go together: esp with 20000, cat with 10000. Both are set at once for
        // each case.
        int base;
        QString tooLong, missing;
    };
    const Case cases[] {
        {"esp", 20000,
            QString::fromUtf8("Error de base de datos en fact.mdb: el texto de FormaPago es demasiado largo: su campo "
                              "admite 40 caracteres como máximo"),
            QString::fromUtf8("Error de base de datos en cartera.mdb: no existe o no se puede abrir")},
        {"cat", 10000,
            QString::fromUtf8("Error de base de dades a fact.mdb: el text de FormaPago és massa llarg: el seu camp "
                              "admet 40 caràcters com a màxim"),
            QString::fromUtf8("Error de base de dades a cartera.mdb: no existeix o no es pot obrir")},
    };
    for (const Case &c : cases) {
        strings::interfaceSettings() = {QLatin1String(c.language), c.base};
        EXPECT_EQ(wordsOf(tooLong), c.tooLong) << c.language;
        EXPECT_EQ(wordsOf(missing), c.missing) << c.language;
    }
}

// Extended result codes count by their primary code; a code that names
// nothing a user can act on is told as refused, the engine's words after it.
TEST_F(ErrorText, ADatabaseCauseFollowsTheEnginesCode)
{
    // SQLite keeps the primary code in the low eight bits: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 255 = 5, SQLITE_BUSY. SQLITE_READONLY_DBMOVED must be looked at before that cut, since it
    // would end up as plain read-only like SQLITE_READONLY_ROLLBACK, yet has words of its own.
    const std::pair<int, const char *> causes[] {{SQLITE_BUSY_SNAPSHOT, "és en ús per un altre programa"},
        {SQLITE_LOCKED, "és en ús per un altre programa"},
        {SQLITE_READONLY_ROLLBACK, "és només de lectura o no hi ha permís per escriure-hi"},
        {SQLITE_READONLY_DBMOVED,
            "ja no existeix: el seu exercici s'ha eliminat (o el fitxer s'ha substituït) mentre estava obert"},
        {SQLITE_FULL, "el disc és ple"}, {SQLITE_IOERR_READ, "error de lectura o escriptura al disc"},
        {SQLITE_CORRUPT_INDEX, "no és una base de dades vàlida o està danyada"}, {dao::kExistsCode, "ja existeix"},
        {dao::kUnguardedCode, "el programa hi ha intentat escriure fora d'una transacció i no s'hi ha escrit res"},
        {SQLITE_CONSTRAINT_NOTNULL, "la base de dades no ha acceptat l'operació (engine's words)"},
        {0, "la base de dades no ha acceptat l'operació (engine's words)"}};
    // The same engine text goes in with every code, so the rows without it also show that it is
    // left out where the cause is known.
    for (const auto &[code, cause] : causes)
        EXPECT_EQ(shell::databaseCause(code, QStringLiteral("engine's words")), QString::fromUtf8(cause)) << code;
    // A value a field refused names the field, and its length when it is a text.
    const std::pair<const char *, const char *> refused[] {
        {"CHECK constraint failed: Importe", "la dada de Importe no cap al seu camp o no és vàlida"},
        {"CHECK constraint failed: nom [TEXT NONEMPTY(40)]",
            "el text de nom hi falta o és massa llarg: el seu camp admet 40 caràcters com a màxim"},
    };
    for (const auto &[words, cause] : refused)
        EXPECT_EQ(shell::databaseCause(SQLITE_CONSTRAINT_CHECK, QString::fromUtf8(words)), QString::fromUtf8(cause));
}

TEST_F(ErrorText, FailuresReadOneALineWithTheirRoutine)
{
    store::Failures failures;
    try {
        dao::Database::open(file("gest.mdb"));
    } catch (const std::exception &e) {
        // Keeps the exception beside its text. The expected line is worded from the exception, in
        // the interface language, and not from what().
        failures.push_back({QStringLiteral("Crea_Clients"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    // No exception is given here, so there is nothing to reword and the noted text is shown as it
    // stands.
    failures.push_back({QStringLiteral("Alta_Exercici"), QStringLiteral("noted without an exception")});
    // Entries keep the order they were added in. The line break goes between them, with none after
    // the last.
    EXPECT_EQ(shell::failuresText(failures),
        QString::fromUtf8("Crea_Clients: Error de base de dades a gest.mdb: no existeix o no es pot obrir\n"
                          "Alta_Exercici: noted without an exception"));
}

} // namespace
