/*
 * Names the party of a row of any year and finds which party of the open year it is. registerOf()
 * reads a year's gest.mdb on first demand and keeps the result, a failed read included; nameOf()
 * and ownerOf() both go through it. NIFs and names are folded into keys once, while reading, and
 * ownerOf() looks those keys up in two indexes that index() builds from the open year's register.
 * Nothing kept is read again, so an object goes on telling each register as it first found it.
 */
#include "shell/companies/year_parties.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <algorithm>

namespace shell {

namespace fs = std::filesystem;

// "es-12.345.678-z" becomes "ES12345678Z", then "12345678Z". A key that is just "ES" stays whole.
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

// At least one digit from 1 to 9 is needed: "00000000T" or a word typed in the field does not
// count as a NIF, and tellingNif() then leaves the decision to the name.
bool nifTells(const QString &key)
{
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
}

// " José  Pérez, S.L. " gives "JOSE PEREZ SL": a dot or comma joins what it stood between, and
// only blanks part words.
QString nameKey(const QString &nom)
{
    const QString apart = nom.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(apart.size());
    bool blank = false;
    for (const QChar c : apart) {
        if (c.isLetterOrNumber()) {
            // A blank is written only once a letter or digit follows, so runs of blanks shrink to
            // one and none is left at either end.
            if (blank && !key.isEmpty())
                key += QLatin1Char(' ');
            blank = false;
            key += c.toUpper();
        } else if (c.isSpace()) {
            blank = true;
        }
        // Accents (marks once the letter is taken apart) and punctuation go.
    }
    return key;
}

namespace {

bool sameFolded(const QString &nifA, const QString &nameA, const QString &nifB, const QString &nameB)
{
    // Two different NIFs settle it as no, even under one name. The name counts only when a side
    // lacks its NIF, and two empty names never match.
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

QString partyOfYearText(PartyKind kind, qint64 number, const QString &year)
{
    return strings::str(kind == PartyKind::Client ? ClientOfYear : SupplierOfYear).arg(number).arg(year);
}

// Table and field names cannot be bound as parameters, so they go into the text; the number is
// bound.
QString registerName(dao::Database &db, const QString &schema, PartyKind kind, qint64 number)
{
    const bool clients = kind == PartyKind::Client;
    return db
        .scalar(QStringLiteral("SELECT nom FROM %1.%2 WHERE %3 = ?")
                    .arg(dao::sqlName(schema), QLatin1String(clients ? "Clients" : "Proveidors"),
                        QLatin1String(clients ? "client" : "proveidor")),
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

std::optional<YearParties::Register> YearParties::read(const fs::path &file) const
{
    if (!text::pathExists(file))
        return std::nullopt;
    const bool clients = m_kind == PartyKind::Client;
    Register entries;
    // A register that cannot be read (its year going while this looks) tells nobody's name.
    try {
        dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
        dao::Statement st
            = db.prepare(clients ? QStringLiteral("SELECT client, nom, NIF FROM Clients ORDER BY rowid")
                                 : QStringLiteral("SELECT proveidor, nom, nif FROM Proveidors ORDER BY rowid"));
        while (st.next()) {
            const QString nom = st.column(1).toString(), nif = st.column(2).toString();
            // try_emplace keeps the first row of a repeated number, and the order by rowid makes
            // that the lowest rowid.
            entries.try_emplace(st.column(0).toLong(), Entry {nom, tellingNif(nif), nameKey(nom)});
        }
    } catch (const dao::Error &) {
        return std::nullopt;
    }
    // A NIF two parties of the register share (two branches of one firm)
    // tells neither: their names do.
    std::unordered_map<QString, int> shared;
    // All are counted before any is cleared: with NIFs A, A and B, both A entries lose theirs and
    // B keeps its own.
    for (const auto &[number, entry] : entries)
        if (!entry.nif.isEmpty())
            ++shared[entry.nif];
    for (auto &[number, entry] : entries)
        if (!entry.nif.isEmpty() && shared[entry.nif] > 1)
            entry.nif.clear();
    return entries;
}

const YearParties::Register *YearParties::registerOf(const QString &year)
{
    const QString &y = yearOf(year);
    auto it = m_registers.find(y);
    if (it == m_registers.end()) {
        std::optional<Register> entries;
        if (y == m_openYear)
            entries = read(text::resolvePath(m_openYearDir / "gest.mdb"));
        else if (isYearText(y) && !m_away(y))
            entries = read(text::resolvePath(m_companyDir / y.toStdString() / "gest.mdb"));
        it = m_registers.emplace(y, std::move(entries)).first;
    }
    // The pointer stays good while other years are added, as a map does not move its elements;
    // ownerOf() holds two of them at once.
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
    // A number the register lacks gives an empty name in the open year, but the number and year
    // text in another.
    return y == m_openYear ? QString() : partyOfYearText(m_kind, number, y);
}

QString YearParties::toldName(const QString &year, qint64 number)
{
    const QString of = partyOfYearText(m_kind, number, yearOf(year));
    const QString name = nameOf(year, number);
    // nameOf() may already have given the number and year text, which would otherwise appear
    // twice.
    return name.isEmpty() || name == of ? of : name + QStringLiteral("  (") + of + QLatin1Char(')');
}

void YearParties::index()
{
    m_indexed = true;
    const Register *open = registerOf(m_openYear);
    if (!open)
        return;
    for (const auto &[number, entry] : *open) {
        // read() has cleared the NIFs that parties share, so a NIF leads to one number here; a
        // name may lead to several.
        if (!entry.nif.isEmpty())
            m_byNif.emplace(entry.nif, number);
        if (!entry.name.isEmpty())
            m_byName.emplace(entry.name, number);
    }
}

std::optional<qint64> YearParties::ownerOf(const QString &year, qint64 number)
{
    const QString &y = yearOf(year);
    if (y == m_openYear)
        return number;
    const auto known = m_owners.find({y, number});
    if (known != m_owners.end())
        return known->second;
    std::optional<qint64> owner;
    const Register *entries = registerOf(y);
    const Register *open = registerOf(m_openYear);
    // The empty iterator only fills the place: the test below looks at entries before it compares
    // row.
    const auto row = entries ? entries->find(number) : Register::const_iterator();
    if (entries && open && row != entries->end()) {
        if (!m_indexed)
            index();
        const Entry &entry = row->second;
        // A NIF found in the open year decides alone, whatever the name or number there.
        if (const auto byNif = entry.nif.isEmpty() ? m_byNif.end() : m_byNif.find(entry.nif); byNif != m_byNif.end()) {
            owner = byNif->second;
        } else {
            // Where the NIF does not decide, the name does, once.
            std::vector<qint64> named;
            for (auto [it, end] = m_byName.equal_range(entry.name); it != end; ++it) {
                const Entry &candidate = open->at(it->second);
                // A namesake with another NIF is dropped here; one without a NIF still agrees by
                // name.
                if (sameFolded(entry.nif, entry.name, candidate.nif, candidate.name))
                    named.push_back(it->second);
            }
            // A single namesake is taken whatever its number. With namesakes 4 and 9, a row of
            // number 9 goes to 9, and a row of number 5 to nobody.
            if (named.size() == 1)
                owner = named.front();
            else if (std::find(named.begin(), named.end(), number) != named.end())
                owner = number;
        }
    }
    m_owners.emplace(std::pair {y, number}, owner);
    return owner;
}

} // namespace shell
