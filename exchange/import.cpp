#include "exchange/import.h"

#include "exchange/import_reader.h"
#include "exchange/value_text.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "platform/text/paths.h"
#include "shell/common/general.h"
#include "shell/companies/carried_years.h"
#include "store/table_layouts.h"
#include "store/year_databases.h"
#include "years/fiscal_year.h"
#include "years/year_currencies.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

namespace exchange {

namespace fs = std::filesystem;
using store::DbFile;
using strings::str;

namespace {

// Before the question on a year's currency, %1 the year: of an import of
// everything, and of a partial import's file.
constexpr int CurrencyQuestionLead = 1472, FileCurrencyQuestionLead = 1720;
// The closing box's word on a year the file brought collections or payments of alone: %1 the year, %2 its currency.
constexpr int BroughtCollectionsOnly = 1479;
// What the closing box tells of the rows of other years (%1 the year, %2
// how many; %3 their currency), of the lines passed over (%1 how many),
// and the refusal of the faults left unlisted (%1 how many).
constexpr strings::CountedText KeptOwnRows {1501, 9996}, BroughtRows {1502, 9997}, SkippedLines {1500, 9975},
    MoreFaults {1503, 9964};
// What the closing box tells of a partial import: the records added of each
// kind, the accounts that replaced the year's (%1 how many); the parties the
// year had whose balance was left (%1 how many, %2 their names); the
// currency the file's amounts were converted from (%1 the file's year, %2
// its currency, %3 the open year's); how many more names than it lists.
constexpr strings::CountedText CustomersAdded {1650, 1651}, SuppliersAdded {1652, 1653}, AccountsAdded {1654, 1655},
    AccountsReplaced {1656, 1657}, CustomersBalanceLeft {1658, 1659}, SuppliersBalanceLeft {1660, 1661},
    CustomersBalanceCarried {1676, 1677}, SuppliersBalanceCarried {1678, 1679};
constexpr int AmountsConverted = 1662, NamesMore = 1663;
constexpr qsizetype kNamesTold = 10;

// An amount's whole unit, in the ten-thousandths it is kept in.
constexpr std::int64_t kOneUnit = 10000;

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

// Each byte's character, as text::fromCp1252 gives it, so a line is decoded
// into a buffer kept from line to line.
const std::array<QChar, 256> &cp1252Chars()
{
    static const std::array<QChar, 256> chars = [] {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        const QString decoded = text::fromCp1252(all);
        std::array<QChar, 256> out;
        std::copy(decoded.cbegin(), decoded.cend(), out.begin());
        return out;
    }();
    return chars;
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
        return ImportCheck::Go;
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

std::optional<qint32> freeInvoiceNumber(const QString &number, const std::unordered_set<qint32> &taken)
{
    QString n = number;
    // Each candidate is longer than the last but one: the range ends the loop.
    for (;;) {
        const std::optional<std::int64_t> v = parseWhole(n);
        if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        if (*v != 0 && !taken.contains(static_cast<qint32>(*v)))
            return static_cast<qint32>(*v);
        if (n.startsWith(QLatin1String("88888")) || n.startsWith(QLatin1String("99999"))
            || n.startsWith(QLatin1String("77777")))
            n = QStringLiteral("66666") + n.mid(5);
        else
            n = QStringLiteral("77777") + n;
        n = n.left(11).trimmed();
    }
}

namespace {

// Where a checked row goes: into the plan, or straight into the tables.
using RowSink = std::function<void(ImportRow &&row)>;

class Checker {
public:
    // progressItems: whether each row carries its progress item.
    // highestKeys: where the check notes the highest key of each table, or none.
    // facts: where the check notes what an import of everything decides its year's rows on, or none.
    Checker(const store::YearContext &ctx, const CheckedFile &basis, ImportPlan &plan, RowSink sink, bool progressItems,
        std::map<QString, std::int64_t> *highestKeys = nullptr, detail::FileFacts *facts = nullptr)
        : m_ctx(ctx)
        , m_basis(basis)
        , m_plan(plan)
        , m_sink(std::move(sink))
        , m_progressItems(progressItems)
        , m_issued(basis.stayingIssued)
        , m_highestKeys(highestKeys)
        , m_facts(facts)
        , m_year(ctx.year())
    {
    }

    // Whether an amount of the rows read so far has cents; whether any they store is not zero.
    bool amountsWithCents() const { return m_amountsWithCents; }
    bool amountsNotZero() const { return m_amountsNotZero; }

    // One line of the file without its line end; ended: an LF came after it.
    void line(int number, QByteArrayView bytes, bool ended)
    {
        // The export never writes a CR inside a line: this one ended a line
        // whose LF was lost, and the lines after it would read as one.
        if (const qsizetype cr = bytes.indexOf('\r'); cr >= 0) {
            lineFault(number, static_cast<int>(cr) + 1, Reason::LoneCarriageReturn);
            return;
        }
        const std::array<QChar, 256> &chars = cp1252Chars();
        std::array<QChar, 4> tag;
        const qsizetype tagLength = std::min<qsizetype>(4, bytes.size());
        for (qsizetype i = 0; i < tagLength; ++i)
            tag[static_cast<std::size_t>(i)] = chars[static_cast<unsigned char>(bytes[i])];
        const QStringView key = trimBlanks(QStringView(tag.data(), tagLength));
        const Layout *l = layoutOfTag(key);
        if (!l) {
            // Header keys and blank lines are the format's; any other tag is counted.
            if (!key.isEmpty() && key != QLatin1String("INF") && key != QLatin1String("CNT")
                && key != QLatin1String("DAT"))
                ++m_plan.skippedLines;
            return;
        }
        if (!framed(*l, number, bytes, ended))
            return;
        if (!takes(l->kind))
            return;
        // Decoded into the kept buffer: the row's values copy what they keep.
        m_line.resize(bytes.size());
        QChar *d = m_line.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            d[i] = chars[static_cast<unsigned char>(bytes[i])];
        readRow(*l, number, m_line);
    }

private:
    // A fault of the whole line: its kind stands for the field.
    void lineFault(int number, int column, Reason reason, const Layout *l = nullptr, int length = 0, int kindLength = 0)
    {
        Fault f {number, column, l ? QLatin1StringView(l->tag).trimmed().toString() : QString(), reason, QString()};
        f.length = length;
        f.kindLength = kindLength;
        m_plan.faults.push_back(std::move(f));
    }

    // Whether a line of a known kind keeps the file's framing. A line may end
    // early (its trailing blanks cut: the missing fields read as blank), but
    // never run past its kind, and the file's last line, with no line end
    // after it, must be whole: cut short, its last field would read wrong.
    bool framed(const Layout &l, int number, QByteArrayView bytes, bool ended)
    {
        const int longest = lineLength(l, true);
        const int shortest = lineLength(l, false); // a customer or supplier without a balance
        if (bytes.size() > longest) {
            const int length = static_cast<int>(std::min<qsizetype>(bytes.size(), std::numeric_limits<int>::max()));
            lineFault(number, longest + 1, Reason::LineTooLong, &l, length, longest);
            return false;
        }
        const int length = static_cast<int>(bytes.size());
        if (!ended && length != shortest && length != longest) {
            lineFault(number, length + 1, Reason::CutLine, &l, length, length < shortest ? shortest : longest);
            return false;
        }
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x00 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
                const int column = static_cast<int>(i) + 1;
                fault(number, column, fieldAt(l, column), Reason::BadByte,
                    QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper());
                return false;
            }
        }
        return true;
    }

    // The field a column of the line belongs to ("" for the tag and an account's table name).
    static const char *fieldAt(const Layout &l, int column)
    {
        int start = 5;
        for (const Column &c : l.columns) {
            if (column >= start && column < start + c.width)
                return c.field;
            start += c.width;
        }
        return "";
    }

    bool takes(Kind kind) const
    {
        const ImportChoice &c = m_plan.choice;
        if (c.everything) {
            // A company without the kind's database passes its lines over.
            switch (kind) {
            case Kind::CashAccounts:
            case Kind::Movements:
            case Kind::OtherMovements:
                return m_basis.hasTreasury;
            case Kind::Portfolio:
                return m_basis.hasPortfolio;
            case Kind::ClientTerms:
            case Kind::DocumentLines:
            case Kind::Documents:
            case Kind::Numbering:
                return m_basis.hasBilling;
            default:
                return true;
            }
        }
        return (kind == Kind::Customers && c.customers) || (kind == Kind::Suppliers && c.suppliers)
            || (kind == Kind::Accounts && c.accounts);
    }

    // A partial import numbers its rows anew; everything keeps the file's keys.
    bool keepsKey(Kind kind) const { return m_plan.choice.everything || kind > Kind::Accounts; }

    void fault(int line, int column, const char *field, Reason reason, QStringView value)
    {
        m_plan.faults.push_back({line, column, QString::fromLatin1(field), reason, value.toString()});
    }

    // Each column's field of the table and its name, looked up once a layout
    // and table (the names shared by every row), with the columns the
    // progress item shows and the keys met so far (with the line that has
    // each first).
    struct Shape {
        std::vector<const dao::FieldDef *> defs;
        std::vector<QString> names;
        std::vector<bool> isKey;
        std::vector<int> shown; // column indexes, -1 for a field the layout lacks
        std::unordered_map<std::int64_t, int> keys;
    };
    Shape &shapeOf(const Layout &l, const QString &table)
    {
        if (m_lastShape && m_lastShape->first.first == &l && m_lastShape->first.second == table)
            return m_lastShape->second;
        auto it = m_shapes.find({&l, table});
        if (it == m_shapes.end()) {
            const std::vector<dao::FieldDef> &defs = tableFields(table);
            Shape out;
            for (const Column &c : l.columns) {
                const dao::FieldDef *found = nullptr;
                for (const dao::FieldDef &f : defs)
                    if (f.name.compare(QLatin1StringView(c.field), Qt::CaseInsensitive) == 0)
                        found = &f;
                out.defs.push_back(found);
                out.names.push_back(QString::fromLatin1(c.field));
                out.isKey.push_back(std::strcmp(c.field, l.order) == 0);
            }
            for (const char *name : shownFields(l.kind)) {
                int index = -1;
                for (std::size_t i = 0; i < l.columns.size() && index < 0; ++i)
                    if (std::strcmp(l.columns[i].field, name) == 0)
                        index = static_cast<int>(i);
                out.shown.push_back(index);
            }
            it = m_shapes.emplace(std::make_pair(&l, table), std::move(out)).first;
        }
        m_lastShape = &*it;
        return it->second;
    }

    // The fields a kind's progress item shows after its key, in order.
    static std::vector<const char *> shownFields(Kind kind)
    {
        switch (kind) {
        case Kind::Customers:
        case Kind::Suppliers:
            return {"nom"};
        case Kind::Accounts:
            return {"Grup", "Compte", "NomCompte"};
        case Kind::IssuedInvoices:
            return {"Descripcio", "data", "NomClient"};
        case Kind::ReceivedInvoices:
        case Kind::Disbursements:
            return {"descripcio", "data", "NomProveidor"};
        case Kind::CashAccounts:
        case Kind::Movements:
            return {"entidad"};
        case Kind::OtherMovements:
            return {"concepto"};
        case Kind::Portfolio:
            return {"Factura"};
        default:
            return {};
        }
    }

    // A fixed name as one shared text, so every row's table costs no copy.
    const QString &nameOf(const char *name)
    {
        auto it = m_names.find(name);
        if (it == m_names.end())
            it = m_names.emplace(name, QString::fromLatin1(name)).first;
        return it->second;
    }

    static const std::vector<dao::FieldDef> &tableFields(const QString &table)
    {
        static std::map<QString, std::vector<dao::FieldDef>> cache;
        auto it = cache.find(table);
        if (it == cache.end())
            it = cache.emplace(table, store::tableLayout(table).currentFields()).first;
        return it->second;
    }

    // The account line's table comes first: its fields are that table's.
    QString tableOf(const Layout &l, int number, const QString &text, bool &known)
    {
        known = true;
        if (l.kind != Kind::Accounts)
            return nameOf(l.table);
        const QString value = trimBlanks(QStringView(text).mid(4, l.columns[0].width)).toString();
        // The name is matched against the fixed names, exactly; only the
        // fixed name ever reaches a statement.
        for (const char *name : accountTables()) {
            if (value == QLatin1String(name)) {
                const QString &table = nameOf(name);
                if (!m_basis.accountTables.contains(table)) {
                    fault(number, 5, "", Reason::MissingTable, value);
                    known = false;
                }
                return table;
            }
        }
        fault(number, 5, "", Reason::UnknownTable, value);
        known = false;
        return QStringLiteral("Compres");
    }

    void readRow(const Layout &l, int number, const QString &text)
    {
        ImportRow row;
        row.layout = &l;
        row.line = number;
        const std::size_t faultsBefore = m_plan.faults.size();
        bool known = true;
        row.table = tableOf(l, number, text, known);
        Shape &shape = shapeOf(l, row.table);
        const bool keepKey = keepsKey(l.kind);
        QStringView keyText;
        std::int64_t key = 0;
        int keyColumn = 5;
        std::size_t keyIndex = 0;
        m_texts.assign(l.columns.size(), QStringView()); // what the progress item reads
        m_cleaned.resize(l.columns.size());
        row.values.reserve(l.columns.size());
        int column = 5;
        for (std::size_t i = 0; i < l.columns.size(); ++i) {
            const Column &c = l.columns[i];
            const int start = column;
            column += c.width;
            if (c.form == Form::TableName || c.read == Read::Skipped)
                continue;
            QStringView value = trimBlanks(QStringView(text).mid(start - 1, c.width));
            if (c.read == Read::Cleaned)
                value = cleaned(value, m_cleaned[i]);
            // A balance travels only from a company with treasury; a customer's
            // is read whatever the importing company has, a supplier's only
            // when it keeps them.
            if (c.treasuryOnly && l.kind != Kind::Customers && !m_ctx.TresoreriaActiva)
                continue;
            const bool isKey = shape.isKey[i];
            std::optional<dao::Value> v = parse(l, c, shape.defs[i], number, start, value, isKey);
            // No peseta has cents: an amount with them tells a year kept in euros.
            if (v && c.form == Form::Amount && v->toCurrency().raw() % kOneUnit != 0)
                m_amountsWithCents = true;
            m_texts[i] = value;
            if (isKey) {
                keyText = value;
                key = v ? v->toLong() : 0;
                keyColumn = start;
                keyIndex = row.values.size();
                if (!keepKey || !v)
                    continue;
            }
            if (!v)
                continue;
            if (c.treasuryOnly && !m_ctx.TresoreriaActiva)
                continue;
            // Only an amount stored depends on the currency the file kept.
            if (c.form == Form::Amount && !v->isNull() && v->toCurrency().raw() != 0)
                m_amountsNotZero = true;
            row.values.emplace_back(shape.names[i], std::move(*v));
        }
        if (m_plan.faults.size() != faultsBefore || !known)
            return;
        if (!checkKey(l, shape, row, number, keyColumn, keyIndex, keyText, key))
            return;
        if (l.kind == Kind::ReceivedInvoices)
            dueDateFromDate(row);
        if (m_progressItems)
            row.progress = progressItem(l, shape, m_texts, keyText, row, keyIndex);
        if (m_facts)
            noteFacts(row);
        ++m_plan.rowCount;
        m_sink(std::move(row));
    }

    static const dao::Value &valueOf(const ImportRow &row, const char *field)
    {
        static const dao::Value none;
        for (const auto &[name, value] : row.values)
            if (name == QLatin1String(field))
                return value;
        return none;
    }

    // What an import of everything decides its year's rows on: the file's
    // invoices (by the number stored), what its treasury settles of other
    // years' invoices, the names of its parties, the other years its
    // portfolio and billing rows are of.
    void noteFacts(const ImportRow &row)
    {
        detail::FileFacts &f = *m_facts;
        const auto whole = [&](const char *field) { return static_cast<qint32>(valueOf(row, field).toLong()); };
        switch (row.layout->kind) {
        case Kind::Customers:
            f.customers[whole("client")] = valueOf(row, "nom").toString();
            break;
        case Kind::Suppliers:
            f.suppliers[whole("proveidor")] = valueOf(row, "nom").toString();
            break;
        case Kind::IssuedInvoices:
            f.issued.insert(detail::invoiceKey(whole("Ordre"), whole("Client")));
            break;
        case Kind::ReceivedInvoices:
            f.received.insert(detail::invoiceKey(whole("Ordre"), whole("Proveidor")));
            break;
        case Kind::Movements: {
            const dao::Value &year = valueOf(row, "Ejercicio");
            if (year.isNull() || year.toString().isEmpty() || year.toString() == m_year)
                break;
            const text::Currency in = valueOf(row, "D").toCurrency(), out = valueOf(row, "H").toCurrency();
            if (const qint32 number = whole("FrasOut"); number != 0)
                f.otherYears[{store::InvoiceSide::Issued, year.toString(), whole("cliente"), number}] += in - out;
            if (const qint32 number = whole("FrasIn"); number != 0)
                f.otherYears[{store::InvoiceSide::Received, year.toString(), whole("proveedor"), number}] += out - in;
            break;
        }
        case Kind::Portfolio:
        case Kind::DocumentLines:
        case Kind::Documents:
        case Kind::Numbering: {
            const dao::Value &year = valueOf(row, "Ejercicio");
            if (year.isNull() || year.toString() == m_year)
                break;
            const QString text = year.toString();
            f.years.insert(text);
            // An amount with cents tells a year kept in euros.
            if (!f.withCents.count(text))
                for (const char *field :
                    {"Total", "Pendiente", "Temporal", "pvp", "precio_neto", "importe", "BaseIRPF", "Retencio"})
                    if (const dao::Value &v = valueOf(row, field); !v.isNull() && v.toCurrency().raw() % 10000 != 0) {
                        f.withCents.insert(text);
                        break;
                    }
            break;
        }
        default:
            break;
        }
    }

    bool checkKey(const Layout &l, Shape &shape, ImportRow &row, int number, int column, std::size_t keyIndex,
        QStringView keyText, std::int64_t key)
    {
        switch (l.kind) {
        case Kind::ReceivedInvoices:
        case Kind::Disbursements:
            return true; // their numbers may repeat, in the file and in the table
        case Kind::IssuedInvoices: {
            const std::optional<qint32> n = freeInvoiceNumber(keyText.toString(), m_issued);
            if (!n) {
                fault(number, column, l.order, Reason::NoFreeNumber, keyText);
                return false;
            }
            m_issued.insert(*n); // taken for the lines after
            row.values[keyIndex].second = dao::Value(static_cast<long long>(*n));
            return true;
        }
        default:
            break;
        }
        // Keys are unique in the file (an account's in its table): a repeat is
        // no row of ours. The fault names the line that has it first.
        const auto [first, fresh] = shape.keys.emplace(key, number);
        if (!fresh) {
            fault(number, column, l.order, Reason::RepeatedKey, keyText);
            m_plan.faults.back().firstLine = first->second;
            return false;
        }
        if (keepsKey(l.kind) && m_basis.stayingKeys.contains({row.table, key})) {
            fault(number, column, l.order, Reason::KeyTaken, keyText);
            return false;
        }
        if (m_highestKeys && keepsKey(l.kind)) {
            auto [highest, noted] = m_highestKeys->emplace(row.table, key);
            if (!noted && key > highest->second)
                highest->second = key;
        }
        return true;
    }

    // A received invoice without a due date falls due on its date.
    static void dueDateFromDate(ImportRow &row)
    {
        dao::Value date;
        for (const auto &[name, value] : row.values)
            if (name == QLatin1String("data"))
                date = value;
        for (auto &[name, value] : row.values)
            if (name == QLatin1String("Venciment") && value.isNull())
                value = date;
    }

    // The item is built in one text: the import shows one for every row.
    static QString progressItem(const Layout &l, const Shape &shape, const std::vector<QStringView> &texts,
        QStringView keyText, const ImportRow &row, std::size_t keyIndex)
    {
        auto t = [&](std::size_t shown) {
            const int i = shape.shown[shown];
            return i < 0 ? QStringView() : texts[static_cast<std::size_t>(i)];
        };
        QString out;
        out.reserve(96);
        out += QLatin1StringView(l.progress);
        switch (l.kind) {
        case Kind::Customers:
            out += keyText;
            out += QLatin1Char(' ');
            out += t(0);
            break;
        case Kind::Suppliers:
            out += QLatin1Char(' ');
            out += t(0);
            break;
        case Kind::Accounts:
            out += QLatin1Char(' ');
            out += t(0);
            out += QLatin1Char('.');
            out += t(1);
            out += QLatin1Char(' ');
            out += t(2);
            break;
        case Kind::IssuedInvoices: {
            // The number as stored, after any renumbering.
            char digits[24];
            const auto end = std::to_chars(std::begin(digits), std::end(digits), row.values[keyIndex].second.toLong());
            out += QLatin1Char(' ');
            out += QLatin1StringView(digits, end.ptr);
            out += QLatin1Char('-');
            out += t(0);
            out += QLatin1Char('(');
            out += t(1);
            out += QStringLiteral(")-");
            out += t(2);
            break;
        }
        case Kind::ReceivedInvoices:
        case Kind::Disbursements:
            out += QLatin1Char(' ');
            out += keyText;
            out += QLatin1Char('-');
            out += t(0);
            out += QLatin1Char('(');
            out += t(1);
            out += QStringLiteral(")-");
            out += t(2);
            break;
        case Kind::CashAccounts:
        case Kind::Movements:
        case Kind::OtherMovements:
        case Kind::Portfolio:
            out += keyText;
            out += QLatin1Char(' ');
            out += t(0);
            break;
        default:
            out += keyText;
            break;
        }
        return out;
    }

    // A text a clerk typed at the source, as the windows here store what is
    // typed (an apostrophe becomes "´", no "%" or "+"), so the name is found
    // as it is typed here; into keep when cleaning changes it.
    static QStringView cleaned(QStringView value, QString &keep)
    {
        const auto cleans = [](QChar ch) { return ch == u'\'' || ch == u'%' || ch == u'+'; };
        if (std::none_of(value.begin(), value.end(), cleans))
            return value;
        keep = value.toString();
        shell::Neteja_Text_SQL(keep);
        return keep;
    }

    // The treasury, portfolio and billing fields the readers never take blank.
    static bool mustBeThere(const char *field)
    {
        for (const char *name : {"entidad", "In_Out", "Ejercicio", "Borrador", "Temp"})
            if (std::strcmp(field, name) == 0)
                return true;
        return false;
    }

    // The value of a column as the table stores it; nullopt after a fault. A
    // blank column gives the field's default (Null when it has none).
    std::optional<dao::Value> parse(const Layout &l, const Column &c, const dao::FieldDef *def, int number, int column,
        QStringView value, bool isKey)
    {
        const dao::Value blank = def ? def->defaultValue : dao::Value();
        if (value.isEmpty() && l.kind >= Kind::CashAccounts && !c.tail && mustBeThere(c.field)) {
            fault(number, column, c.field, Reason::Empty, value);
            return std::nullopt;
        }
        switch (c.form) {
        case Form::Double: {
            if (value.isEmpty())
                return blank;
            const std::optional<double> d = parseDouble(value);
            if (!d) {
                fault(number, column, c.field, Reason::NotAmount, value);
                return std::nullopt;
            }
            return dao::Value(*d);
        }
        case Form::Whole: {
            if (value.isEmpty()) {
                // A key is shown in the progress and an account's Grup has no default: both must be there.
                if (isKey || (l.kind == Kind::Accounts && def && !def->autoIncrement && def->defaultValue.isNull())) {
                    fault(number, column, c.field, Reason::Empty, value);
                    return std::nullopt;
                }
                // A portfolio row's number left blank was missing where it
                // was written: it stays so, and the row it replaces, missing
                // it too, is found as the same debt.
                if (l.kind == Kind::Portfolio)
                    return dao::Value();
                return blank;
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
        case Form::Date: {
            if (value.isEmpty())
                return dao::Value();
            const std::optional<text::Date> d = parseDate(value);
            if (!d) {
                fault(number, column, c.field, Reason::NotDate, value);
                return std::nullopt;
            }
            return dao::Value(*d);
        }
        case Form::Flag:
        case Form::FlagDigit: {
            // The invoices' flags are written always: a blank one is no answer.
            if (value.isEmpty() && l.kind <= Kind::Accounts)
                return dao::Value(false);
            const std::optional<bool> b = c.form == Form::Flag ? parseFlag(value) : parseFlagDigit(value);
            if (!b) {
                fault(number, column, c.field, Reason::NotFlag, value);
                return std::nullopt;
            }
            return dao::Value(*b);
        }
        default: {
            QString s = c.form == Form::Concept ? conceptFromLine(value) : value.toString();
            // An account's group name refuses the empty text: it stands as "-".
            if (s.isEmpty() && l.kind == Kind::Accounts && QLatin1StringView(c.field) == QLatin1String("NomGrup"))
                s = QStringLiteral("-");
            if (def && def->size > 0 && s.size() > def->size) {
                fault(number, column, c.field, Reason::TooLong, value);
                return std::nullopt;
            }
            if (def && s.isEmpty() && !def->allowZeroLength) {
                // A disbursement's quarter was never read back: blank, it stays unset.
                if (l.kind == Kind::Disbursements && QLatin1StringView(c.field) == QLatin1String("Periode"))
                    return dao::Value();
                fault(number, column, c.field, Reason::Empty, value);
                return std::nullopt;
            }
            return dao::Value(std::move(s));
        }
        }
    }

    const store::YearContext &m_ctx;
    const CheckedFile &m_basis;
    ImportPlan &m_plan;
    RowSink m_sink;
    bool m_progressItems;
    std::unordered_set<qint32> m_issued; // the issued invoices' numbers taken so far
    std::map<QString, std::int64_t> *m_highestKeys;
    detail::FileFacts *m_facts;
    QString m_year; // the year imported into
    std::map<std::pair<const Layout *, QString>, Shape> m_shapes;
    std::map<std::pair<const Layout *, QString>, Shape>::value_type *m_lastShape = nullptr;
    std::map<const char *, QString> m_names;
    std::vector<QStringView> m_texts;
    std::vector<QString> m_cleaned; // the texts of the row that cleaning changed
    QString m_line; // the line being read, decoded
    bool m_amountsWithCents = false;
    bool m_amountsNotZero = false;
};

bool hasFile(const store::YearContext &ctx, DbFile file)
{
    std::error_code ec;
    return fs::is_regular_file(store::dbFilePath(ctx, file), ec);
}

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

// The keys of the rows an import of the billing product's origin leaves in place.
void stayingOf(const store::YearContext &ctx, CheckedFile &out)
{
    store::YearDatabases dbs = store::YearDatabases::open(
        ctx, {DbFile::gest, DbFile::Comptes, DbFile::FrasOUT}, {DbFile::tesorer, DbFile::cartera, DbFile::fact});
    dao::Database &db = dbs.db();
    auto keys = [&](DbFile file, const QString &table, const char *key) {
        dao::Recordset rs
            = db.openRecordset(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(key), dbs.table(file, table)));
        for (; !rs.eof(); rs.moveNext())
            if (!rs.field(0).isNull())
                out.stayingKeys.insert({table, rs.field(0).toLong()});
    };
    keys(DbFile::gest, QStringLiteral("Proveidors"), "proveidor");
    for (const QString &table : out.accountTables)
        keys(DbFile::Comptes, table, "Compte");
    // Treasury, portfolio and billing rows stay too: the file's are added to them.
    const std::pair<DbFile, const char *> added[] = {{DbFile::tesorer, "entidades"}, {DbFile::tesorer, "movimientos"},
        {DbFile::tesorer, "otros_movimientos"}, {DbFile::cartera, "cartera"}, {DbFile::fact, "comercial_clientes"},
        {DbFile::fact, "detalle"}, {DbFile::fact, "documentos"}, {DbFile::fact, "Numeracion_Documentos"}};
    for (const auto &[file, table] : added)
        if (dbs.has(file))
            keys(file, QString::fromLatin1(table), "Id");
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Ordre FROM %1").arg(dbs.table(DbFile::FrasOUT, QStringLiteral("FrasOut"))));
    for (; !rs.eof(); rs.moveNext())
        if (!rs.field(0).isNull())
            out.stayingIssued.insert(static_cast<qint32>(rs.field(0).toLong()));
}

// The year a header's folder names: its last part ("C:\\Velmora\\2003\\" is
// 2003); empty where that is no year.
QString yearOfFolder(const QString &folder)
{
    const QStringList parts
        = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')).split(u'/', Qt::SkipEmptyParts);
    return !parts.isEmpty() && shell::isYearText(parts.back()) ? parts.back() : QString();
}

// Hands every line of the file to take, without its line end (LF, or CR LF),
// and whether one ended it; digest follows every byte. Read a block at a
// time: the file may be far larger than what is kept of it. False when the
// file cannot be read on.
bool readLines(QFile &f, const std::function<void(QByteArrayView line, bool ended)> &take, std::size_t &digest)
{
    constexpr qsizetype block = qsizetype(1) << 20;
    QByteArray buffer;
    qsizetype held = 0; // bytes of buffer not yet read as lines
    qsizetype scanned = 0; // of those, the ones known to hold no line end
    auto give = [&](QByteArrayView line, bool ended) {
        digest = qHash(line, digest);
        // CR LF ends a line; so does a lone LF, which loses nothing.
        if (ended)
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        take(line, ended);
    };
    for (;;) {
        // A line longer than a block doubles what is read next.
        const qsizetype want = std::max(block, held);
        buffer.resize(held + want);
        const qint64 got = f.read(buffer.data() + held, want);
        if (got < 0)
            return false;
        held += got;
        const QByteArrayView all(buffer.constData(), held);
        qsizetype from = 0;
        for (qsizetype end; (end = all.indexOf('\n', std::max(from, scanned))) >= 0; from = end + 1)
            give(all.sliced(from, end + 1 - from), true);
        if (got == 0) {
            if (from < held)
                give(all.sliced(from), false);
            return true;
        }
        // The start of a line the next block ends.
        std::memmove(buffer.data(), buffer.constData() + from, static_cast<std::size_t>(held - from));
        held -= from;
        scanned = held;
    }
}

} // namespace

ImportPlan checkFile(const store::YearContext &ctx, const fs::path &file, const ImportChoice &choice, KeepRows keep)
{
    ImportPlan plan;
    plan.choice = choice;
    plan.file = file;
    QFile f(text::pathText(file));
    if (!f.open(QIODevice::ReadOnly)) {
        plan.faults.push_back({0, 0, QString(), Reason::Unreadable, f.errorString()});
        return plan;
    }
    auto basis = std::make_shared<CheckedFile>();
    if (choice.accounts || choice.everything)
        basis->accountTables = accountTablesOf(ctx);
    if (customersOnly(choice))
        stayingOf(ctx, *basis);
    basis->hasTreasury = hasFile(ctx, DbFile::tesorer);
    basis->hasPortfolio = hasFile(ctx, DbFile::cartera);
    basis->hasBilling = hasFile(ctx, DbFile::fact);
    const bool kept = keep == KeepRows::Yes;
    RowSink sink = kept ? RowSink([&plan](ImportRow &&row) { plan.rows.push_back(std::move(row)); })
                        : RowSink([](ImportRow &&) {});
    // An import of everything decides its year's rows on what the file brings.
    const bool everyYear = choice.everything && !customersOnly(choice);
    Checker checker(ctx, *basis, plan, std::move(sink), kept, &basis->highestKeys, everyYear ? &basis->facts : nullptr);
    int number = 0;
    bool accountLines = false;
    QString folder; // the header's third line: the year's folder where the file was written
    const bool read = readLines(
        f,
        [&](QByteArrayView line, bool ended) {
            ++number;
            accountLines = accountLines || line.startsWith("5CTA");
            if (number == 3 && line.startsWith("INF "))
                folder = text::fromCp1252(line.sliced(4).toByteArray()).trimmed();
            checker.line(number, line, ended);
        },
        basis->digest);
    if (!read) {
        plan.faults.push_back({0, 0, QString(), Reason::Unreadable, f.errorString()});
        plan.rows.clear();
        return plan;
    }
    if (!choice.everything) {
        basis->fileYear = yearOfFolder(folder);
        basis->fileWithCents = checker.amountsWithCents();
        basis->fileAmounts = checker.amountsNotZero();
    }
    plan.checked = std::move(basis);
    // Only a file that brings rows replaces any: one of nothing but a header,
    // or of tags no kind has, would empty the tables and bring nothing back.
    if (plan.faults.empty() && plan.rowCount == 0)
        plan.faults.push_back({0, 0, QString(), Reason::NoData, QString()});
    // A partial import replaces the account tables only with a file that
    // brings accounts; everything replaces them always (but for the billing
    // product's files, which leave them).
    plan.emptiesAccounts = choice.everything ? !customersOnly(choice) : choice.accounts && accountLines;
    return plan;
}

// ---- what is told

std::vector<QString> currencyQuestions(const store::YearContext &ctx, const ImportPlan &plan)
{
    std::vector<QString> out;
    if (plan.checked && !plan.choice.everything) {
        shell::YearCurrencies currencies(ctx);
        if (detail::fileCurrencyMatters(*plan.checked) && !detail::fileCurrencyTold(*plan.checked, currencies))
            out.push_back(plan.checked->fileYear);
        return out;
    }
    if (!plan.checked || !plan.choice.everything || customersOnly(plan.choice) || !plan.checked->hasPortfolio)
        return out;
    shell::YearCurrencies currencies(ctx);
    for (const QString &year : detail::yearsNotHad(ctx, plan.checked->facts))
        if (!detail::currencyOfYearNotHad(year, plan.checked->facts, currencies, {}))
            out.push_back(year);
    return out;
}

QString currencyQuestionLead(const QString &year)
{
    return str(CurrencyQuestionLead).arg(year);
}

QString currencyQuestionLead(const ImportPlan &plan, const QString &year)
{
    return plan.choice.everything ? currencyQuestionLead(year) : str(FileCurrencyQuestionLead).arg(year);
}

QString closingMessage(const ImportOutcome &outcome, int skippedLines)
{
    // The process list goes with the window once the box is answered: the
    // box says what the run did beyond its own year, and the currency of
    // each year the company does not have that it brought.
    QString out = str(6611);
    QStringList added;
    for (const auto &[kind, rows] : outcome.added) {
        const strings::CountedText text = kind == Kind::Customers ? CustomersAdded
            : kind == Kind::Suppliers                             ? SuppliersAdded
            : outcome.accountsReplaced                            ? AccountsReplaced
                                                                  : AccountsAdded;
        added << str(text, rows).arg(rows);
    }
    if (!added.isEmpty())
        out += QStringLiteral("\n\n") + added.join(u'\n');
    if (!outcome.convertedFrom.isEmpty())
        out += QStringLiteral("\n\n")
            + str(AmountsConverted)
                  .arg(outcome.convertedFrom, shell::currencyName(outcome.convertedFromWholeUnits),
                      shell::currencyName(!outcome.convertedFromWholeUnits));
    if (!outcome.answeredYear.isEmpty())
        if (const QString told = shell::currencyAnsweredText(outcome.answeredYear, outcome.answered); !told.isEmpty())
            out += QStringLiteral("\n\n") + told;
    const auto namesOf = [](const QStringList &names) {
        QString told = names.first(std::min(names.size(), kNamesTold)).join(QStringLiteral(", "));
        if (names.size() > kNamesTold)
            told += u' ' + str(NamesMore).arg(names.size() - kNamesTold);
        return told;
    };
    for (const auto &[kind, names] : outcome.balancesLeft)
        out += QStringLiteral("\n\n")
            + str(kind == Kind::Customers ? CustomersBalanceLeft : SuppliersBalanceLeft, names.size())
                  .arg(names.size())
                  .arg(namesOf(names));
    for (const auto &[kind, names] : outcome.balancesCarried)
        out += QStringLiteral("\n\n")
            + str(kind == Kind::Customers ? CustomersBalanceCarried : SuppliersBalanceCarried, names.size())
                  .arg(names.size())
                  .arg(namesOf(names), outcome.yearBefore);
    for (const QString &told : outcome.carriedBefore)
        out += QStringLiteral("\n\n") + told;
    const auto currencyOf = [&](const QString &year) {
        const auto it = outcome.currencies.find(year);
        return it == outcome.currencies.end() ? QString() : shell::currencyName(it->second);
    };
    for (const auto &[year, rows] : outcome.keptOwn)
        out += QStringLiteral("\n\n") + str(KeptOwnRows, rows).arg(year).arg(rows);
    for (const auto &[year, rows] : outcome.broughtIn)
        out += QStringLiteral("\n\n") + str(BroughtRows, rows).arg(year).arg(rows).arg(currencyOf(year));
    for (const auto &[year, whole] : outcome.currencies)
        if (!outcome.broughtIn.count(year))
            out += QStringLiteral("\n\n") + str(BroughtCollectionsOnly).arg(year, shell::currencyName(whole));
    for (const QString &year : outcome.answersOverruled)
        if (const auto it = outcome.currencies.find(year); it != outcome.currencies.end())
            out += QStringLiteral("\n\n") + shell::currencyNotedElsewhereText(year, it->second);
    if (skippedLines > 0)
        out += QStringLiteral("\n\n") + str(SkippedLines, skippedLines).arg(skippedLines);
    return out;
}

QString faultText(const Fault &f)
{
    QString reason;
    switch (f.reason) {
    case Reason::NotWhole:
        reason = str(9952);
        break;
    case Reason::OutOfRange:
        reason = str(9953);
        break;
    case Reason::NotAmount:
        reason = str(9954);
        break;
    case Reason::NotFlag:
        reason = str(9955);
        break;
    case Reason::TooLong:
        reason = str(9956);
        break;
    case Reason::Empty:
        reason = str(9957);
        break;
    case Reason::UnknownTable:
        reason = str(9958);
        break;
    case Reason::MissingTable:
        reason = str(9959);
        break;
    case Reason::RepeatedKey:
        reason = str(9960);
        break;
    case Reason::NotDate:
        reason = str(9965);
        break;
    case Reason::KeyTaken:
        reason = str(9966);
        break;
    case Reason::NoFreeNumber:
        reason = str(9967);
        break;
    case Reason::LineTooLong:
        reason = str(9970).arg(f.length).arg(f.kindLength);
        break;
    case Reason::CutLine:
        reason = str(9971).arg(f.length).arg(f.kindLength);
        break;
    case Reason::LoneCarriageReturn:
        reason = str(9972);
        break;
    case Reason::BadByte:
        reason = str(9973);
        break;
    case Reason::NoData:
        return str(9974);
    case Reason::Unreadable:
        return str(9962) + QStringLiteral(" (") + f.value + QLatin1Char(')');
    }
    if (!f.value.isEmpty())
        reason += QStringLiteral(": \u00ab") + f.value + QStringLiteral("\u00bb");
    if (f.firstLine > 0)
        reason += QLatin1Char(' ') + str(9969).arg(f.firstLine);
    // A fault of the whole line names the line; one with no field, the account's table.
    const bool ofTheLine
        = f.reason == Reason::LineTooLong || f.reason == Reason::CutLine || f.reason == Reason::LoneCarriageReturn;
    const QString field = !f.field.isEmpty() ? f.field : ofTheLine ? str(9976) : str(9961);
    return str(9950).arg(f.line).arg(f.column).arg(field, reason);
}

QString faultsMessage(const std::vector<Fault> &faults)
{
    // Nothing wrong in what the file says: it says nothing.
    if (faults.size() == 1 && faults.front().reason == Reason::NoData)
        return faultText(faults.front());
    constexpr std::size_t shown = 10;
    QString out = str(9963);
    for (std::size_t i = 0; i < faults.size() && i < shown; ++i)
        out += QLatin1Char('\n') + faultText(faults[i]);
    if (faults.size() > shown)
        out += QLatin1Char('\n')
            + str(MoreFaults, static_cast<qint64>(faults.size() - shown)).arg(faults.size() - shown);
    return out;
}

namespace detail {

bool fileCurrencyMatters(const CheckedFile &checked)
{
    return !checked.fileYear.isEmpty() && checked.fileAmounts;
}

std::optional<bool> fileCurrencyTold(const CheckedFile &checked, shell::YearCurrencies &currencies)
{
    if (!fileCurrencyMatters(checked))
        return std::nullopt;
    if (const std::optional<bool> told = shell::carriedWholeUnitsTold(checked.fileYear, checked.fileWithCents))
        return told;
    return currencies.wholeUnits(checked.fileYear);
}

void readRowsAgain(const store::YearContext &ctx, const ImportPlan &plan, bool progressItems,
    const std::function<void(ImportRow &&row)> &take)
{
    const auto changed = [] { return std::runtime_error(str(9977).toStdString()); };
    QFile f(text::pathText(plan.file));
    if (!f.open(QIODevice::ReadOnly))
        throw changed();
    ImportPlan again;
    again.choice = plan.choice;
    Checker checker(ctx, *plan.checked, again, take, progressItems);
    int number = 0;
    std::size_t digest = 0;
    const bool read = readLines(
        f,
        [&](QByteArrayView line, bool ended) {
            checker.line(++number, line, ended);
            if (!again.faults.empty())
                throw changed();
        },
        digest);
    if (!read || digest != plan.checked->digest || again.rowCount != plan.rowCount)
        throw changed();
}

} // namespace detail

} // namespace exchange
