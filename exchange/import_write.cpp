// The import's write phase: a checked plan written into the year's files
// (and, for an import of everything, the company's) in one transaction.
#include "exchange/every_year.h"
#include "exchange/import.h"
#include "exchange/import_reader.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/company_hold.h"
#include "shell/companies/named_party.h"
#include "shell/companies/other_years.h"
#include "shell/settings/settings_files.h"
#include "store/closes_moved.h"
#include "store/file_marks.h"
#include "store/invoice_rows.h"
#include "store/movement_holders.h"
#include "store/year_databases.h"
#include "years/carry.h"
#include "years/fiscal_year.h"
#include "years/record.h"
#include "years/year_parties.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace exchange {

namespace fs = std::filesystem;
using store::DbFile;
using strings::str;

namespace {

// A partial import of parties refused while the year before is away: %1 the
// year, %2 where its folder was looked for.
constexpr int YearBeforeAway = 1680;

bool hasFile(const store::YearContext &ctx, DbFile file)
{
    std::error_code ec;
    return fs::is_regular_file(store::dbFilePath(ctx, file), ec);
}

// The copies of the files a run empties, taken while the run is already the
// writer of every file, so they hold exactly what it replaces: all of them as
// they stood at one moment, written aside and put in place as one set (the
// previous copies or these, never some of each, even when the program is
// killed). A copy that fails stops the run before any change.
void backUp(const store::YearContext &ctx, const std::vector<DbFile> &files)
{
    if (files.empty())
        return;
    std::vector<dao::FileCopy> copies;
    for (DbFile file : files) {
        const fs::path database = store::dbFilePath(ctx, file);
        copies.push_back({database, backupPath(database)});
    }
    dao::FolderLock lock(ctx.companyDir);
    // A copy of cartera.mdb put back by hand is not to name fewer years than
    // hold movements: it goes without the company's record, as the opening's
    // backup does.
    dao::copyTogether(copies, dao::copiesAside(ctx.companyDir), [&](std::size_t i, const fs::path &copy) {
        if (files[i] == DbFile::cartera)
            store::leaveOutHolders(copy);
    });
}

// The files a run writes: those it opens, those opened only where the year or
// company has them (treasury, portfolio, billing), and those it empties, in
// the order they are backed up.
struct PlanFiles {
    std::vector<DbFile> files;
    std::vector<DbFile> optional;
    std::vector<DbFile> emptied;
};

PlanFiles filesOf(const store::YearContext &ctx, const ImportPlan &plan)
{
    const ImportChoice &choice = plan.choice;
    PlanFiles out;
    if (choice.everything) {
        out.files = {DbFile::gest, DbFile::Comptes, DbFile::FrasOUT, DbFile::FrasIN, DbFile::Supl};
        for (DbFile f : {DbFile::tesorer, DbFile::cartera, DbFile::fact})
            if (hasFile(ctx, f))
                out.optional.push_back(f);
        out.emptied = out.files;
        out.emptied.insert(out.emptied.end(), out.optional.begin(), out.optional.end());
        if (customersOnly(choice))
            out.emptied = {DbFile::gest};
    } else {
        if (choice.customers || choice.suppliers) {
            out.files.push_back(DbFile::gest);
            // Their balances are what the year opens them at, which later
            // years follow: the company's record notes it in the same commit.
            if (hasFile(ctx, DbFile::cartera))
                out.optional.push_back(DbFile::cartera);
        }
        if (choice.accounts)
            out.files.push_back(DbFile::Comptes);
        // The user's answer on the file's currency is noted with the company's portfolio.
        if (!plan.inPesetas.empty() && hasFile(ctx, DbFile::cartera)
            && std::find(out.optional.begin(), out.optional.end(), DbFile::cartera) == out.optional.end())
            out.optional.push_back(DbFile::cartera);
        if (plan.emptiesAccounts)
            out.emptied.push_back(DbFile::Comptes);
    }
    return out;
}

// The writing of a plan into the open files, inside the run's transaction.
class PlanWriter {
public:
    // rows: an import of everything's own year rows of the company's files, or none.
    PlanWriter(const store::YearContext &ctx, store::YearDatabases &dbs, const ImportPlan &plan, detail::YearRows *rows)
        : m_ctx(ctx)
        , m_dbs(dbs)
        , m_db(dbs.db())
        , m_checked(*plan.checked)
        , m_rows(rows)
        , m_partial(!plan.choice.everything)
    {
        if (!m_partial)
            return;
        const std::pair<bool, Kind> ticked[] = {{plan.choice.customers, Kind::Customers},
            {plan.choice.suppliers, Kind::Suppliers}, {plan.choice.accounts, Kind::Accounts}};
        for (const auto &[chosen, kind] : ticked)
            if (chosen)
                m_outcome.added[kind] = 0;
        m_outcome.accountsReplaced = plan.emptiesAccounts;
        if (const std::optional<bool> whole = fileCurrency(plan); whole && *whole != ctx.wholeUnits) {
            m_converts = true;
            m_outcome.convertedFrom = m_checked.fileYear;
            m_outcome.convertedFromWholeUnits = *whole;
        }
    }

    // What a partial import added, once every row is in.
    const ImportOutcome &partialOutcome() const { return m_outcome; }

    // The year before the open one, its register on db (read with the run's
    // files): the parties it has come without the file's balance.
    void setYearBefore(const QString &year, dao::Database &db)
    {
        m_outcome.yearBefore = year;
        m_yearBefore = &db;
    }

    // The tables the plan starts afresh.
    void emptyTables(const ImportPlan &plan)
    {
        if (plan.choice.everything) {
            keepRegisterAsItWas(shell::PartyKind::Client);
            empty(DbFile::gest, "Clients");
            if (!customersOnly(plan.choice)) {
                keepRegisterAsItWas(shell::PartyKind::Supplier);
                emptyTheRestOfTheYear();
            }
        }
        // Only the tables the year has: an older account database lacks Otras.
        if (plan.emptiesAccounts)
            for (const char *name : accountTables())
                if (m_dbs.tableExists(DbFile::Comptes, QString::fromLatin1(name)))
                    empty(DbFile::Comptes, name);
    }

    // One prepared statement a kind and table: a kind's rows carry the same
    // fields. A row of the company's files of another year the company has
    // is left out: returns its year; a null text once inserted.
    QString insert(ImportRow &row)
    {
        if (m_partial)
            takeAsAdded(row);
        const bool terms = m_rows && row.layout->kind == Kind::ClientTerms;
        if (m_rows) {
            QString year;
            if (m_rows->coming(row, year) == detail::YearRows::Coming::LeftOut)
                return year;
            if (terms)
                inFile(DbFile::fact, [&] { m_rows->termsComing(valueOf(row, "Client")); });
        }
        bool guarded = false;
        if (m_rows)
            inFile(row.layout->file, [&] { guarded = m_rows->keyMayBeTaken(row); });
        auto it = m_statements.find({row.layout, row.table, guarded});
        if (it == m_statements.end())
            inFile(row.layout->file, [&] {
                it = m_statements.emplace(std::make_tuple(row.layout, row.table, guarded), prepareInsert(row, guarded))
                         .first;
            });
        if (it->second.second != row.values.size())
            throw std::logic_error("rows of one kind with different fields");
        noteParty(row);
        inFile(row.layout->file, [&] {
            dao::Statement &st = it->second.first;
            int index = 0;
            for (const auto &[name, value] : row.values)
                st.bind(++index, value);
            if (guarded)
                st.bind(++index, highestKey(row.table));
            else if (st.parameterCount() > index)
                st.bind(++index, m_rows->year()); // a movement's invoice found in the year
            st.execute();
            if (terms)
                m_rows->termsCame();
        });
        if (m_partial)
            ++m_outcome.added[row.layout->kind];
        return QString();
    }

    // Every party the invoices, disbursements and the year's documents it
    // wrote name is in the register as this transaction leaves it (the
    // file's own, or one that stays), or nothing is imported: throws
    // ImportRefused naming each party missing by the first line that names
    // it. A party number 0 names nobody.
    void confirmParties()
    {
        std::vector<const NamedParty *> missing;
        for (const auto &[key, first] : m_parties) {
            bool has = false;
            inFile(DbFile::gest, [&] { has = shell::registerHas(m_dbs, key.first, key.second); });
            if (!has)
                missing.push_back(&first);
        }
        if (missing.empty())
            return;
        std::sort(
            missing.begin(), missing.end(), [](const NamedParty *a, const NamedParty *b) { return a->line < b->line; });
        QStringList lines {str(PartiesMissing)};
        for (std::size_t i = 0; i < missing.size() && i < kPartiesTold; ++i) {
            const NamedParty &n = *missing[i];
            if (!n.named)
                lines << str(PartyMissingByNumber).arg(n.line).arg(n.number);
            else
                lines << str(n.kind == shell::PartyKind::Client ? ClientMissing : SupplierMissing)
                             .arg(QString::number(n.line), n.name, QString::number(n.number));
        }
        if (missing.size() > kPartiesTold)
            lines << str(PartiesMore).arg(missing.size() - kPartiesTold);
        throw ImportRefused(lines.join(QLatin1Char('\n')));
    }

private:
    // A refusal for parties the register lacks: the heading, a line a party
    // (%1 the file's line, %2 the party's name, %3 its number; a document's
    // client by number alone, %2), how many more.
    static constexpr int PartiesMissing = 1447;
    static constexpr int ClientMissing = 1448;
    static constexpr int SupplierMissing = 1449;
    static constexpr int PartyMissingByNumber = 1450;
    static constexpr int PartiesMore = 1442;
    static constexpr std::size_t kPartiesTold = 20;
    // A partial import refused where nothing tells its file's currency, %1 the file's year.
    static constexpr int FileCurrencyNotTold = 1721;

    // A row the run wrote that names a party of the open year's register.
    struct NamedParty {
        int line = 0;
        shell::PartyKind kind = shell::PartyKind::Client;
        qint32 number = 0;
        QString name;
        bool named = true; // a document carries its client's number alone
    };

    // A record a partial import adds: its amounts in the open year's
    // currency, converted where the file's year kept the other. A customer
    // or supplier the year already has (the same party as the ledger takes
    // one of another year) comes without the balance the file gave it: the
    // year's own record counts what the party owes, and every later year's
    // opening takes that once. So does one the year before has: what it
    // opens at is what the year before closes it at, which the carry brings.
    void takeAsAdded(ImportRow &row)
    {
        if (m_converts)
            for (auto &[name, value] : row.values)
                if (isAmount(*row.layout, name) && !value.isNull())
                    value = dao::Value(shell::fromOtherCurrency(value.toCurrency(), m_ctx.wholeUnits));
        const Kind kind = row.layout->kind;
        if (kind != Kind::Customers && kind != Kind::Suppliers)
            return;
        auto balance = std::find_if(
            row.values.begin(), row.values.end(), [](const auto &v) { return v.first == QLatin1String("saldo"); });
        if (balance == row.values.end() || balance->second.toCurrency() == text::Currency())
            return;
        const shell::PartyKind party = kind == Kind::Customers ? shell::PartyKind::Client : shell::PartyKind::Supplier;
        const QString nom = valueOf(row, "nom").toString();
        const shell::RowOwner owner = registerBefore(party).ownerOfEntry(
            shell::YearParties::entryOf(nom, valueOf(row, kind == Kind::Customers ? "NIF" : "nif").toString()), 0);
        if (owner.party || owner.why == shell::NobodyWhy::Namesakes) {
            balance->second = dao::Value(text::Currency());
            m_outcome.balancesLeft[kind] << nom;
            return;
        }
        if (!m_yearBefore)
            return;
        const shell::RowOwner before = yearBeforeRegister(party).ownerOfEntry(
            shell::YearParties::entryOf(nom, valueOf(row, kind == Kind::Customers ? "NIF" : "nif").toString()), 0);
        if (!before.party && before.why != shell::NobodyWhy::Namesakes)
            return;
        balance->second = dao::Value(text::Currency());
        m_outcome.balancesCarried[kind] << nom;
    }

    // The year before's register of the kind, read from its connection in
    // the run's transaction (that year's parties as the carry finds them in
    // this one).
    shell::YearParties &yearBeforeRegister(shell::PartyKind kind)
    {
        auto it = m_yearBeforeRegisters.find(kind);
        if (it == m_yearBeforeRegisters.end()) {
            const QString year = m_outcome.yearBefore;
            it = m_yearBeforeRegisters
                     .try_emplace(kind, m_ctx.companyDir, year, shell::lookedAtFor(m_ctx.companyDir, year), kind)
                     .first;
            try {
                it->second.setRegister(
                    year, shell::YearParties::readRegister(*m_yearBefore, QString(shell::registerTable(kind)), kind));
            } catch (const dao::Error &e) {
                throw dao::Error(m_yearBefore->file(), e.statement(), e.message(), e.code());
            }
        }
        return it->second;
    }

    // Whether the year a partial import's file was written from kept whole
    // pesetas, read in the run's transaction: as the file or the company
    // tells it now, else as the user answered, noted with the company's
    // portfolio; a currency noted since the question stands over the answer.
    std::optional<bool> fileCurrency(const ImportPlan &plan)
    {
        if (!detail::fileCurrencyMatters(m_checked))
            return std::nullopt;
        const QString &year = m_checked.fileYear;
        const auto answer = plan.inPesetas.find(year);
        shell::YearCurrencies currencies(m_ctx);
        if (const std::optional<bool> told = detail::fileCurrencyTold(m_checked, currencies)) {
            if (answer != plan.inPesetas.end() && answer->second != *told)
                noteAnswered(year, {false, told, 0});
            return told;
        }
        if (answer == plan.inPesetas.end())
            throw ImportRefused(str(FileCurrencyNotTold).arg(year));
        if (!m_dbs.has(DbFile::cartera))
            return answer->second;
        shell::CurrencyAnswered answered;
        inFile(DbFile::cartera,
            [&] { answered = shell::noteCarriedAnswer(m_dbs, m_ctx.companyDir, year, answer->second); });
        noteAnswered(year, answered);
        return answered.wholeUnits;
    }

    void noteAnswered(const QString &year, const shell::CurrencyAnswered &answered)
    {
        m_outcome.answeredYear = year;
        m_outcome.answered = answered;
    }

    static bool isAmount(const Layout &layout, const QString &field)
    {
        return std::any_of(layout.columns.begin(), layout.columns.end(),
            [&](const Column &c) { return c.form == Form::Amount && field == QLatin1String(c.field); });
    }

    // The year's register of the kind as it stood before the import's first
    // record of it, read in the run's transaction.
    shell::YearParties &registerBefore(shell::PartyKind kind)
    {
        auto it = m_registers.find(kind);
        if (it == m_registers.end()) {
            it = m_registers.try_emplace(kind, m_ctx, kind).first;
            inFile(DbFile::gest, [&] {
                it->second.setRegister(m_ctx.year(),
                    shell::YearParties::readRegister(
                        m_db, m_dbs.table(DbFile::gest, QString(shell::registerTable(kind))), kind));
            });
        }
        return it->second;
    }

    void noteParty(const ImportRow &row)
    {
        const auto add = [&](shell::PartyKind kind, const char *number, const char *name) {
            NamedParty n {row.line, kind, static_cast<qint32>(valueOf(row, number).toLong()),
                name ? valueOf(row, name).toString() : QString(), name != nullptr};
            if (n.number != 0)
                m_parties.emplace(std::make_pair(kind, n.number), std::move(n));
        };
        switch (row.layout->kind) {
        case Kind::IssuedInvoices:
            add(shell::PartyKind::Client, "Client", "NomClient");
            break;
        case Kind::ReceivedInvoices:
            add(shell::PartyKind::Supplier, "Proveidor", "NomProveidor");
            break;
        case Kind::Disbursements:
            // A provision of funds names a client, a disbursement a supplier.
            add(valueOf(row, "Tipus").toString() == QLatin1String("P") ? shell::PartyKind::Client
                                                                       : shell::PartyKind::Supplier,
                "Proveidor", "NomProveidor");
            break;
        case Kind::Documents:
            // Another year's documents name that year's parties, whose register is not this one.
            if (valueOf(row, "Ejercicio").toString() == m_ctx.year())
                add(shell::PartyKind::Client, "Client", nullptr);
            break;
        default:
            break;
        }
    }

    // The connection is opened on its first file: a refused statement is
    // told with the file it wrote to.
    template <class Step> void inFile(DbFile file, const Step &step)
    {
        try {
            step();
        } catch (const dao::Error &e) {
            throw dao::Error(store::dbFilePath(m_ctx, file), e.statement(), e.message(), e.code());
        }
    }

    static dao::Value valueOf(const ImportRow &row, const char *field)
    {
        for (const auto &[name, value] : row.values)
            if (name == QLatin1String(field))
                return value;
        return dao::Value();
    }

    void empty(DbFile file, const char *table)
    {
        inFile(file,
            [&] { m_db.execute(QStringLiteral("DELETE FROM %1").arg(m_dbs.table(file, QString::fromLatin1(table)))); });
    }

public:
    // The register the file brings opens each party as carried. What the
    // year knew of its parties (what the year before was carried into each,
    // and which of them each party of the year before is,
    // years/record.h) stays with each party the file brings back as
    // she was: her number, with her NIF or name as the rule reads them. A
    // number the file gives to someone else, or to nobody, can no longer be
    // vouched for: what the year before was carried into it goes with
    // whichever party of the year it is now (years/carry.h),
    // and the rule finds her again. Returns those numbers, by side, for the
    // year after's record of this year's parties.
    std::map<shell::PartyKind, std::set<qint64>> keepWhatIsKnown()
    {
        std::map<shell::PartyKind, std::set<qint64>> changed;
        for (const auto &[kind, before] : m_registersBefore) {
            shell::YearParties::SharedRegister now;
            inFile(DbFile::gest, [&] {
                now = shell::YearParties::readRegister(
                    m_db, m_dbs.table(DbFile::gest, QString(shell::registerTable(kind))), kind);
            });
            std::set<qint64> &numbers = changed[kind];
            const auto same = [](const shell::YearParties::Entry &a, const shell::YearParties::Entry &b) {
                if (!a.keptNif.isEmpty() && !b.keptNif.isEmpty())
                    return a.keptNif == b.keptNif;
                return !a.name.isEmpty() && a.name == b.name;
            };
            for (const auto &[number, entry] : *before) {
                const auto it = now->find(number);
                if (it == now->end() || !same(entry, it->second))
                    numbers.insert(number);
            }
            for (const auto &[number, entry] : *now)
                if (!before->count(number))
                    numbers.insert(number);
            const store::InvoiceSide side
                = kind == shell::PartyKind::Client ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
            if (numbers.empty() || !m_dbs.has(DbFile::cartera))
                continue;
            inFile(DbFile::cartera, [&] {
                const QString record = m_dbs.schema(DbFile::cartera);
                shell::forgetPartiesKnown(m_db, record, side, m_ctx.year(), {}, numbers);
                if (!shell::recordKept(m_db, record))
                    return;
                dao::Statement rebase = m_db.prepare(QStringLiteral("UPDATE %1 SET Destino = ? WHERE Ejercicio = ? AND "
                                                                    "In_Out = ? AND Origen <> 0 AND Destino = ?")
                                                         .arg(m_dbs.table(DbFile::cartera, shell::kCarriedRowsTable)));
                const QString inOut = kind == shell::PartyKind::Client ? QStringLiteral("Out") : QStringLiteral("In");
                for (const qint64 number : numbers)
                    rebase.bind({shell::kFindAgain, m_ctx.year(), inOut, number}).execute();
                shell::sealCarried(m_db, record, side, m_ctx.year());
            });
        }
        return changed;
    }

private:
    // The year's register of kind as it was before the run empties it.
    void keepRegisterAsItWas(shell::PartyKind kind)
    {
        inFile(DbFile::gest, [&] {
            m_registersBefore[kind] = shell::YearParties::readRegister(
                m_db, m_dbs.table(DbFile::gest, QString(shell::registerTable(kind))), kind);
        });
    }

    void emptyTheRestOfTheYear()
    {
        empty(DbFile::gest, "Proveidors");
        empty(DbFile::FrasOUT, "FrasOut");
        empty(DbFile::FrasIN, "FrasIN");
        empty(DbFile::Supl, "Suplidos");
        // What the run needs of the year's treasury and portfolio before they go.
        inFile(m_dbs.has(DbFile::cartera) ? DbFile::cartera : DbFile::tesorer, [&] { m_rows->keep(); });
        if (m_dbs.has(DbFile::tesorer))
            for (const char *t : {"entidades", "movimientos", "otros_movimientos"})
                empty(DbFile::tesorer, t);
        inFile(m_dbs.has(DbFile::cartera) ? DbFile::cartera : DbFile::fact, [&] { m_rows->empty(); });
    }

    dao::Value highestKey(const QString &table) const
    {
        const auto it = m_checked.highestKeys.find(table);
        return it == m_checked.highestKeys.end() ? dao::Value(0LL) : dao::Value(static_cast<long long>(it->second));
    }

    // The insert of a row's kind, with the number of fields it takes; the
    // company's files shape theirs (detail::YearRows::shapeInsert()).
    std::pair<dao::Statement, std::size_t> prepareInsert(const ImportRow &row, bool guarded)
    {
        const QString table = m_dbs.table(row.layout->file, row.table);
        QStringList names, values;
        for (const auto &[name, value] : row.values) {
            names << name;
            values << QStringLiteral("?%1").arg(names.size());
        }
        if (m_rows)
            m_rows->shapeInsert(row, table, guarded, names, values);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        return {m_db.prepare(sql), row.values.size()};
    }

    const store::YearContext &m_ctx;
    store::YearDatabases &m_dbs;
    dao::Database &m_db;
    const CheckedFile &m_checked;
    detail::YearRows *m_rows;
    std::map<std::tuple<const Layout *, QString, bool>, std::pair<dao::Statement, std::size_t>> m_statements;
    // Each party named, by the first row that names it: one entry a party, whatever the rows.
    std::map<std::pair<shell::PartyKind, qint32>, NamedParty> m_parties;
    bool m_partial;
    bool m_converts = false; // a partial import's amounts are converted into the open year's currency
    ImportOutcome m_outcome;
    std::map<shell::PartyKind, shell::YearParties> m_registers;
    dao::Database *m_yearBefore = nullptr; // its register, read with the run's files
    std::map<shell::PartyKind, shell::YearParties> m_yearBeforeRegisters;
    std::map<shell::PartyKind, shell::YearParties::SharedRegister> m_registersBefore;
};

// What the year after noted of the year's parties (years/record.h)
// goes for those an import of everything brought otherwise (changed, by
// side): their numbers can no longer be vouched for, and the rule finds
// them again; every other stays. Done once nothing can refuse the run, just
// before it commits: a run that fails after it leaves that year telling what
// it cannot place, never taking one party for another.
void forgetKnownInYearAfter(store::YearDatabases &dbs, const store::YearContext &ctx,
    const std::map<shell::PartyKind, std::set<qint64>> &changed)
{
    if (!dbs.has(DbFile::cartera))
        return;
    const QString record = dbs.schema(DbFile::cartera);
    for (const auto &[kind, numbers] : changed) {
        const store::InvoiceSide side
            = kind == shell::PartyKind::Client ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
        for (const auto &[later, before] : shell::followedYears(dbs.db(), record, side))
            if (before == ctx.year())
                shell::forgetPartiesKnown(dbs.db(), record, side, later, numbers, {});
    }
}

// An import of everything decides on every year's treasury: none may be
// away. Judged under the company's lock, which every creation and deletion
// of a year holds.
void refuseWhileAYearIsAway(const store::YearContext &ctx)
{
    shell::YearsAway away(ctx.companyDir);
    for (const shell::YearEntry &e : shell::listedEntries(ctx.companyDir))
        if (away(e.year))
            throw YearAway(shell::yearOfEntry(e.year), shell::lookedAtFor(ctx.companyDir, shell::yearOfEntry(e.year)));
}

// Every year of the company held alone, the company's lock first, as every
// step on the company takes them: refused while another program has one open,
// or while one is away.
std::unique_ptr<shell::CompanyHold> holdEveryYear(const store::YearContext &ctx)
{
    std::unique_ptr<shell::CompanyHold> hold
        = shell::CompanyHold::takeOrThrow(ctx.companyDir, shell::CompanyHold::OwnYear::Alone);
    refuseWhileAYearIsAway(ctx);
    return hold;
}

// Whether the import decides on every year's treasury and portfolio.
bool decidesEveryYear(const ImportChoice &choice)
{
    return choice.everything && !customersOnly(choice);
}

} // namespace

void refuseBesideOtherPrograms(const store::YearContext &ctx, const ImportChoice &choice)
{
    if (decidesEveryYear(choice))
        holdEveryYear(ctx);
}

YearAway::YearAway(const QString &year, const fs::path &lookedAt)
    : std::runtime_error(str(9978).arg(year, text::pathText(lookedAt)).toStdString())
    , m_year(year)
{
}

ImportRefused::ImportRefused(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

ImportOutcome writePlan(const store::YearContext &ctx, const ImportPlan &plan, const ImportProgress &progress)
{
    if (!plan.clean())
        throw std::logic_error("a file with faults is never written");
    if (!plan.checked)
        throw std::logic_error("a plan is written from the file it checked");
    const PlanFiles f = filesOf(ctx, plan);
    if (f.files.empty())
        return {};
    // The company's lock before any file, as every step on the company takes
    // them; an import that decides on every year's treasury and portfolio
    // holds every year alone.
    const bool everyYear = decidesEveryYear(plan.choice);
    const bool parties = !plan.choice.everything && (plan.choice.customers || plan.choice.suppliers);
    const QString year = ctx.year();
    const QString before = store::yearFrom(year, -1);
    // Whether the year before has each party the file brings decides its
    // balance: that year's openings are first brought to what the years
    // before it close, so that it has every party an earlier one carries
    // into it. The run's own year needs no carry first: a party it lacks
    // that the year before has comes without a balance either way.
    const QStringList carried
        = parties && ctx.TresoreriaActiva ? shell::carryClosesUpTo(ctx.companyDir, before) : QStringList();
    std::unique_ptr<shell::CompanyHold> hold;
    std::optional<dao::FolderLock> company;
    if (everyYear)
        hold = holdEveryYear(ctx);
    else
        company.emplace(ctx.companyDir);
    // The year before's register, read with the run's own files.
    std::optional<dao::Database> yearBefore;
    if (parties) {
        shell::YearsInPlace look(ctx.companyDir);
        if (look.isListed(before)) {
            const fs::path dir = shell::lookedAtFor(ctx.companyDir, before);
            if (!look(before))
                throw ImportRefused(str(YearBeforeAway).arg(before, text::pathText(dir)));
            yearBefore = dao::Database::open(text::resolvePath(dir / "gest.mdb"), dao::OpenMode::ReadOnly);
        }
    }
    // The other years' treasuries and invoices, read with the run's own files;
    // begun again, nothing written, where a year was made or listed since
    // this program last read them.
    return shell::withOtherYearsIf(
        everyYear && hasFile(ctx, DbFile::tesorer), ctx, year, [&](shell::OtherYears *otherYears) {
            store::YearDatabases dbs = store::YearDatabases::open(ctx, f.files, f.optional);
            shell::OtherYears *others = dbs.has(DbFile::tesorer) ? otherYears : nullptr;
            std::optional<detail::OtherYearInvoices> invoices;
            std::optional<detail::YearRows> rows;
            std::vector<dao::Database *> alsoRead;
            if (yearBefore)
                alsoRead.push_back(&*yearBefore);
            if (everyYear) {
                rows.emplace(ctx, dbs, plan.checked->facts, plan.inPesetas);
                if (others) {
                    // Attached before the transaction begins, as SQLite attaches.
                    rows->attachChangedYears();
                    invoices.emplace(ctx.companyDir, year, dbs.db(), rows->attached());
                    alsoRead = invoices->connections();
                    for (dao::Database *db : others->connections())
                        alsoRead.push_back(db);
                }
            }
            dao::Transaction transaction(dbs.db(), alsoRead);
            // Nothing is written, not even the copies, when the file would leave one
            // year contradicting another.
            if (rows)
                rows->refuseContradictions(others, invoices ? &*invoices : nullptr);
            // A partial import decides its file's currency first: a refusal writes nothing.
            PlanWriter writer(ctx, dbs, plan, rows ? &*rows : nullptr);
            backUp(ctx, f.emptied);
            if (yearBefore)
                writer.setYearBefore(before, *yearBefore);
            writer.emptyTables(plan);
            detail::readRowsAgain(ctx, plan, static_cast<bool>(progress), [&](ImportRow &&row) {
                const QString otherYear = writer.insert(row);
                if (progress)
                    progress(
                        otherYear.isNull() ? row.progress : str(LeftOutOfAnotherYear).arg(row.progress, otherYear));
            });
            writer.confirmParties();
            const std::map<shell::PartyKind, std::set<qint64>> changed
                = plan.choice.everything ? writer.keepWhatIsKnown() : std::map<shell::PartyKind, std::set<qint64>> {};
            if (rows)
                rows->finish(others, invoices ? &*invoices : nullptr);
            // The company's record of the years whose invoices the year's treasury now settles.
            if (dbs.has(DbFile::tesorer) && store::movementsCarryYear(dbs.db(), dbs.schema(DbFile::tesorer)))
                store::noteHolders(
                    dbs, year, store::invoiceYearsIn(dbs.db(), dbs.table(DbFile::tesorer, u"movimientos"), year));
            if (plan.choice.everything)
                forgetKnownInYearAfter(dbs, ctx, changed);
            transaction.commit();
            if (rows)
                return rows->outcome();
            ImportOutcome outcome = writer.partialOutcome();
            outcome.carriedBefore = carried;
            return outcome;
        });
}

} // namespace exchange
