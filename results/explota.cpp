/*
 * Builds the profit-and-loss statement in explota.mdb, with the year's other databases attached to
 * the same connection so that single SQL statements can span them. runStatement sets the order:
 * empty tables, exempt amounts, accounts, income, expenses, results and at last the view. The
 * steps pass their figures on through ExplotaRun: income gathers in IngresMes, and the expense
 * pass turns it into ResultatMes account by account. accountMonths reads the amounts of the whole
 * year, and writeRows picks the months of the range and stores one row per account. Changing the
 * order breaks the figures, since each step reads what earlier ones left.
 */
#include "results/explota.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "store/explota_db.h"
#include "store/year_databases.h"

#include <QStringList>

namespace results {

namespace fs = std::filesystem;

namespace {

// Shared by the deletion and the creation of the view, which must name the same one.
const QString kView = QStringLiteral("InformeExplota");

void remake(dao::Database &db, const dao::TableDef &def)
{
    // The table is dropped, not emptied, so its columns follow the current definition even when
    // the file was made with another one.
    if (db.tableExists(def.name))
        db.deleteTable(def.name);
    db.createTable(def);
}

// The first and last day of the year: the passes read the whole year at once
// and keep the months of the range. Their sums compare the date unary
// (+data), so that the year is read as one scan of the invoices, not walked
// through the date's index and looked up row by row.
std::pair<text::Date, text::Date> yearBounds(int Exercici)
{
    return {text::Date(Exercici, 1, 1), text::Date(Exercici, 12, 31)};
}

struct Account {
    dao::Params identity; // Grup, NomGrup, Compte, NomCompte, Tipus
    // Starts at zero, so months without invoices need no row from the query.
    std::array<Currency, 12> months {};
};

// The accounts of COMPTES that the condition selects, in the order of their
// names, each with its amounts per month from the sums given: a statement
// that returns the account's name (n), its month (m) and the month's amount
// (imp), joined by name as the database compares names.
std::vector<Account> accountMonths(dao::Database &db, const QString &situacio, const QString &sums, int Exercici)
{
    const auto [from, to] = yearBounds(Exercici);
    // The two dates fill the question marks inside sums; the condition must bring none of its own.
    // The left join keeps accounts without invoices, as one row whose m is Null. Sorting by rowid
    // after the name keeps the months of two accounts with the same name from mixing.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral(
            "select c.rowid as k, c.Grup, c.NomGrup, c.Compte, c.NomCompte, c.Tipus, s.m, s.imp from COMPTES c "
            "left join (%1) s on c.NomCompte = s.n where %2 order by c.NomCompte asc, c.rowid asc, s.m asc")
            .arg(sums, situacio),
        dao::RecordsetType::Snapshot, {from, to});
    std::vector<Account> out;
    qint64 lastKey = 0;
    for (; !rs.eof(); rs.moveNext()) {
        // The months of one account follow each other.
        const qint64 key = rs[QStringLiteral("k")].toLong();
        // The test for an empty list makes the first row open an account whatever its key, so the
        // initial 0 of lastKey has no meaning of its own.
        if (out.empty() || key != lastKey)
            out.push_back({{rs[QStringLiteral("Grup")], rs[QStringLiteral("NomGrup")], rs[QStringLiteral("Compte")],
                               rs[QStringLiteral("NomCompte")], rs[QStringLiteral("Tipus")]},
                {}});
        lastKey = key;
        const dao::Value m = rs[QStringLiteral("m")];
        // Null is an account without invoices, which keeps its twelve zeros. A month outside 1..12
        // is passed over, as it would index beyond the array.
        if (!m.isNull() && m.toLong() >= 1 && m.toLong() <= 12)
            out.back().months[std::size_t(m.toLong() - 1)] = rs[QStringLiteral("imp")].toCurrency();
    }
    return out;
}

// Appends one explota row per account with the months of the range, keeping
// the run's per-account state as the passes do.
template <class AddMonth>
void writeRows(dao::Database &db, ExplotaRun &run, const std::vector<Account> &accounts, int first, int last,
    AddMonth addMonth, const std::function<void()> &accountDone)
{
    // These five must stay in the order in which accountMonths fills Account::identity, because
    // the values are bound by position.
    QStringList fields {QStringLiteral("Grup"), QStringLiteral("NomGrup"), QStringLiteral("Compte"),
        QStringLiteral("NomCompte"), QStringLiteral("Tipus")};
    for (int m = 1; m <= 12; ++m)
        fields << dao::sqlName(store::monthField(m));
    fields << QStringLiteral("TOTAL");
    // The question marks are counted from the field list, 5 + 12 + 1 = 18, so names and marks
    // cannot drift apart.
    dao::Statement insert
        = db.prepare(QStringLiteral("insert into explota (%1) values (%2)")
                         .arg(fields.join(QStringLiteral(", ")),
                             QStringList(int(fields.size()), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const Account &a : accounts) {
        dao::Params values = a.identity;
        for (int m = 1; m <= 12; ++m) {
            // A month outside the range is still written, with what ImportMes holds for it. That
            // is zero because the array is cleared after each account, and for the first one
            // because the run starts out empty.
            if (inRange(m, first, last)) {
                run.ImportMes[std::size_t(m - 1)] = a.months[std::size_t(m - 1)];
                addMonth(m, run.ImportMes[std::size_t(m - 1)]);
            }
            values.emplace_back(run.ImportMes[std::size_t(m - 1)]);
        }
        run.TotalCompte = {};
        // Adds up ImportMes and not a.months, so TOTAL covers the months of the range and agrees
        // with the twelve values in the row.
        for (const Currency &c : run.ImportMes)
            run.TotalCompte += c;
        values.emplace_back(run.TotalCompte);
        // Called once the account's months have all been added, and never when there are no
        // accounts; Calcula_Despeses handles that case itself.
        accountDone();
        // Clearing before the insert is harmless, as the amounts were already copied into values,
        // and it keeps them out of the next account's row.
        run.ImportMes = {};
        run.TotalCompte = {};
        insert.bind(values).execute();
    }
}

} // namespace

fs::path explotaFile(const store::YearContext &ctx)
{
    return store::explotaFile(ctx.yearDir);
}

dao::Database openExplota(const store::YearContext &ctx)
{
    // explota.mdb itself decides: a file of another extension is no statement.
    const fs::path file = explotaFile(ctx);
    dao::Database db = fs::exists(file) ? dao::Database::open(file) : dao::Database::create(file);
    const auto attach = [&](store::DbFile f, dao::AttachMode mode) {
        const fs::path path = store::dbFilePath(ctx, f);
        if (!fs::exists(path))
            throw dao::Error::missingFile(path);
        // The alias is the prefix used in the SQL below, as in frasin.FrasIN or comptes.Ingresos.
        db.attach(path, QString::fromLatin1(store::dbFileInfo(f).alias), mode);
    };
    attach(store::DbFile::Comptes, dao::AttachMode::ReadOnly);
    attach(store::DbFile::FrasOUT, dao::AttachMode::ReadOnly);
    // Needs to be writable because Exempta_Tickets and Exempta_Factures update the Exempta column
    // of its invoices.
    attach(store::DbFile::FrasIN, dao::AttachMode::ReadWrite);
    return db;
}

void Crea_Taula_Explota(dao::Database &explota)
{
    remake(explota, store::explotaTable());
}
void Crea_Taula_Comptes(dao::Database &explota)
{
    remake(explota, store::comptesTable());
}
void Crea_Taula_GransGrups(dao::Database &explota)
{
    remake(explota, store::gransGrupsTable());
}
void Crea_Taula_Resultats(dao::Database &explota)
{
    remake(explota, store::resultatsTable());
}

int Num_Mes(const QString &month)
{
    // Compares whole texts, so "03" or " 3" gives 0 and not 3.
    for (int m = 1; m <= 12; ++m)
        if (month == QString::number(m))
            return m;
    return 0;
}

bool inRange(int m, int first, int last)
{
    // For 1 <= first <= last <= 12 the three tests match a plain range check; they differ outside
    // it. With first 0 and last 3, January is left out while February and March are in; a reversed
    // range such as 11..2 takes in no month.
    if (m == 1)
        return first == 1;
    if (m == 12)
        return last == 12 && first <= 12;
    return first <= m && last >= m;
}

void Omple_GransGrups(dao::Database &explota, const std::function<QString(int)> &str)
{
    // No Ordre is given, yet the view shows it as GranOrdre, so the table has to number the rows
    // and income must go in first. VoD is the key on which the view joins.
    dao::Statement insert = explota.prepare(QStringLiteral("insert into GransGrups (NomGrup, VoD) values (?, ?)"));
    insert.bind({str(6140), QStringLiteral("0")}).execute();
    insert.bind({str(6141), QStringLiteral("1")}).execute();
}

KindInfo kindInfo(AccountKind kind)
{
    switch (kind) {
    case AccountKind::Ingresos:
        return {"Ingresos", "A", "0"};
    case AccountKind::Compres:
        return {"Compres", "B", "1"};
    case AccountKind::Serveis:
        return {"Serveis", "C", "1"};
    case AccountKind::Personal:
        return {"Personal", "D", "1"};
    case AccountKind::Tributs:
        return {"Tributs", "E", "1"};
    case AccountKind::Amortitzacions:
        return {"Amortitzacions", "F", "1"};
    }
    // Reached with a value outside the enumeration, which is then treated as income.
    return {"Ingresos", "A", "0"};
}

void Omple_Comptes(dao::Database &explota, AccountKind kind)
{
    // The two question marks stamp situacio and VoD on the copied rows: the later passes tell
    // income from expenses by situacio. The table name is spliced in because SQL parameters cannot
    // stand for a table.
    const KindInfo k = kindInfo(kind);
    // The table name is one of the six fixed names above, never outside text.
    explota.execute(QStringLiteral("insert into COMPTES (Grup, NomGrup, Compte, NomCompte, Tipus, situacio, VoD) "
                                   "select Grup, NomGrup, Compte, NomCompte, Tipus, ?, ? from comptes.%1 "
                                   "order by NomCompte asc")
                        .arg(QString::fromLatin1(k.table)),
        {QString::fromLatin1(k.situacio), QString::fromLatin1(k.VoD)});
}

void Calcula_Ingressos(dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last, int Exercici)
{
    run.MesInici = first.toInt();
    // toInt gives 0 for text that is not a number, and the range test then decides which months
    // that leaves.
    const int lastMonth = last.toInt();
    // One grouped read of the year in place of a query per account and month.
    const QString sums = QStringLiteral(
        "select NomCompte as n, cast(substr(data, 6, 2) as integer) as m, "
        "coalesce(sum(TOTAL), 0) - coalesce(sum(Iva1), 0) - coalesce(sum(Iva2), 0) - coalesce(sum(Iva3), 0) "
        "- coalesce(sum(RE1), 0) - coalesce(sum(RE2), 0) - coalesce(sum(RE3), 0) + coalesce(sum(Retencio), 0) as imp "
        "from frasout.FrasOut where +data between ? and ? group by NomCompte, m");
    // The month is characters 6 and 7 of the date, so "2024-03-15" gives 3. Each sum has its own
    // coalesce, since a single Null would make the whole amount Null. An invoice of TOTAL 126.20
    // with Iva1 21 and RE1 5.20 counts as 100.
    const std::vector<Account> accounts = accountMonths(explota, QStringLiteral("c.situacio = 'A'"), sums, Exercici);
    writeRows(
        explota, run, accounts, run.MesInici, lastMonth,
        [&](int m, Currency amount) { run.IngresMes[std::size_t(m - 1)] += amount; }, [] {});
}

void Calcula_Despeses(dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last, int Exercici)
{
    run.MesInici = first.toInt();
    const int lastMonth = last.toInt();
    // Reads Exempta, so the exempt amounts must be brought up to date before this pass; otherwise
    // the expenses would rest on old values.
    const QString sums = QStringLiteral(
        "select NomCompte as n, cast(substr(data, 6, 2) as integer) as m, "
        "coalesce(sum(Base1), 0) + coalesce(sum(Base2), 0) + coalesce(sum(Base3), 0) + coalesce(sum(Exempta), 0) "
        "+ coalesce(sum(Base4), 0) as imp "
        "from frasin.FrasIN where +data between ? and ? group by NomCompte, m");
    // The test for Null is needed because Null <> 'A' is not true, and such an account would
    // otherwise drop out of both passes.
    const std::vector<Account> accounts
        = accountMonths(explota, QStringLiteral("(c.situacio is null or c.situacio <> 'A')"), sums, Exercici);
    // Runs after each expense account. With January income of 1000 and accounts of 300 and 200,
    // the first call makes the result 700 and clears both amounts, and the second takes off 200 to
    // leave 500.
    const auto settle = [&run] {
        // The month's income enters the result once, with the first account.
        for (std::size_t m = 0; m < 12; ++m) {
            run.ResultatMes[m] += run.IngresMes[m] - run.DespesaMes[m];
            run.IngresMes[m] = {};
            run.DespesaMes[m] = {};
        }
    };
    // Without expense accounts writeRows would never call settle, and the income would not reach
    // the result.
    if (accounts.empty()) {
        settle();
        return;
    }
    writeRows(
        explota, run, accounts, run.MesInici, lastMonth,
        [&](int m, Currency amount) { run.DespesaMes[std::size_t(m - 1)] += amount; }, settle);
}

void Calcula_Explotacio(dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last,
    int Exercici, const std::function<QString(int)> &str)
{
    // Clears the three monthly sums, so that an ExplotaRun used before does not carry its figures
    // into this statement. ImportMes is not cleared here: writeRows leaves it at zero.
    run.IngresMes = {};
    run.DespesaMes = {};
    run.ResultatMes = {};
    run.MesInici = Num_Mes(first);
    run.MesFinal = Num_Mes(last);
    Omple_GransGrups(explota, str);
    // COMPTES has to be complete before the two passes, which take their accounts from it.
    for (AccountKind kind : {AccountKind::Ingresos, AccountKind::Compres, AccountKind::Serveis, AccountKind::Personal,
             AccountKind::Tributs, AccountKind::Amortitzacions})
        Omple_Comptes(explota, kind);
    // Income goes before expenses because settle consumes IngresMes; the other way round the
    // result would hold the expenses alone.
    Calcula_Ingressos(explota, run, QString::number(run.MesInici), QString::number(run.MesFinal), Exercici);
    Calcula_Despeses(explota, run, QString::number(run.MesInici), QString::number(run.MesFinal), Exercici);
    // Has to wait for Calcula_Despeses, which settles ResultatMes with its last account.
    Graba_Resultats(explota, run.ResultatMes);
}

void Exempta_Tickets(dao::Database &explota, bool shop)
{
    // Outside a shop's year nothing is written. In the update below, "is not" also catches rows
    // where Exempta is Null, which <> would pass over.
    if (!shop)
        return;
    // Only the rows whose amount changes are written: a second run writes
    // next to nothing, and FrasIN.mdb is held for less time.
    explota.execute(QStringLiteral("update frasin.FrasIN set Exempta = coalesce(TOTAL, 0) + coalesce(Retencio, 0) "
                                   "where Exempta is not coalesce(TOTAL, 0) + coalesce(Retencio, 0)"));
}

void Exempta_Factures(dao::Database &explota, bool shop)
{
    if (shop)
        return;
    // What the total, with the withholding added back, leaves once bases and VAT are taken off.
    // TOTAL 116, Retencio 15, Base1 100 and Iva1 21 give 116 + 15 - 121 = 10 exempt.
    const QString exempt = QStringLiteral(
        "coalesce(TOTAL, 0) + coalesce(Retencio, 0) - (coalesce(Base1, 0) + coalesce(Base2, 0) + coalesce(Base3, 0) "
        "+ coalesce(Base4, 0) + coalesce(Iva1, 0) + coalesce(Iva2, 0) + coalesce(Iva3, 0) + coalesce(Iva4, 0))");
    explota.execute(QStringLiteral("update frasin.FrasIN set Exempta = %1 where Exempta is not %1").arg(exempt));
}

// Puts three selects together, matched by position: seven leading columns, twelve months and
// TOTAL. The two rows taken from RESULTATS fill the leading columns with constants, so a column
// added to one select must be added to all three. An account row that finds no income account with
// the same Grup, Compte and NomCompte falls under the expenses.
void Crea_Vista_Informe(dao::Database &explota, const std::function<QString(int)> &str)
{
    QStringList months, accountMonths, running;
    for (int m = 1; m <= 12; ++m) {
        const QString field = dao::sqlName(store::monthField(m));
        months << field;
        accountMonths << QStringLiteral("e.") + field;
        // The running sums take the names of the months, in the same order as in the other two
        // selects.
        running << QStringLiteral("%1 as %2").arg(dao::sqlName(store::runningField(m)), field);
    }
    const QString monthList = months.join(QStringLiteral(", "));
    // An account row belongs to the income when COMPTES holds it as income.
    const QString accounts = QStringLiteral(
        "select g.Ordre as GranOrdre, g.NomGrup as NomGran, e.Ordre as Ordre, e.Grup as Grup, e.NomGrup as NomGrup, "
        "e.Compte as Compte, e.NomCompte as NomCompte, %1, e.TOTAL as TOTAL from explota e join GransGrups g on g.VoD "
        "= "
        "(case when exists (select 1 from COMPTES c where c.situacio = 'A' and c.Grup = e.Grup and c.Compte = e.Compte "
        "and c.NomCompte is e.NomCompte) then '0' else '1' end)")
                                 .arg(accountMonths.join(QStringLiteral(", ")));
    // The labels are the quoting routine's literals of the interface language's texts.
    const QString result = QStringLiteral("select 3, %1, 0, 0, '', 0, '', %2, TOTAL from RESULTATS")
                               .arg(dao::sqlLiteral(str(6153)), monthList);
    // TOTAL is here the last running sum, AC12, because adding running sums would count early
    // months again: results of 10 and 20 run as 10 and 30, and the year is 30. The label is
    // written in as a literal, as a view cannot hold parameters.
    const QString cumulative = QStringLiteral("select 4, %1, 0, 0, '', 0, '', %2, AC12 from RESULTATS")
                                   .arg(dao::sqlLiteral(str(6154)), running.join(QStringLiteral(", ")));
    // The view is made anew in each run because its labels are fixed text, which would otherwise
    // stay in the language of an earlier run.
    explota.deleteQueryDef(kView);
    explota.createQueryDef(
        kView, accounts + QStringLiteral(" union all ") + result + QStringLiteral(" union all ") + cumulative);
}

ExplotaRun runStatement(const ExplotaYear &year, int first, int last)
{
    dao::Database db = openExplota(year.year);
    ExplotaRun run;
    // Opened before the first table is dropped and held over the update of FrasIN, so a failure in
    // a later step undoes the new exempt amounts too.
    dao::Transaction t(db);
    Crea_Taula_Explota(db);
    Crea_Taula_Comptes(db);
    Crea_Taula_GransGrups(db);
    Crea_Taula_Resultats(db);
    // Must come before Calcula_Explotacio, whose expense pass adds up Exempta.
    if (year.shop)
        Exempta_Tickets(db, year.shop);
    else
        Exempta_Factures(db, year.shop);
    Calcula_Explotacio(db, run, QString::number(first), QString::number(last), year.Exercici, year.year.str);
    Crea_Vista_Informe(db, year.year.str);
    t.commit();
    // What remains of use in the run is ResultatMes and the range: the sums of income, expenses
    // and the account under way were cleared along the way.
    return run;
}

} // namespace results
