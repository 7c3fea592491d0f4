#include "shell/companies/year_parties.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <algorithm>

namespace shell {

namespace fs = std::filesystem;

namespace {

// A NIF as written by hand: "12.345.678-z" is "12345678Z".
QString nifKey(const QString &nif)
{
    QString key;
    key.reserve(nif.size());
    for (const QChar c : nif)
        if (c.isLetterOrNumber())
            key += c.toUpper();
    return key;
}

bool hasName(const QString &nom)
{
    return !nom.trimmed().isEmpty();
}

} // namespace

bool sameParty(const PartyEntry &a, const PartyEntry &b)
{
    const QString nifA = nifKey(a.nif), nifB = nifKey(b.nif);
    if (!nifA.isEmpty() && !nifB.isEmpty())
        return nifA == nifB;
    return hasName(a.nom) && hasName(b.nom) && dao::compareNames(a.nom, b.nom) == 0;
}

QString partyOfYearText(PartyKind kind, qint64 number, const QString &year)
{
    return strings::str(kind == PartyKind::Client ? ClientOfYear : SupplierOfYear).arg(number).arg(year);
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

std::optional<YearParties::Register> YearParties::read(const fs::path &file) const
{
    if (!text::pathExists(file))
        return std::nullopt;
    const bool clients = m_kind == PartyKind::Client;
    // A register that cannot be read (its year going while this looks) tells nobody's name.
    try {
        dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
        dao::Statement st
            = db.prepare(clients ? QStringLiteral("SELECT client, nom, NIF FROM Clients ORDER BY rowid")
                                 : QStringLiteral("SELECT proveidor, nom, nif FROM Proveidors ORDER BY rowid"));
        Register entries;
        while (st.next())
            entries.try_emplace(st.column(0).toLong(), PartyEntry {st.column(1).toString(), st.column(2).toString()});
        return entries;
    } catch (const dao::Error &) {
        return std::nullopt;
    }
}

const YearParties::Register *YearParties::registerOf(const QString &year)
{
    auto it = m_registers.find(year);
    if (it == m_registers.end()) {
        std::optional<Register> entries;
        if (year == m_openYear)
            entries = read(text::resolvePath(m_openYearDir / "gest.mdb"));
        else if (isYearText(year) && !m_away(year))
            entries = read(text::resolvePath(m_companyDir / year.toStdString() / "gest.mdb"));
        it = m_registers.emplace(year, std::move(entries)).first;
    }
    return it->second ? &*it->second : nullptr;
}

QString YearParties::nameOf(const QString &year, qint64 number)
{
    const Register *entries = registerOf(year);
    if (!entries)
        return partyOfYearText(m_kind, number, year);
    const auto it = entries->find(number);
    return it == entries->end() ? QString() : it->second.nom;
}

YearParties::Rows YearParties::rowsOf(qint64 party, const std::vector<QString> &years)
{
    Rows out;
    out.keys.emplace_back(m_openYear, party);
    const Register *open = registerOf(m_openYear);
    const auto own = open ? open->find(party) : Register::const_iterator();
    for (const QString &year : years) {
        if (year == m_openYear)
            continue;
        const Register *entries = registerOf(year);
        // Without the open year's entry nobody of another year is known to be the party.
        if (!entries || !open) {
            out.unread.push_back(year);
            continue;
        }
        if (own == open->end())
            continue;
        for (const auto &[number, entry] : *entries)
            if (sameParty(own->second, entry))
                out.keys.emplace_back(year, number);
    }
    return out;
}

void YearParties::index()
{
    m_byName.emplace();
    const Register *open = registerOf(m_openYear);
    if (!open)
        return;
    for (const auto &[number, entry] : *open) {
        if (hasName(entry.nom))
            m_byName->emplace_back(entry.nom, number);
        if (const QString key = nifKey(entry.nif); !key.isEmpty())
            m_byNif.emplace(key, number);
    }
    std::sort(m_byName->begin(), m_byName->end(), [](const auto &a, const auto &b) {
        const int c = dao::compareNames(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
}

std::optional<qint64> YearParties::ownerOf(const QString &year, qint64 number)
{
    if (year == m_openYear)
        return number;
    const Register *entries = registerOf(year);
    const Register *open = registerOf(m_openYear);
    if (!entries || !open)
        return std::nullopt;
    const auto row = entries->find(number);
    if (row == entries->end())
        return std::nullopt;
    const PartyEntry &entry = row->second;
    if (const auto same = open->find(number); same != open->end() && sameParty(entry, same->second))
        return number;
    if (!m_byName)
        index();
    // The candidates by NIF and by name; the rule decides among them.
    std::optional<qint64> first;
    const auto consider = [&](qint64 candidate) {
        if ((!first || candidate < *first) && sameParty(entry, open->at(candidate)))
            first = candidate;
    };
    if (const QString key = nifKey(entry.nif); !key.isEmpty())
        for (auto [it, end] = m_byNif.equal_range(key); it != end; ++it)
            consider(it->second);
    if (hasName(entry.nom)) {
        const auto byName = std::equal_range(m_byName->begin(), m_byName->end(), std::pair {entry.nom, qint64 {0}},
            [](const auto &a, const auto &b) { return dao::compareNames(a.first, b.first) < 0; });
        for (auto it = byName.first; it != byName.second; ++it)
            consider(it->second);
    }
    return first;
}

} // namespace shell
