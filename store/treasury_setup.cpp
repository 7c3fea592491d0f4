// The treasury set-up, its table steps and seed rows, and the treasury steps
// of the upgrade run.
#include "store/treasury_db.h"

#include "store/closes_moved.h"
#include "store/company_years.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"

#include "store/table_steps.h"
#include "store/upgrade.h"

#include "platform/text/folder_entries.h"
#include "platform/text/paths.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace store {

using detail::Need;
namespace fs = std::filesystem;

namespace {

Failures createIn(const YearContext &ctx, QStringView table)
{
    const TableLayout &l = tableLayout(table);
    return detail::createTableIn(l.folder == Folder::Company ? ctx.companyDir : ctx.yearDir, l);
}

std::filesystem::path tesorer(const YearContext &ctx)
{
    return detail::fileIn(ctx.yearDir, QStringLiteral("tesorer.mdb"));
}

std::filesystem::path cartera(const YearContext &ctx)
{
    return detail::fileIn(ctx.companyDir, QStringLiteral("cartera.mdb"));
}

bool isEmpty(dao::Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(dao::sqlName(table))).toLong() == 0;
}

// A year whose cash and bank accounts are all gone gets the cash account back.
Failures seedCashAccount(const YearContext &ctx)
{
    return detail::guarded(QStringLiteral("Crea_Tesoreria"), [&] {
        dao::Database db = detail::openFile(tesorer(ctx));
        if (isEmpty(db, QStringLiteral("entidades")))
            db.execute(QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (?, ?)"),
                {570, ctx.str(kTextCashAccount)});
    });
}

// The three liability accounts go in together or not at all, so a seed cut
// short is made whole at the next set-up instead of staying partial.
Failures seedOtherAccounts(const YearContext &ctx)
{
    return detail::guarded(QStringLiteral("Crea_Tesoreria"), [&] {
        dao::Database db = detail::openFile(detail::fileIn(ctx.yearDir, QStringLiteral("Comptes.mdb")));
        if (!isEmpty(db, QStringLiteral("Otras")))
            return;
        const QString insert
            = QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte, Tipus) VALUES (?, ?, ?, ?)");
        dao::Transaction t(db);
        for (const auto &[grup, text] :
            {std::pair {170, kTextCreditDebts}, {475, kTextPublicDebts}, {550, kTextOwnerAccount}})
            db.execute(insert, {grup, ctx.str(kTextOtherGroup), ctx.str(text), QStringLiteral("P")});
        t.commit();
    });
}

} // namespace

Failures Crea_Entidades(const YearContext &ctx)
{
    return createIn(ctx, u"entidades");
}
Failures Crea_Movimientos(const YearContext &ctx)
{
    return createIn(ctx, u"movimientos");
}
Failures Crea_Cartera(const YearContext &ctx)
{
    return createIn(ctx, u"cartera");
}
Failures Crea_Otros_Movimientos(const YearContext &ctx)
{
    return createIn(ctx, u"otros_movimientos");
}

namespace {

// A company's portfolio made now notes from the start what moves the
// years' closes (store/closes_moved.h); one made by an older build starts
// at its next opening, once every later year's openings are taken as carried.
// So does its record of the company's years (store/company_years.h): the
// years listed now, a year being made noted once listed.
Failures startNotes(const YearContext &ctx)
{
    return detail::guarded(QStringLiteral("Crea_Cartera"), [&] {
        dao::Database db = detail::openFile(cartera(ctx));
        dao::Transaction t(db);
        createClosesMoved(db, QStringLiteral("main"));
        std::vector<RecordedYear> years;
        for (const QString &year : yearsListedNow(ctx.companyDir).value_or(std::vector<QString> {}))
            years.push_back({year, QString()});
        startCompanyYears(db, QStringLiteral("main"), years);
        t.commit();
    });
}

// A year whose registers never kept an opening balance (the treasury off
// until now) was carried nothing from the year before it, whose closes were
// nothing either: it takes them as carried, from nothing, so the first
// change of the year before moves its openings.
bool keepsNoBalance(const YearContext &ctx)
{
    const std::filesystem::path file = detail::fileIn(ctx.yearDir, QStringLiteral("gest.mdb"));
    if (!detail::databaseExists(file))
        return false;
    dao::Database db = openFile(file);
    return !registerKeepsBalance(db, QStringLiteral("main"), QStringLiteral("Clients"));
}

// It begins to follow the year before now, from nothing: every party that
// year's register has given a number to is known to it from now on, and
// only one added there later is new to it; the next read carries every
// close of that year into it.
Failures carriedFromNothing(const YearContext &ctx)
{
    const QString previous = yearFrom(ctx.year(), -1);
    const std::filesystem::path before
        = detail::fileIn(ctx.companyDir / previous.toStdString(), QStringLiteral("gest.mdb"));
    if (!detail::databaseExists(cartera(ctx)) || !detail::databaseExists(before))
        return {};
    return detail::guarded(QStringLiteral("Actualiza_Clients_Saldo"), [&] {
        dao::Database db = detail::openFile(cartera(ctx));
        const QString antes = QStringLiteral("antes");
        db.attach(before, antes, dao::AttachMode::ReadOnly);
        dao::Transaction t(db);
        if (db.tableExists(QStringLiteral("Clients"), antes) && db.tableExists(QStringLiteral("Proveidors"), antes))
            followFromNothing(db, QStringLiteral("main"), ctx.year(), previous, ctx.wholeUnits,
                {highestGiven(db, antes, QStringLiteral("Clients"), QStringLiteral("client")),
                    highestGiven(db, antes, QStringLiteral("Proveidors"), QStringLiteral("proveidor"))});
        t.commit();
    });
}

} // namespace

Failures Crea_Tesoreria(const YearContext &ctx)
{
    const KeptFiles kept;
    const bool newPortfolio = !detail::databaseExists(cartera(ctx));
    const bool noBalance = keepsNoBalance(ctx);
    using Step = Failures (*)(const YearContext &);
    for (Step step : {Crea_Entidades, Crea_Movimientos, Crea_Cartera, Crea_Otros_Movimientos, seedCashAccount,
             Actualiza_Clients_Saldo, Actualiza_Proveidors_Saldo, Crea_Otras, seedOtherAccounts}) {
        Failures f = step(ctx);
        if (!f.empty())
            return f;
        if (step == Crea_Cartera && newPortfolio) {
            f = startNotes(ctx);
            if (!f.empty())
                return f;
        }
    }
    return noBalance ? carriedFromNothing(ctx) : Failures {};
}

Failures Crea_Movimientos_Extracto(const YearContext &ctx)
{
    const TableLayout &l = tableLayout(u"movimientos_extracto");
    return detail::guarded(l.creator, [&] {
        dao::Database db = dao::Database::open(tesorer(ctx));
        detail::addTableIfMissing(db, l);
    });
}

// The statement's table is made by the statement window: a year that has not
// shown a statement yet has nothing to complete.
Failures Actualiza_Extracto_Contrapartida(const YearContext &ctx)
{
    if (!ctx.TresoreriaActiva)
        return {};
    Failures out;
    if (!detail::databaseExists(tesorer(ctx)))
        append(out, Crea_Tesoreria(ctx));
    append(out,
        detail::completeTables(QStringLiteral("Actualiza_Extracto_Contrapartida"), tesorer(ctx), Need::Required,
            {"movimientos_extracto"}, Need::Optional));
    return out;
}

Failures Crea_Mayor(const YearContext &ctx)
{
    if (!ctx.TresoreriaActiva)
        return {};
    Failures out;
    if (!detail::databaseExists(tesorer(ctx)))
        append(out, Crea_Tesoreria(ctx));
    const TableLayout &l = tableLayout(u"mayor");
    append(out, detail::guarded(l.creator, [&] {
        dao::Database db = dao::Database::open(tesorer(ctx));
        detail::addTableIfMissing(db, l);
    }));
    return out;
}

namespace {

// A treasury file's table brought to its layout, the treasury made first
// where its file is missing.
Failures completeTreasuryTable(const YearContext &ctx, const QString &routine, const fs::path &file, const char *table)
{
    if (!ctx.TresoreriaActiva)
        return {};
    Failures out;
    if (!detail::databaseExists(file))
        append(out, Crea_Tesoreria(ctx));
    append(out, detail::completeTables(routine, file, Need::Required, {table}));
    return out;
}

} // namespace

Failures Actualiza_Cartera_Vencimiento(const YearContext &ctx)
{
    return completeTreasuryTable(ctx, QStringLiteral("Actualiza_Cartera_Vencimiento"), cartera(ctx), "cartera");
}

Failures Actualiza_Movimientos_ImporteFra(const YearContext &ctx)
{
    return completeTreasuryTable(ctx, QStringLiteral("Actualiza_Movimientos_ImporteFra"), tesorer(ctx), "movimientos");
}

Failures Actualiza_Movimientos_Devuelve(const YearContext &ctx)
{
    return completeTreasuryTable(ctx, QStringLiteral("Actualiza_Movimientos_Devuelve"), tesorer(ctx), "movimientos");
}

namespace {

// A year's folder: four digits.
bool isYearFolder(const fs::path &folder)
{
    return yearFolderName(text::pathText(folder.filename()));
}

// The treasury file's movements brought to every index the step adds; a
// year's file that holds them all is marked so, and is not opened again by
// this step.
Failures indexMovements(const QString &routine, const std::string &named, Need need)
{
    // The name as the program makes it first: one look at the disk. The
    // open year's own file is looked at whatever its mark: its invoice year,
    // which an older file's mark was set without, is made just before.
    if (need == Need::Optional && dao::layoutMarkOf(named.c_str()) >= kTreasuryIndexed)
        return {};
    const fs::path file = text::resolvePath(named);
    if (need == Need::Optional && file != named && dao::layoutMarkOf(file) >= kTreasuryIndexed)
        return {};
    // Another year's file only in a year in place: a folder aside (a year
    // being made or deleted) is no year, and nothing of it is written.
    if (need == Need::Optional && !isYearFolder(file.parent_path()))
        return {};
    std::error_code ec;
    if (need == Need::Optional && !fs::is_regular_file(file, ec))
        return {};
    Failures out = detail::completeTables(routine, file, need, {"movimientos"}, need);
    if (!out.empty() || !isYearFolder(file.parent_path()) || !fs::is_regular_file(file, ec))
        return out;
    // The mark only spares the next opening a look: one that cannot be set
    // now (another program writing the file) is set by a later one.
    try {
        dao::Database db = dao::Database::open(file);
        const QString table = QStringLiteral("movimientos");
        if (!detail::hasTable(db, table))
            return out; // a year still being made has no movements yet
        for (const dao::IndexDef &i : tableLayout(table).addition(routine).indexes)
            if (!detail::hasIndex(db, table, i.name) && detail::canIndex(db, table, i))
                return out;
        if (dao::layoutMarkOf(file) < kTreasuryIndexed)
            (void)db.setLayoutMark(kTreasuryIndexed);
    } catch (const dao::Error &) {
    }
    return out;
}

} // namespace

std::vector<TreasuryHeader> treasuryHeaders(const YearContext &ctx)
{
    std::vector<TreasuryHeader> out;
    if (!ctx.TresoreriaActiva)
        return out;
    std::error_code ec;
    for (const text::FolderEntry &entry : text::folderEntries(ctx.companyDir, ec)) {
        // Only a year's folder: a year being made or deleted aside is none.
        if (!entry.isFolder() || !isYearFolder(entry.name))
            continue;
        // As the program names it, through a file kept open between
        // openings: every opening looks at every year's.
        const std::string file = text::joined(ctx.companyDir, entry.name + "/tesorer.mdb");
        out.push_back({entry.name, file, dao::headerKeptAt(file)});
    }
    return out;
}

std::vector<std::string> treasuriesToIndex(const YearContext &ctx, const std::vector<TreasuryHeader> &headers)
{
    std::vector<std::string> out;
    if (!ctx.TresoreriaActiva)
        return out;
    const std::string open = ctx.yearDir.filename().string();
    for (const TreasuryHeader &h : headers)
        // The open year's file is brought up to date by the step itself.
        if (h.folder != open && (!h.header || h.header->layoutMark < kTreasuryIndexed))
            out.push_back(h.file);
    return out;
}

std::vector<std::string> treasuriesToIndex(const YearContext &ctx)
{
    return treasuriesToIndex(ctx, treasuryHeaders(ctx));
}

Failures Actualiza_Indices_Tesoreria(const YearContext &ctx)
{
    return Actualiza_Indices_Tesoreria(ctx, treasuriesToIndex(ctx));
}

Failures Actualiza_Indices_Tesoreria(const YearContext &ctx, const std::vector<std::string> &others)
{
    if (!ctx.TresoreriaActiva)
        return {};
    const QString routine = QStringLiteral("Actualiza_Indices_Tesoreria");
    Failures out;
    if (!detail::databaseExists(tesorer(ctx)) || !detail::databaseExists(cartera(ctx)))
        append(out, Crea_Tesoreria(ctx));
    append(out, indexMovements(routine, tesorer(ctx), Need::Required));
    append(out, detail::completeTables(routine, cartera(ctx), Need::Required, {"cartera"}));
    for (const std::string &file : others)
        (void)indexMovements(routine, file, Need::Optional);
    return out;
}

} // namespace store
