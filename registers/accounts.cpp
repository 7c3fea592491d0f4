/*
 * Lists, loads, saves and deletes accounts, which live in Comptes.mdb with one table for each
 * group. Invoices carry their own copy of the account and group names and point to the account by
 * Compte and Grup together, so a change of name has to reach FrasOUT and FrasIN too. saveAccount
 * therefore does the duplicate check, the account's row and those copies inside one
 * db::saveTogether call, while deleteAccount hands both invoice tables to
 * db::deleteUnlessReferenced as the places to look for references.
 */
#include "registers/accounts.h"

#include "platform/dao/recordset.h"
#include "registers/register_db.h"
#include "store/table_layouts.h"

namespace registers {

namespace {

// The table name must match exactly, letter case included; 0 means the store's list has no such
// group.
int groupNumber(const QString &table)
{
    for (const store::AccountGroup &g : store::accountGroups())
        if (g.table == table)
            return g.Grup;
    return 0;
}

std::filesystem::path comptes(const store::YearContext &ctx)
{
    return db::yearFile(ctx, "Comptes.mdb");
}

} // namespace

const std::vector<AccountGroupOption> &accountGroupOptions()
{
    // Built once, on the first call. Grup is 0 in the literals and filled in by the loop below, so
    // the numbers are kept only in store::accountGroups().
    static const std::vector<AccountGroupOption> options = [] {
        std::vector<AccountGroupOption> o {
            {QStringLiteral("Ingresos"), 0, 501, 0, QStringLiteral("Ingresos")},
            {QStringLiteral("Compres"), 0, 502, 511, {}},
            {QStringLiteral("Serveis"), 0, 503, 512, {}},
            {QStringLiteral("Tributs"), 0, 504, 513, {}},
            {QStringLiteral("Personal"), 0, 505, 0, QStringLiteral("Personal")},
            {QStringLiteral("Amortitzacions"), 0, 506, 514, {}},
            {QStringLiteral("Inversions"), 0, 507, 515, {}},
        };
        for (AccountGroupOption &g : o)
            g.Grup = groupNumber(g.table);
        return o;
    }();
    return options;
}

QString accountGroupName(const store::YearContext &ctx, const AccountGroupOption &group)
{
    // A text number other than 0 wins: Compres takes text 511 through ctx, while Ingresos and
    // Personal have 0 and use their fixed name.
    return group.nameText ? ctx.str(group.nameText) : group.fixedName;
}

std::optional<Account> loadAccount(const store::YearContext &ctx, const QString &table, qint32 Compte)
{
    dao::Database file = dao::Database::open(comptes(ctx));
    // A table name cannot be a bound parameter, so it goes into the text through dao::sqlName,
    // while the account number is bound.
    dao::Recordset rs
        = file.openRecordset(QStringLiteral("SELECT Compte, Grup, NomGrup, NomCompte, Tipus FROM %1 WHERE Compte = ?")
                                 .arg(dao::sqlName(table)),
            dao::RecordsetType::Snapshot, {Compte});
    if (rs.eof())
        return std::nullopt;
    return Account {static_cast<qint32>(rs[QStringLiteral("Compte")].toLong()),
        static_cast<qint32>(rs[QStringLiteral("Grup")].toLong()), rs[QStringLiteral("NomGrup")].toString(),
        rs[QStringLiteral("NomCompte")].toString(), rs[QStringLiteral("Tipus")].toString()};
}

QStringList accountClassifications(const store::YearContext &ctx, const QString &table)
{
    QStringList out;
    dao::Database file = dao::Database::open(comptes(ctx));
    // Grouping without any aggregate returns each classification once, however many accounts share
    // it.
    for (dao::Recordset rs
         = file.openRecordset(QStringLiteral("SELECT Tipus FROM %1 GROUP BY Tipus").arg(dao::sqlName(table)));
         !rs.eof(); rs.moveNext())
        out << rs.field(0).toString();
    return out;
}

namespace {

// The same question on the step's own connection, so the check and the
// write see the same rows.
bool descriptionTaken(store::YearDatabases &dbs, bool treasury, const QString &description, const QString &exceptTable,
    qint32 exceptCompte)
{
    // An empty description counts as taken, so a caller of accountDescriptionTaken sees it refused
    // without a lookup.
    if (description.isEmpty())
        return true;
    QStringList tables;
    // A description must be unique over all the groups, not just within its own table.
    for (const AccountGroupOption &g : accountGroupOptions())
        tables << g.table;
    // Otras is searched only with treasury on, and its presence is tested first because a query on
    // a missing table would fail.
    if (treasury && dbs.tableExists(db::DbFile::Comptes, QStringLiteral("Otras")))
        tables << QStringLiteral("Otras");
    for (const QString &table : tables) {
        for (dao::Recordset rs = dbs.db().openRecordset(
                 QStringLiteral("SELECT Compte FROM %1 WHERE NomCompte = ?").arg(dbs.table(db::DbFile::Comptes, table)),
                 dao::RecordsetType::Snapshot, {description});
             !rs.eof(); rs.moveNext()) {
            // An account does not clash with itself. Numbers are compared only inside exceptTable:
            // when account 5 of Compres is saved, a match on account 5 of Serveis still counts. A
            // new account comes with an empty exceptTable, so any match counts.
            if (table.compare(exceptTable, Qt::CaseInsensitive) != 0 || rs.field(0).toLong() != exceptCompte)
                return true;
        }
    }
    return false;
}

} // namespace

bool accountDescriptionTaken(
    const store::YearContext &ctx, const QString &description, const QString &exceptTable, qint32 exceptCompte)
{
    // This connection is separate from the one a save uses, so the answer holds only for the
    // moment; saveAccount asks again on its own.
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {db::DbFile::Comptes});
    return descriptionTaken(dbs, ctx.TresoreriaActiva, description, exceptTable, exceptCompte);
}

SaveResult saveAccount(
    const store::YearContext &ctx, const AccountGroupOption &group, const Account &account, bool isNew)
{
    using db::DbFile;
    // The two empty-field checks come before any file is opened.
    if (account.NomCompte.isEmpty())
        return db::refusedSave(509);
    if (account.Tipus.isEmpty())
        return db::refusedSave(510);
    // The invoices of a year may lack a file (a year whose received
    // invoices were never made): it holds no copy to rewrite.
    db::Files files {{DbFile::Comptes}};
    // Only a change has copies to rewrite, so a new account does not ask for the invoice files at
    // all.
    if (!isNew)
        files.optional = {DbFile::FrasOUT, DbFile::FrasIN};
    return db::saveTogether(ctx, files, [&](store::YearDatabases &dbs, SaveResult &r) {
        // A description the entry windows could confuse with another account's
        // is refused for a change as for a new account.
        if (descriptionTaken(
                dbs, ctx.TresoreriaActiva, account.NomCompte, isNew ? QString() : group.table, account.Compte)) {
            r = db::refusedSave(6843);
            return;
        }
        const QString table = dbs.table(DbFile::Comptes, group.table);
        const QString groupName = accountGroupName(ctx, group);
        // A new account starts with Debe, Haber and Saldo at 0. The update names none of them, so
        // renaming an account keeps its balances. Each parameter list must follow the order of the
        // question marks in its own statement.
        db::writeRecord(dbs.db(), r, isNew,
            QStringLiteral("INSERT INTO %1 (Grup, NomGrup, NomCompte, Debe, Haber, Saldo, Tipus) "
                           "VALUES (?, ?, ?, 0, 0, 0, ?)")
                .arg(table),
            QStringLiteral("UPDATE %1 SET NomCompte = ?, Tipus = ? WHERE Compte = ?").arg(table),
            isNew ? dao::Params {group.Grup, groupName, account.NomCompte, account.Tipus}
                  : dao::Params {account.NomCompte, account.Tipus},
            account.Compte);
        // No invoice can name an account just created, and after a failed write the copies must
        // keep the old name.
        if (isNew || !r.saved())
            return;
        // Compte tells accounts apart only within one group's table, so the invoices are matched
        // on Grup as well; otherwise the same number in another group would be renamed too.
        const dao::Params names {account.NomCompte, groupName, account.Compte, group.Grup};
        for (const auto &[file, invoices] : {std::pair {DbFile::FrasOUT, u"FrasOut"}, {DbFile::FrasIN, u"FrasIN"}}) {
            int rows = 0;
            if (dbs.has(file))
                rows = db::execute(dbs.db(),
                    QStringLiteral("UPDATE %1 SET NomCompte = ?, NomGrup = ? WHERE Compte = ? AND Grup = ?")
                        .arg(dbs.table(file, invoices)),
                    names);
            // A file the year lacks still adds a 0, so a saved change adds two counts, FrasOUT's
            // first and FrasIN's second.
            r.copies.push_back(rows);
        }
    });
}

DeleteResult deleteAccount(const store::YearContext &ctx, const AccountGroupOption &group, qint32 Compte)
{
    using db::DbFile;
    // Grup is written into the text, which leaves a single question mark for the account number.
    const QString byGroup = QStringLiteral("Compte = ? AND Grup = %1").arg(group.Grup);
    return db::deleteUnlessReferenced(ctx, {{DbFile::Comptes}, {DbFile::FrasOUT, DbFile::FrasIN}},
        {
            {DbFile::FrasOUT, QStringLiteral("FrasOut"), byGroup, 517},
            {DbFile::FrasIN, QStringLiteral("FrasIN"), byGroup, 517},
        },
        Compte, [&](store::YearDatabases &dbs) {
            // Compte alone is enough here, since the table already belongs to the one group.
            return db::execute(dbs.db(),
                QStringLiteral("DELETE FROM %1 WHERE Compte = ?").arg(dbs.table(DbFile::Comptes, group.table)),
                {Compte});
        });
}

} // namespace registers
