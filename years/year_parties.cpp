#include "years/year_parties.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/file_marks.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

namespace fs = std::filesystem;

QString nifKey(const QString &nif)
{
    QString key;
    key.reserve(nif.size());
    for (const QChar c : nif)
        if (c.isLetterOrNumber())
            key += c.toUpper();
    // A Spanish NIF never begins with two letters: "ES" there is the country.
    if (key.size() > 2 && key.startsWith(QLatin1String("ES")))
        key.remove(0, 2);
    return key;
}

bool nifTells(const QString &key)
{
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
}

namespace {

// A name's letters and digits upper-cased, one blank between words, in the
// normalization form given; accents kept only where they stay marks of their own.
QString lettersOf(const QString &nom, QString::NormalizationForm form, bool marks)
{
    const QString text = nom.normalized(form);
    QString key;
    key.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || (marks && c.isMark())) {
            if (blank && !key.isEmpty())
                key += QLatin1Char(' ');
            blank = false;
            key += c.toUpper();
        } else if (c.isSpace()) {
            blank = true;
        }
        // Punctuation goes.
    }
    return key;
}

} // namespace

QString nameKey(const QString &nom)
{
    // Accents are marks once the letter is taken apart, and go.
    return lettersOf(nom, QString::NormalizationForm_KD, false);
}

QString writtenKey(const QString &nom)
{
    return lettersOf(nom, QString::NormalizationForm_C, true);
}

namespace {

bool sameFolded(const QString &nifA, const QString &nameA, const QString &nifB, const QString &nameB)
{
    if (!nifA.isEmpty() && !nifB.isEmpty())
        return nifA == nifB;
    return !nameA.isEmpty() && nameA == nameB;
}

QString tellingNif(const QString &nif)
{
    QString key = nifKey(nif);
    return nifTells(key) ? key : QString();
}

} // namespace

bool sameParty(const PartyEntry &a, const PartyEntry &b)
{
    return sameFolded(tellingNif(a.nif), nameKey(a.nom), tellingNif(b.nif), nameKey(b.nom));
}

QString nobodyWhyText(PartyKind kind, NobodyWhy why, const QString &year, const QStringList &names)
{
    const int side = kind == PartyKind::Client ? 0 : 1;
    switch (why) {
    case NobodyWhy::None:
        return {};
    case NobodyWhy::SaidNone:
        return strings::str(SaidNoneTexts + side).arg(year);
    case NobodyWhy::Refused:
        return strings::str(RefusedTexts + side).arg(year, names.join(QStringLiteral(", ")));
    case NobodyWhy::NamesakesBefore:
        return strings::str(NamesakesBeforeTexts + side).arg(year);
    case NobodyWhy::RecordGone:
        return strings::str(RecordGoneTexts + side).arg(year);
    default:
        break;
    }
    // A client's text and a supplier's for each reason, in the enum's order.
    const int order = static_cast<int>(why) - static_cast<int>(NobodyWhy::Unread);
    QString text = strings::str(NobodyWhyTexts + 2 * order + side);
    return text.contains(QLatin1String("%1")) ? text.arg(year) : text;
}

QString partyOfYearText(PartyKind kind, qint64 number, const QString &year)
{
    return strings::str(kind == PartyKind::Client ? ClientOfYear : SupplierOfYear).arg(number).arg(year);
}

QString registerName(dao::Database &db, const QString &schema, PartyKind kind, qint64 number)
{
    return db
        .scalar(QStringLiteral("SELECT nom FROM %1.%2 WHERE %3 = ?")
                    .arg(dao::sqlName(schema), registerTable(kind), registerKey(kind)),
            {number})
        .toString();
}

YearParties::YearParties(fs::path companyDir, QString openYear, fs::path openYearDir, PartyKind kind)
    : m_companyDir(std::move(companyDir))
    , m_openYear(std::move(openYear))
    , m_openYearDir(std::move(openYearDir))
    , m_kind(kind)
    , m_away(m_companyDir)
{
}

YearParties::YearParties(const store::YearContext &ctx, PartyKind kind)
    : YearParties(ctx.companyDir, ctx.year(), ctx.yearDir, kind)
{
}

namespace {

// A register's rows as stored (number, name, NIF), one after another, each
// field with its length: two reads that give the same bytes read the same
// register, and one whose bytes begin with another's read that register and
// more.
class StoredRows {
public:
    void add(const dao::Statement &st)
    {
        const qint64 number = st.column(0).toLong();
        m_bytes.append(reinterpret_cast<const char *>(&number), sizeof number);
        field(st, 1);
        field(st, 2);
    }
    const std::string &bytes() const { return m_bytes; }
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    // The rows from the byte at (a row's start) on, as a register reads them.
    template <class Each> void from(std::size_t at, Each each) const
    {
        std::size_t p = at;
        while (p < m_bytes.size()) {
            qint64 number = 0;
            std::memcpy(&number, m_bytes.data() + p, sizeof number);
            p += sizeof number;
            const QString nom = text(p), nif = text(p);
            each(number, nom, nif);
        }
    }

private:
    // A text as stored, else as a value reads it; null apart from empty.
    void field(const dao::Statement &st, int column)
    {
        const dao::RawField f = st.raw(column);
        std::string_view text = f.text;
        QByteArray other;
        if (f.type != dao::RawField::Type::Text && f.type != dao::RawField::Type::Null) {
            other = st.column(column).toString().toUtf8();
            text = std::string_view(other.constData(), static_cast<std::size_t>(other.size()));
        }
        m_bytes.push_back(f.type == dao::RawField::Type::Null ? '\0' : '\1');
        const auto size = static_cast<quint32>(text.size());
        m_bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
        m_bytes.append(text);
    }
    QString text(std::size_t &p) const
    {
        const bool null = m_bytes[p] == '\0';
        quint32 size = 0;
        std::memcpy(&size, m_bytes.data() + p + 1, sizeof size);
        p += 1 + sizeof size;
        const QString out = null ? QString() : QString::fromUtf8(m_bytes.data() + p, static_cast<qsizetype>(size));
        p += size;
        return out;
    }

    std::string m_bytes;
};

// The registers this thread read last, by their rows as stored: most reads
// find a register nobody changed since, or one that only grew, and take its
// entries from here instead of folding every name again.
struct RegisterRead {
    std::string rows;
    YearParties::SharedRegister entries;
};
std::vector<RegisterRead> &registersRead()
{
    thread_local std::vector<RegisterRead> read;
    return read;
}
constexpr std::size_t kRegistersKept = 8;

} // namespace

YearParties::SharedRegister YearParties::readRegister(
    dao::Database &db, const QString &table, PartyKind kind, const std::optional<std::pair<qint64, PartyEntry>> &also)
{
    const bool clients = kind == PartyKind::Client;
    std::vector<RegisterRead> &kept = registersRead();
    StoredRows rows;
    if (!kept.empty())
        rows.reserve(kept.back().rows.size() + 1024);
    dao::Statement st = db.prepare(QStringLiteral("SELECT %1, nom, %2 FROM %3 ORDER BY rowid")
                                       .arg(registerKey(kind), QLatin1String(clients ? "NIF" : "nif"), table));
    while (st.next())
        rows.add(st);
    const std::string &bytes = rows.bytes();
    // The longest register read before that these rows begin with.
    auto before = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->rows.size() <= bytes.size() && std::string_view(bytes).substr(0, it->rows.size()) == it->rows
            && (before == kept.end() || it->rows.size() > before->rows.size()))
            before = it;
    SharedRegister entries;
    if (before != kept.end() && before->rows.size() == bytes.size()) {
        entries = before->entries;
        std::rotate(before, before + 1, kept.end());
    } else {
        Register grown;
        std::size_t at = 0;
        if (before != kept.end()) {
            grown = *before->entries;
            at = before->rows.size();
        }
        rows.from(at, [&](qint64 number, const QString &nom, const QString &nif) {
            grown.try_emplace(number, entryOf(nom, nif));
        });
        shareNifs(grown);
        entries = std::make_shared<const Register>(std::move(grown));
        if (before != kept.end() && before->rows.size() * 2 >= bytes.size()) {
            before->rows = bytes;
            before->entries = entries;
            std::rotate(before, before + 1, kept.end());
        } else {
            if (kept.size() >= kRegistersKept)
                kept.erase(kept.begin());
            kept.push_back({bytes, entries});
        }
    }
    if (also && !entries->count(also->first)) {
        Register with = *entries;
        with.try_emplace(also->first, entryOf(also->second.nom, also->second.nif));
        shareNifs(with);
        return std::make_shared<const Register>(std::move(with));
    }
    return entries;
}

namespace {

// A name folds, and a NIF reads, the same every time: each carry reads two
// registers whole, most of whose entries this program has read before.
template <class Key> const Key &keptKey(const QString &text, Key (*make)(const QString &))
{
    thread_local std::unordered_map<QString, Key> kept;
    if (kept.size() > 100000)
        kept.clear();
    auto it = kept.find(text);
    if (it == kept.end())
        it = kept.emplace(text, make(text)).first;
    return it->second;
}

struct NameKeys {
    QString name, written;
};

NameKeys namesOf(const QString &nom)
{
    return {nameKey(nom), writtenKey(nom)};
}

} // namespace

YearParties::Entry YearParties::entryOf(const QString &nom, const QString &nif)
{
    const QString telling = keptKey(nif, &tellingNif);
    const NameKeys &names = keptKey(nom, &namesOf);
    return {nom, telling, names.name, names.written, telling};
}

void YearParties::addToRegister(Register &entries, const std::vector<std::pair<qint64, Entry>> &added)
{
    for (const auto &[number, entry] : added)
        entries.try_emplace(number, entry);
    shareNifs(entries);
}

void YearParties::shareNifs(Register &entries)
{
    // A NIF two parties of the register share (two branches of one firm)
    // tells neither: their names do.
    std::unordered_map<QString, int> shared;
    for (auto &[number, entry] : entries) {
        entry.nif = entry.keptNif;
        if (!entry.nif.isEmpty())
            ++shared[entry.nif];
    }
    for (auto &[number, entry] : entries)
        if (!entry.nif.isEmpty() && shared[entry.nif] > 1)
            entry.nif.clear();
}

namespace {

store::InvoiceSide sideOf(PartyKind kind)
{
    return kind == PartyKind::Client ? store::InvoiceSide::Issued : store::InvoiceSide::Received;
}

YearParties::SharedRegister readFile(const fs::path &file, PartyKind kind)
{
    if (!text::pathExists(file))
        throw dao::Error::missingFile(file);
    dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
    dao::ReadTransaction read(db);
    return YearParties::readRegister(db, registerTable(kind), kind);
}

} // namespace

YearParties::SharedRegister YearParties::read(const fs::path &file)
{
    // A register that cannot be read (its year going while this looks) tells
    // nobody's name; a step that must not take it so reads with readOtherYears().
    try {
        return readFile(file, m_kind);
    } catch (const dao::Error &) {
        return nullptr;
    }
}

fs::path YearParties::fileOf(const QString &year) const
{
    return text::resolvePath((year == m_openYear ? m_openYearDir : m_companyDir / year.toStdString()) / "gest.mdb");
}

void YearParties::setRegister(const QString &year, Register entries)
{
    setRegister(year, std::make_shared<const Register>(std::move(entries)));
}

void YearParties::setRegister(const QString &year, SharedRegister entries)
{
    m_registers[yearOf(year)] = std::move(entries);
    // What was decided on the register it replaces goes with it.
    m_owners.clear();
    m_index.reset();
}

void YearParties::setKnown(const QString &year, PartiesKnown known)
{
    m_known[yearOf(year)] = std::move(known);
    m_owners.clear();
}

void YearParties::followsFrom(const QString &year)
{
    followed()[m_openYear] = year;
    m_owners.clear();
}

void YearParties::setFollowed(std::map<QString, QString> followed)
{
    m_followed = std::move(followed);
    m_owners.clear();
}

std::map<QString, QString> &YearParties::followed()
{
    if (!m_followed) {
        m_followed.emplace();
        if (!m_readsNoFile && !m_recordRead)
            withRecord([&](dao::Database &db, const QString &schema) {
                *m_followed = followedYears(db, schema, sideOf(m_kind));
            });
    }
    return *m_followed;
}

void YearParties::withRecord(const std::function<void(dao::Database &, const QString &)> &read)
{
    const fs::path record = text::resolvePath(m_companyDir / "cartera.mdb");
    if (!text::pathExists(record))
        return;
    // Read while the step holds a year's files, it could wait on a program
    // committing across both: every step reads it before (readRecordNow())
    // or through its own connection (readRecordThrough()). The tests run
    // strict, so that a step that does not is found.
    static const bool strict = qEnvironmentVariableIsSet("VELMORA_STRICT_ORDER");
    if (strict && dao::holdsAnyFile())
        throw std::logic_error("the company's record read while the step holds other files");
    // A record that cannot be read fails the step: who is who is never
    // decided as if it held nothing.
    dao::Database db = dao::Database::open(record, dao::OpenMode::ReadOnly);
    dao::ReadTransaction reading(db);
    read(db, QStringLiteral("main"));
}

void YearParties::readRecord()
{
    if (m_recordRead)
        return;
    m_recordRead = true;
    if (!m_followed)
        m_followed.emplace();
    if (m_readsNoFile)
        return;
    const auto readFrom = [&](dao::Database &db, const QString &schema) {
        for (auto &[year, known] : everyPartiesKnown(db, schema, sideOf(m_kind)))
            m_known.try_emplace(year, std::move(known));
        for (const auto &[year, before] : followedYears(db, schema, sideOf(m_kind)))
            m_followed->try_emplace(year, before);
    };
    // Through the connection of a step that reads the company's files
    // already: a second one could wait on another program's commit that
    // waits on the step's own read.
    if (m_recordDb)
        readFrom(*m_recordDb, m_recordSchema);
    else
        withRecord(readFrom);
}

void YearParties::readRecordThrough(dao::Database &db, const QString &schema)
{
    m_recordDb = &db;
    m_recordSchema = schema;
    readRecord();
    m_recordDb = nullptr;
}

void YearParties::readRecordThrough(dao::Database &db, const QString &schema, const QString &after)
{
    if (m_readsNoFile || m_recordRead)
        return;
    const store::InvoiceSide side = sideOf(m_kind);
    if (!m_followed)
        m_followed.emplace(followedYears(db, schema, side));
    const auto read = [&](const QString &year) {
        if (year > after && year <= m_openYear && !m_known.count(year))
            m_known.emplace(year, partiesKnown(db, schema, side, year));
    };
    for (const auto &[year, before] : *m_followed)
        read(year);
    read(m_openYear);
    m_owners.clear();
}

QString YearParties::beforeOf(const QString &year)
{
    const auto it = followed().find(year);
    if (it != followed().end())
        return it->second;
    // A record a step gave without saying which year it speaks of: the year before's.
    return m_known.count(year) ? store::yearFrom(year, -1) : QString();
}

QString YearParties::yearBefore()
{
    return beforeOf(m_openYear);
}

std::optional<YearParties::UnreadYear> YearParties::readOtherYears()
{
    const YearsLook look = lookAtYears(m_companyDir, m_openYear);
    if (!look.away.empty())
        return UnreadYear {look.away.front(), true};
    for (const QString &year : look.inPlace) {
        const fs::path file = fileOf(year);
        try {
            m_registers[year] = readFile(file, m_kind);
        } catch (const dao::Error &e) {
            return UnreadYear {year, false, file, e.code(), e.message()};
        }
    }
    // The company's record as it stands before the step: the step reads
    // the register itself, and the record changes only with a carry.
    readRecord();
    m_readsNoFile = true;
    m_owners.clear();
    return std::nullopt;
}

std::optional<QString> YearParties::standIn(const QString &year)
{
    if (year == m_openYear || !isYearText(year))
        return std::nullopt;
    if (!m_listed) {
        try {
            m_listed = listedYears(m_companyDir);
        } catch (const text::ItemFileError &) {
            m_listed.emplace(); // a list that cannot be read stands in for nobody
        }
        m_listed->push_back(m_openYear);
        std::sort(m_listed->begin(), m_listed->end());
    }
    // A folder the list does not name (left by a let-go, put there by hand)
    // is no year of the company's: its register names nothing.
    if (std::binary_search(m_listed->begin(), m_listed->end(), year))
        return std::nullopt;
    const auto after = std::upper_bound(m_listed->begin(), m_listed->end(), year);
    if (after == m_listed->end())
        return std::nullopt;
    return *after;
}

const YearParties::Register *YearParties::registerOf(const QString &year)
{
    const QString &y = yearOf(year);
    auto it = m_registers.find(y);
    if (it == m_registers.end()) {
        if (const std::optional<QString> by = standIn(y))
            return registerOf(*by);
        // What a step read before its transaction is all there is to read.
        SharedRegister entries;
        const bool readable = !m_readsNoFile && (y == m_openYear || (isYearText(y) && !m_away(y)));
        if (readable)
            entries = read(fileOf(y));
        it = m_registers.emplace(y, std::move(entries)).first;
    }
    return it->second.get();
}

const PartiesKnown *YearParties::knownOf(const QString &year)
{
    auto it = m_known.find(year);
    if (it == m_known.end()) {
        std::optional<PartiesKnown> known;
        if (!m_readsNoFile && !m_recordRead && isYearText(year))
            withRecord([&](dao::Database &db, const QString &schema) {
                known = partiesKnown(db, schema, sideOf(m_kind), year);
            });
        it = m_known.emplace(year, std::move(known)).first;
    }
    return it->second ? &*it->second : nullptr;
}

QString YearParties::nameOf(const QString &year, qint64 number)
{
    const QString &y = yearOf(year);
    const Register *entries = registerOf(y);
    if (!entries)
        return partyOfYearText(m_kind, number, y);
    const auto it = entries->find(number);
    if (it != entries->end())
        return it->second.nom;
    return y == m_openYear ? QString() : partyOfYearText(m_kind, number, y);
}

QString YearParties::toldName(const QString &year, qint64 number)
{
    const QString of = partyOfYearText(m_kind, number, yearOf(year));
    const QString name = nameOf(year, number);
    return name.isEmpty() || name == of ? of : name + QStringLiteral(" (") + of + QLatin1Char(')');
}

std::shared_ptr<const YearParties::Index> YearParties::indexOf(const SharedRegister &entries)
{
    // Those of the registers this thread read last, each known by the
    // register itself (never by an address a register gone may have left).
    thread_local std::vector<std::pair<std::weak_ptr<const Register>, std::shared_ptr<const Index>>> made;
    const auto same = [&](const std::weak_ptr<const Register> &w) {
        return !w.expired() && !w.owner_before(entries) && !entries.owner_before(w);
    };
    for (const auto &[of, index] : made)
        if (same(of))
            return index;
    auto index = std::make_shared<Index>();
    if (entries)
        for (const auto &[number, entry] : *entries) {
            if (!entry.nif.isEmpty())
                index->byNif.emplace(entry.nif, number);
            if (!entry.name.isEmpty())
                index->byName.emplace(entry.name, number);
        }
    std::erase_if(made, [](const auto &m) { return m.first.expired(); });
    if (made.size() >= 8)
        made.erase(made.begin());
    made.emplace_back(entries, index);
    return index;
}

void YearParties::index()
{
    registerOf(m_openYear); // read where it was not yet
    m_index = indexOf(m_registers.at(m_openYear));
}

RowOwner YearParties::owner(const QString &year, qint64 number)
{
    const QString &y = yearOf(year);
    if (y == m_openYear)
        return {number};
    const auto known = m_owners.find({y, number});
    if (known != m_owners.end())
        return known->second;
    const RowOwner decided = decide(y, number);
    m_owners.emplace(std::pair {y, number}, decided);
    return decided;
}

RowOwner YearParties::decide(const QString &year, qint64 number)
{
    const Register *entries = registerOf(year);
    const Register *open = registerOf(m_openYear);
    if (!entries || !open)
        return {std::nullopt, NobodyWhy::Unread, {}, m_openYear};
    const auto row = entries->find(number);
    if (row == entries->end())
        return {std::nullopt, NobodyWhy::NumberUnknown, {}, m_openYear};
    // A year the company never had names its rows by a later register: no record speaks of it.
    if (!m_registers.count(year))
        return decide(row->second, number);
    const Followed followed = followKnown(year, number, row->second);
    if (followed.year == m_openYear)
        return {followed.number};
    if (followed.stop == NobodyWhy::SaidNone)
        return {std::nullopt, NobodyWhy::SaidNone, {}, followed.of};
    // The record says nothing more: the rule decides from the last party it
    // reached, never one the clerk said it is not.
    const std::set<qint64> *refused = nullptr;
    if (followed.year == yearBefore())
        if (const PartiesKnown *known = knownOf(m_openYear))
            if (const auto it = known->refused.find(followed.number); it != known->refused.end())
                refused = &it->second;
    RowOwner byRule = decide(*followed.entry, followed.number, refused);
    if (!byRule.party && followed.stop == NobodyWhy::RecordGone && byRule.why == NobodyWhy::NoNamesake) {
        byRule.why = NobodyWhy::RecordGone;
        byRule.of = followed.of;
    }
    return byRule;
}

YearParties::Followed YearParties::followKnown(const QString &year, qint64 number, const Entry &entry)
{
    Followed at {year, number, &entry};
    // Only forward, each later year's record naming the parties of the year
    // it follows (across the years gone between), up to the open year's.
    for (;;) {
        std::optional<QString> y;
        const auto consider = [&](const QString &later) {
            if (later > at.year && later <= m_openYear && (!y || later < *y) && beforeOf(later) == at.year)
                y = later;
        };
        for (const auto &[later, before] : followed())
            consider(later);
        for (const auto &[later, known] : m_known)
            consider(later);
        if (!y)
            return at;
        const PartiesKnown *known = knownOf(*y);
        const Register *entries = registerOf(*y);
        if (!known || !entries)
            return at;
        const auto decided = known->decided.find(at.number);
        if (decided == known->decided.end())
            return at;
        if (decided->second <= 0) {
            at.stop = NobodyWhy::SaidNone;
            at.of = *y;
            return at;
        }
        const auto is = entries->find(decided->second);
        if (is == entries->end()) {
            at.stop = NobodyWhy::RecordGone;
            at.of = *y;
            return at;
        }
        at = {*y, is->first, &is->second};
        if (*y == m_openYear)
            return at;
    }
}

QString YearParties::whyText(const RowOwner &owner)
{
    QStringList names;
    if (owner.why == NobodyWhy::Refused)
        for (const qint64 party : owner.namesakes)
            names << nameOf(m_openYear, party);
    return nobodyWhyText(m_kind, owner.why, owner.of.isEmpty() ? m_openYear : owner.of, names);
}

RowOwner YearParties::ownerOfEntry(const Entry &entry, qint64 number)
{
    if (!registerOf(m_openYear))
        return {std::nullopt, NobodyWhy::Unread};
    return decide(entry, number);
}

RowOwner YearParties::decide(const Entry &entry, qint64 number, const std::set<qint64> *refused)
{
    const Register *open = registerOf(m_openYear);
    if (!m_index)
        index();
    // The parties the clerk said it is not are no candidates; where they
    // were all there was, that is why it is nobody's.
    std::vector<qint64> passed;
    const auto refusedOne = [&](qint64 party) {
        if (!refused || !refused->count(party))
            return false;
        passed.push_back(party);
        return true;
    };
    const auto nobody = [&](NobodyWhy why, std::vector<qint64> namesakes = {}) {
        if (!passed.empty() && why == NobodyWhy::NoNamesake) {
            std::sort(passed.begin(), passed.end());
            passed.erase(std::unique(passed.begin(), passed.end()), passed.end());
            return RowOwner {std::nullopt, NobodyWhy::Refused, std::move(passed), m_openYear};
        }
        return RowOwner {std::nullopt, why, std::move(namesakes), m_openYear};
    };
    const auto &byNifs = m_index->byNif;
    if (const auto byNif = entry.nif.isEmpty() ? byNifs.end() : byNifs.find(entry.nif);
        byNif != byNifs.end() && !refusedOne(byNif->second))
        return {byNif->second};
    // Where the NIF does not decide, the name does, once.
    std::vector<qint64> named;
    bool nifDiffers = false;
    for (auto [it, end] = m_index->byName.equal_range(entry.name); it != end; ++it) {
        const Entry &candidate = open->at(it->second);
        if (!sameFolded(entry.nif, entry.name, candidate.nif, candidate.name))
            nifDiffers = true;
        else if (!refusedOne(it->second))
            named.push_back(it->second);
    }
    if (named.size() == 1)
        return {named.front()};
    if (named.empty())
        return nobody(nifDiffers && passed.empty() ? NobodyWhy::NifDiffers : NobodyWhy::NoNamesake);
    // Namesakes once folded ("JOSE PEÑA", "JOSE PENA"): the one that writes
    // the name as the row's party does; the number only among those, which
    // registers numbered apart do not share.
    std::vector<qint64> written = named;
    std::erase_if(written, [&](qint64 n) { return open->at(n).written != entry.written; });
    if (written.size() == 1)
        return {written.front()};
    if (std::find(written.begin(), written.end(), number) != written.end())
        return {number};
    if (!written.empty()) {
        const QString &kept = open->at(written.front()).keptNif;
        if (!kept.isEmpty() && (entry.keptNif.isEmpty() || entry.keptNif == kept)
            && std::all_of(written.begin(), written.end(), [&](qint64 n) { return open->at(n).keptNif == kept; }))
            return {*std::min_element(written.begin(), written.end())};
    }
    std::sort(named.begin(), named.end());
    std::sort(written.begin(), written.end());
    return nobody(NobodyWhy::Namesakes, written.empty() ? named : written);
}

} // namespace shell
