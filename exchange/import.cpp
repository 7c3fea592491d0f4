#include "exchange/import.h"

#include "exchange/value_text.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "store/layouts.h"
#include "store/year_databases.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace exchange {

namespace fs = std::filesystem;
using store::DbFile;
using strings::str;

namespace {

// Blanks only, as the file pads with blanks: a TAB inside a field is its text.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.sliced(b, e - b);
}

QString without(QString s, QLatin1StringView what)
{
    s.remove(what, Qt::CaseSensitive);
    return trimBlanks(s).toString();
}

} // namespace

FileHeader readHeader(const fs::path &file)
{
    FileHeader h;
    std::ifstream in(file, std::ios::binary);
    auto next = [&in](QString &line) {
        std::string raw;
        if (!in || !std::getline(in, raw))
            return false;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        line = text::fromCp1252(QByteArray::fromStdString(raw));
        return true;
    };
    QString line;
    for (int i = 0; i < 5; ++i) {
        if (!next(line))
            return h;
        h.info << without(line, QLatin1StringView("INF "));
    }
    if (!next(line))
        return h;
    h.hasContent = true;
    h.content = without(line, QLatin1StringView("CNT "));
    return h;
}

ImportCheck checkHeader(const QString &file, const QStringList &entries)
{
    if (file.trimmed().isEmpty())
        return ImportCheck::NoFile;
    if (entries.isEmpty())
        return ImportCheck::NoHeader;
    // A header cut short cannot say its version.
    if (entries.size() < 5 || entries[4].right(4).trimmed() != QLatin1String("V5.0"))
        return ImportCheck::OldVersion;
    return ImportCheck::Go;
}

ImportCheck checkChoice(const QString &content, const ImportChoice &choice)
{
    if (choice.everything) {
        if (content == QLatin1String("PAR"))
            return ImportCheck::EverythingFromPartial;
        return ImportCheck::EverythingNotYet;
    }
    if (!choice.customers && !choice.suppliers && !choice.accounts)
        return ImportCheck::NothingChosen;
    return ImportCheck::Go;
}

fs::path backupPath(const fs::path &database)
{
    return database.parent_path() / ("_" + database.stem().string() + ".bck");
}

// ---- the check

namespace {

// A table's field as the data store defines it.
const dao::FieldDef *fieldOf(const QString &table, QLatin1StringView name)
{
    static std::map<QString, std::vector<dao::FieldDef>> cache;
    auto it = cache.find(table);
    if (it == cache.end())
        it = cache.emplace(table, store::tableLayout(table).currentFields()).first;
    for (const dao::FieldDef &f : it->second)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

class Checker {
public:
    Checker(const store::YearContext &ctx, ImportPlan &plan, std::set<QString> accountTables)
        : m_ctx(ctx), m_plan(plan), m_accountTables(std::move(accountTables))
    {
    }

    void line(int number, const QString &text)
    {
        const QString key = trimBlanks(QStringView(text).first(std::min<qsizetype>(4, text.size()))).toString();
        const Layout *l = layoutOfTag(key);
        if (!l || !takes(l->kind))
            return; // header lines, blank lines and kinds the run does not take
        readRow(*l, number, text);
    }

private:
    bool takes(Kind kind) const
    {
        const ImportChoice &c = m_plan.choice;
        return (kind == Kind::Customers && c.customers) || (kind == Kind::Suppliers && c.suppliers)
            || (kind == Kind::Accounts && c.accounts);
    }

    void fault(int line, int column, const char *field, Reason reason, QStringView value)
    {
        m_plan.faults.push_back({line, column, QString::fromLatin1(field), reason, value.toString()});
    }

    void readRow(const Layout &l, int number, const QString &text)
    {
        ImportRow row;
        row.layout = &l;
        row.line = number;
        row.table = QString::fromLatin1(l.table);
        const std::size_t faultsBefore = m_plan.faults.size();
        QString keyText, nom, grup, compte, nomCompte;
        std::int64_t key = 0;
        int column = 5;
        for (const Column &c : l.columns) {
            const int start = column;
            column += c.width;
            const QString value = trimBlanks(QStringView(text).mid(start - 1, c.width)).toString();
            const QLatin1StringView name(c.field);
            if (c.form == Form::TableName) {
                checkTable(row, number, start, value);
                continue;
            }
            if (!c.read)
                continue;
            // A balance travels only from a company with treasury; a customer's
            // is read whatever the importing company has, a supplier's only
            // when it keeps them.
            if (c.treasuryOnly && l.kind != Kind::Customers && !m_ctx.TresoreriaActiva)
                continue;
            const bool isKey = name == QLatin1String(l.order);
            std::optional<dao::Value> v = parse(row, c, number, start, value, isKey);
            if (name == QLatin1String("nom"))
                nom = value;
            else if (name == QLatin1String("Grup"))
                grup = value;
            else if (name == QLatin1String("NomCompte"))
                nomCompte = value;
            if (isKey) {
                keyText = value;
                key = v ? v->toLong() : 0;
                if (l.kind == Kind::Accounts)
                    compte = value;
                continue; // a ticked kind is numbered anew: the key is checked, not stored
            }
            if (!v)
                continue;
            if (c.treasuryOnly && !m_ctx.TresoreriaActiva)
                continue;
            row.values.emplace_back(QString::fromLatin1(c.field), std::move(*v));
        }
        if (m_plan.faults.size() != faultsBefore)
            return;
        // Keys are unique in the file (an account's in its table): a repeat is no row of ours.
        if (!m_keys.insert({l.kind, row.table, key}).second) {
            fault(number, 5 + (l.kind == Kind::Accounts ? 26 + 10 + 50 : 0), l.order, Reason::RepeatedKey, keyText);
            return;
        }
        switch (l.kind) {
        case Kind::Customers:
            row.progress = QString::fromLatin1(l.progress) + keyText + QLatin1Char(' ') + nom;
            break;
        case Kind::Suppliers:
            row.progress = QString::fromLatin1(l.progress) + QLatin1Char(' ') + nom;
            break;
        default:
            row.progress = QString::fromLatin1(l.progress) + QLatin1Char(' ') + grup + QLatin1Char('.') + compte
                + QLatin1Char(' ') + nomCompte;
            break;
        }
        m_plan.rows.push_back(std::move(row));
    }

    void checkTable(ImportRow &row, int number, int column, const QString &value)
    {
        // The name is matched against the fixed names, exactly; only the
        // fixed name ever reaches a statement.
        for (const char *name : accountTables()) {
            if (value == QLatin1String(name)) {
                row.table = QString::fromLatin1(name);
                if (!m_accountTables.contains(row.table))
                    fault(number, column, "", Reason::MissingTable, value);
                return;
            }
        }
        fault(number, column, "", Reason::UnknownTable, value);
    }

    std::optional<dao::Value> parse(const ImportRow &row, const Column &c, int number, int column,
                                    const QString &value, bool isKey)
    {
        const QString table = row.table.isEmpty() ? QStringLiteral("Compres") : row.table;
        const dao::FieldDef *def = fieldOf(table, QLatin1StringView(c.field));
        switch (c.form) {
        case Form::Whole: {
            if (value.isEmpty()) {
                // A key is shown in the progress and Grup has no default: both must be there.
                if (isKey || (def && !def->autoIncrement && def->defaultValue.isNull()))
                    fault(number, column, c.field, Reason::Empty, value);
                return std::nullopt;
            }
            const std::optional<std::int64_t> n = parseWhole(value);
            if (!n) {
                fault(number, column, c.field, Reason::NotWhole, value);
                return std::nullopt;
            }
            const bool integer = def && def->type == dao::FieldType::Integer;
            const std::int64_t lo = integer ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
            const std::int64_t hi = integer ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
            if (*n < lo || *n > hi) {
                fault(number, column, c.field, Reason::OutOfRange, value);
                return std::nullopt;
            }
            return dao::Value(static_cast<long long>(*n));
        }
        case Form::Amount: {
            if (value.isEmpty())
                return dao::Value(text::Currency()); // an empty balance or amount is 0
            const std::optional<text::Currency> a = parseAmount(value);
            if (!a) {
                fault(number, column, c.field, Reason::NotAmount, value);
                return std::nullopt;
            }
            return dao::Value(*a);
        }
        case Form::Flag:
        case Form::FlagDigit: {
            if (value.isEmpty())
                return dao::Value(false);
            const std::optional<bool> b = c.form == Form::Flag ? parseFlag(value) : parseFlagDigit(value);
            if (!b) {
                fault(number, column, c.field, Reason::NotFlag, value);
                return std::nullopt;
            }
            return dao::Value(*b);
        }
        default: {
            QString s = value;
            // The group's name refuses the empty text: it stands as "-".
            if (s.isEmpty() && QLatin1StringView(c.field) == QLatin1String("NomGrup"))
                s = QStringLiteral("-");
            if (def && def->size > 0 && s.size() > def->size) {
                fault(number, column, c.field, Reason::TooLong, value);
                return std::nullopt;
            }
            if (def && s.isEmpty() && !def->allowZeroLength) {
                fault(number, column, c.field, Reason::Empty, value);
                return std::nullopt;
            }
            return dao::Value(std::move(s));
        }
        }
    }

    const store::YearContext &m_ctx;
    ImportPlan &m_plan;
    std::set<QString> m_accountTables;
    std::set<std::tuple<Kind, QString, std::int64_t>> m_keys;
};

// The account tables the year's database has, by their fixed names.
std::set<QString> accountTablesOf(const store::YearContext &ctx)
{
    std::set<QString> out;
    store::YearDatabases dbs = store::YearDatabases::open(ctx, {DbFile::Comptes});
    for (const char *name : accountTables())
        if (dbs.tableExists(DbFile::Comptes, QString::fromLatin1(name)))
            out.insert(QString::fromLatin1(name));
    return out;
}

} // namespace

ImportPlan checkFile(const store::YearContext &ctx, const fs::path &file, const ImportChoice &choice)
{
    if (choice.everything)
        throw std::logic_error("an import of everything is not read yet");
    ImportPlan plan;
    plan.choice = choice;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) {
        plan.faults.push_back({0, 0, QString(), Reason::Unreadable, f.errorString()});
        return plan;
    }
    const QByteArray bytes = f.readAll();
    Checker checker(ctx, plan, choice.accounts ? accountTablesOf(ctx) : std::set<QString>());
    int number = 0;
    qsizetype from = 0;
    bool accountLines = false;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > from && bytes[stop - 1] == '\r')
            --stop;
        ++number;
        const QString line = text::fromCp1252(bytes.mid(from, stop - from));
        accountLines = accountLines || line.startsWith(QLatin1String("5CTA"));
        checker.line(number, line);
        from = end + 1;
    }
    // The account tables are replaced only by a file that brings accounts.
    plan.emptiesAccounts = choice.accounts && accountLines;
    return plan;
}

// ---- the faults told

QString faultText(const Fault &f)
{
    QString reason;
    switch (f.reason) {
    case Reason::NotWhole: reason = str(9952); break;
    case Reason::OutOfRange: reason = str(9953); break;
    case Reason::NotAmount: reason = str(9954); break;
    case Reason::NotFlag: reason = str(9955); break;
    case Reason::TooLong: reason = str(9956); break;
    case Reason::Empty: reason = str(9957); break;
    case Reason::UnknownTable: reason = str(9958); break;
    case Reason::MissingTable: reason = str(9959); break;
    case Reason::RepeatedKey: reason = str(9960); break;
    case Reason::Unreadable: return str(9962) + QStringLiteral(" (") + f.value + QLatin1Char(')');
    }
    if (!f.value.isEmpty())
        reason += QStringLiteral(": \u00ab") + f.value + QStringLiteral("\u00bb");
    const QString field = f.field.isEmpty() ? str(9961) : f.field;
    return str(9950).arg(f.line).arg(f.column).arg(field, reason);
}

QString faultsMessage(const std::vector<Fault> &faults)
{
    constexpr std::size_t shown = 10;
    QString out = str(9963);
    for (std::size_t i = 0; i < faults.size() && i < shown; ++i)
        out += QLatin1Char('\n') + faultText(faults[i]);
    if (faults.size() > shown)
        out += QLatin1Char('\n') + str(9964).arg(faults.size() - shown);
    return out;
}

// ---- the write

namespace {

// The whole copy under a temporary name, then renamed over any older one: a
// failure never leaves half a backup under the backup's name.
void backUp(const fs::path &database)
{
    const fs::path target = backupPath(database);
    fs::path temporary = target;
    temporary += ".tmp";
    fs::copy_file(database, temporary, fs::copy_options::overwrite_existing);
    // On the disk before its name says it is the backup.
    const int fd = ::open(temporary.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw fs::filesystem_error("write", temporary, std::error_code(err ? err : EIO, std::generic_category()));
    fs::rename(temporary, target);
}

} // namespace

void writePlan(const store::YearContext &ctx, const ImportPlan &plan, const ImportProgress &progress)
{
    if (!plan.clean())
        throw std::logic_error("a file with faults is never written");
    if (plan.choice.everything)
        throw std::logic_error("an import of everything is not written yet");
    std::vector<DbFile> files;
    if (plan.choice.customers || plan.choice.suppliers)
        files.push_back(DbFile::gest);
    if (plan.choice.accounts)
        files.push_back(DbFile::Comptes);
    if (files.empty())
        return;
    if (plan.emptiesAccounts)
        backUp(store::dbFilePath(ctx, DbFile::Comptes));

    store::YearDatabases dbs = store::YearDatabases::open(ctx, files);
    dao::Database &db = dbs.db();
    dao::Transaction transaction(db);
    if (plan.emptiesAccounts)
        for (const char *name : accountTables())
            if (dbs.tableExists(DbFile::Comptes, QString::fromLatin1(name)))
                db.execute(QStringLiteral("DELETE FROM %1").arg(dbs.table(DbFile::Comptes, QString::fromLatin1(name))));

    // One prepared statement a table and set of fields.
    std::map<QString, dao::Statement> statements;
    for (const ImportRow &row : plan.rows) {
        QStringList names;
        for (const auto &[name, value] : row.values)
            names << name;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(dbs.table(row.layout->file, row.table), names.join(QStringLiteral(", ")),
                                    QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.emplace(sql, db.prepare(sql)).first;
        dao::Params params;
        params.reserve(row.values.size());
        for (const auto &[name, value] : row.values)
            params.push_back(value);
        it->second.bind(params);
        it->second.execute();
        if (progress)
            progress(row.progress);
    }
    statements.clear();
    transaction.commit();
}

} // namespace exchange
