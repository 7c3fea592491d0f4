// The open year's databases and its company's on one connection, for a step
// that reads or writes several files at once (a save with its copies, a
// delete with its dependent rows, an invoice with its movement and
// receivable): one dao::Transaction over db() commits every file or none.
//
// Every file has a fixed alias, its name in lower case without the extension:
//   year folder:    gest, comptes, frasout, frasin, supl, llibre, tesorer
//   company folder: cartera, fact
// SQLite names the file a connection is opened on "main", whatever it is, and
// gives it no second name. So statements never spell a schema: they name each
// table through table(), which gives "frasout.FrasOut", or "main.FrasOut"
// when FrasOUT.mdb is the main file. A step reads the same whichever of its
// files is opened first; the main file is simply the first file it needs.
#pragma once

#include "store/store_context.h"
#include "store/table_layouts.h"

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <array>
#include <filesystem>
#include <vector>

namespace store {

enum class DbFile { gest, Comptes, FrasOUT, FrasIN, Supl, LLibre, tesorer, cartera, fact };

struct DbFileInfo {
    DbFile file;
    const char *name; // "FrasOUT.mdb", as the program creates it
    const char *alias; // "frasout"
    Folder folder; // Year or Company
};
const DbFileInfo &dbFileInfo(DbFile file);
// Where the file of the year (or of its company) is, its name matched without
// regard to case.
std::filesystem::path dbFilePath(const YearContext &ctx, DbFile file);

class YearDatabases {
public:
    // Opens the needed files and each of optional that the year (or its
    // company) has, one of them as the main file and the others attached. A
    // needed file that is missing throws dao::Error naming it; an optional
    // one is left out, and has() says so. A file in both lists is needed. The
    // files of readOnly, which the step only reads, are opened read-only: a
    // transaction over the connection takes no writer's lock on them. The
    // main file is the first of needed, or the first file written when the
    // first of needed is only read.
    static YearDatabases open(const YearContext &ctx, const std::vector<DbFile> &needed,
        const std::vector<DbFile> &optional = {}, const std::vector<DbFile> &readOnly = {});

    dao::Database &db() { return m_db; }
    // The year keeps whole pesetas (its context's): what a refusal names is whole.
    bool wholeUnits() const { return m_wholeUnits; }
    bool has(DbFile file) const;
    // "main" for the main file, the alias for the others; throws
    // std::logic_error for a file that is not attached.
    QString schema(DbFile file) const;
    // The table as a statement names it: schema(file) + "." + the table.
    QString table(DbFile file, QStringView table) const;
    // Whether the file holds the table, its name without regard to case.
    bool tableExists(DbFile file, const QString &table);
    // Lets an attached file go (not the main file), so that a transaction
    // begun afterwards holds no lock on it; has() is then false.
    void detach(DbFile file);

private:
    YearDatabases(dao::Database db, DbFile main, bool wholeUnits);
    dao::Database m_db;
    DbFile m_main;
    bool m_wholeUnits;
    std::array<bool, 9> m_attached {};
};

} // namespace store
