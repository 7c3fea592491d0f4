// Who a client or supplier of another year is. Each year keeps its own
// register, so two years may give one number to two parties, or two numbers
// to one, and clerks keep two years' registers apart in small ways (a NIF
// with its country code, a name without its accents). A row of another year
// (a receivable, a payable, a movement that settles that year's invoice)
// carries its party's number in that year's register: it is named from that
// register, and it is a party of the open year where the two agree on who
// it is as a clerk would: the same NIF as the tax office reads it, where
// both have one that tells a party; else the same name, folded; among
// several of that name, the one that writes it alike (accents and eñe
// kept). The number alone never decides, and a row is never two parties'.
// Before the rule, each later year's record of the year before's parties
// (years/record.h) decides: a party it held from its creation on,
// took in once, or the clerk chose, under whatever name the clerk gives her
// there, while she is still in its register. A clerk's no to one party
// keeps the row from that party alone.
// The open year's own rows (and those without a year) are its register's by
// number. A year the company does not have (not listed: an import of
// everything brought its rows, or it was let go, whatever folder of it is
// left) names its parties as the first year after it that the company
// lists, whose register was carried from it. A year whose register cannot be read (away, being deleted) tells
// nobody's name: its rows are named by number and year, and are left out of
// any party's rows, which the caller tells, with why each row is nobody's
// (RowOwner).
#pragma once

#include "platform/dao/database.h"
#include "store/store_context.h"
#include "years/fiscal_year.h"
#include "years/record.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace shell {

enum class PartyKind { Client, Supplier };

// The register of kind in a year's gest.mdb: its table, and its key column.
inline QLatin1String registerTable(PartyKind kind)
{
    return QLatin1String(kind == PartyKind::Client ? "Clients" : "Proveidors");
}
inline QLatin1String registerKey(PartyKind kind)
{
    return QLatin1String(kind == PartyKind::Client ? "client" : "proveidor");
}

// A party as its year's register holds it.
struct PartyEntry {
    QString nom;
    QString nif;
};

// A NIF as the tax office reads it: blanks, dots, dashes and letter case
// dropped, and a leading "ES" country code ("ES B-16161616" is "B16161616").
QString nifKey(const QString &nif);
// Whether a NIF so read can tell a party: a placeholder (no digits, or all
// of them zeros, as on counter sales) tells nobody.
bool nifTells(const QString &key);
// A name as a clerk reads it: accents, letter case and punctuation dropped,
// blanks one between words ("Hnos. Pérez, S.L. " is "HNOS PEREZ SL").
QString nameKey(const QString &nom);
// A name as it is written: letter case, punctuation and extra blanks aside,
// accents and eñe kept ("José Peña, S.L." is "JOSÉ PEÑA SL", not "JOSE PENA SL").
QString writtenKey(const QString &nom);

// Whether two years' entries can be one party, neither NIF shared by
// another party of its register: the same NIF where both have one that tells
// a party, else the same name folded. An entry with neither is nobody's.
// Where several parties of a register pass with one entry, ownerOf() tells
// them apart.
bool sameParty(const PartyEntry &a, const PartyEntry &b);

// Why a row of another year is no party's of the open year.
enum class NobodyWhy {
    None, // it is a party's
    Unread, // its year's register, or the open year's, cannot be read
    NumberUnknown, // its year's register has no party of its number
    NifDiffers, // a party of its name has another NIF
    NoNamesake, // no party has its NIF or its name
    Namesakes, // several answer to its name, and neither the writing nor its number tells which
    SaidNone, // the clerk said it is none of the later year's (years/record.h)
    Refused, // the clerk said it is not the party that answers to it, and no other does
    NamesakesBefore, // another party of its own year answers to its name: the clerk says which when she types her
    RecordGone, // the later year's record names a party of its own that its register no longer has
};
// Who a row of another year is: the party of the open year, or why nobody.
struct RowOwner {
    std::optional<qint64> party;
    NobodyWhy why = NobodyWhy::None;
    // Namesakes: the parties it may be (those that write its name alike,
    // else every one of its name), for a step that must not take it as
    // none of theirs (a party's deletion). Refused: those the clerk said it
    // is not.
    std::vector<qint64> namesakes;
    // The year whose register or record the reason speaks of (the open
    // year, unless a record of a year between said it).
    QString of;
};
// The reason as the user is told it ("su NIF no es el del cliente de su
// nombre en el ejercicio 2009"), in the interface language; empty for None.
// year: the year whose register or record it speaks of; names: the parties
// the clerk said it is not (Refused).
QString nobodyWhyText(PartyKind kind, NobodyWhy why, const QString &year, const QStringList &names = {});

// A party of a year whose register cannot be read, or lacks its number:
// "cliente nº 3 del ejercicio 2025" in the interface language.
QString partyOfYearText(PartyKind kind, qint64 number, const QString &year);

// The name of the party number in the register of schema (gest.mdb as db
// names it); empty where the register lacks it. Throws dao::Error.
QString registerName(dao::Database &db, const QString &schema, PartyKind kind, qint64 number);

// The registers of one kind of the company's years, each read whole once
// and let go at once: what uses this holds no other year's file. Not for
// steps that write on what it read: a register changes while a window shows.
class YearParties {
public:
    // The open year's register is read from openYearDir (a year being made
    // is not in its place yet); another year's from its folder in
    // companyDir, unless it is away (YearsAway).
    YearParties(std::filesystem::path companyDir, QString openYear, std::filesystem::path openYearDir, PartyKind kind);
    YearParties(const store::YearContext &ctx, PartyKind kind);

    const QString &openYear() const { return m_openYear; }
    PartyKind kind() const { return m_kind; }

    // An entry as the rule reads it: its NIF read (empty where it does not
    // tell a party: none, a placeholder, or one another party of the same
    // register shares), its name folded and as written.
    struct Entry {
        QString nom;
        QString nif;
        QString name;
        QString written;
        // Its NIF read, kept where another party of the register shares it:
        // two entries written alike under one NIF are one party kept twice.
        QString keptNif;
    };
    // The year's register, the first entry of each number as a look-up by
    // number gives it; nullptr when it cannot be read. A row without a year
    // is the open year's.
    using Register = std::unordered_map<qint64, Entry>;
    // A register as read, shared by whoever reads it unchanged.
    using SharedRegister = std::shared_ptr<const Register>;
    const Register *registerOf(const QString &year);

    // A register read whole from table (Clients or Proveidors as db names
    // it): a step reads the open year's inside its own transaction. With
    // also, a party not written yet counts in it under that number (one no
    // row of another year carries), as if it were. Throws dao::Error.
    static SharedRegister readRegister(dao::Database &db, const QString &table, PartyKind kind,
        const std::optional<std::pair<qint64, PartyEntry>> &also = std::nullopt);
    // Parties written into a register a step read, as a read of it now
    // would give them: each new number's entry, and which NIFs tell a party.
    static void addToRegister(Register &entries, const std::vector<std::pair<qint64, Entry>> &added);
    // The year's register as a step read it, in place of any read before.
    void setRegister(const QString &year, Register entries);
    void setRegister(const QString &year, SharedRegister entries);
    // What the company's record keeps of the year before's parties for
    // year, as a step read it, in place of any read before.
    void setKnown(const QString &year, PartiesKnown known);
    // The open year follows year (the year before it, or the company's last
    // before the years gone between), whatever the record read says: its
    // record (setKnown()) names year's parties.
    void followsFrom(const QString &year);
    // Which year each year follows, as a step read the company's record
    // already (in its own transaction), in place of reading it again.
    void setFollowed(std::map<QString, QString> followed);
    // The company's record of who is who, read now through a step's own
    // connection to cartera.mdb (schema, as it names it), where the step
    // reads the company's files meanwhile: nothing of it is read later.
    void readRecordThrough(dao::Database &db, const QString &schema);
    // Only what names the parties of the years after `after` as the open
    // year's: for a step whose rows of other years are of those years.
    void readRecordThrough(dao::Database &db, const QString &schema, const QString &after);
    // The same on its own connection, before a step begins to read the
    // company's files (a listing whose query names its rows through this).
    void readRecordNow() { readRecord(); }

    // A listed year whose register could not be read.
    struct UnreadYear {
        QString year;
        bool away = false; // its folder missing or short of its files (yearsMissing())
        std::filesystem::path file; // its register, where not away
        int code = 0; // the engine's result code
        QString words; // the engine's words
    };
    // Every other listed year's register read now, at once, for a step that
    // must not read one later (a deletion, before its transaction): nullopt
    // when each was read, else the first year away or whose register could
    // not be read (damaged, or held by another program past the wait). From
    // then on no file is read: the open year's register is the step's to
    // give (setRegister()), and a row of a year not read is nobody's
    // (Unread): a year being deleted, as always; one not listed is named by
    // the listed year after it, whatever folder of it is left.
    std::optional<UnreadYear> readOtherYears();

    // The name a row of year shows for its party: its own year's register's;
    // partyOfYearText() when that register cannot be read or, for another
    // year, lacks the number; empty for a number the open year's lacks.
    QString nameOf(const QString &year, qint64 number);

    // A row of year that no party of the open year is, as it is told: its
    // name in its year's register with its number and year ("Àngels Ribas
    // (cliente nº 17 del ejercicio 2008)"), or those alone.
    QString toldName(const QString &year, qint64 number);

    // An entry of a register the rule reads no file of (a party an import
    // brings): its NIF where it tells a party, its name folded and as written.
    static Entry entryOf(const QString &nom, const QString &nif);
    // The one party of the open year such an entry is, as owner() decides for
    // a row of another year whose party it is (number: its number there).
    RowOwner ownerOfEntry(const Entry &entry, qint64 number);

    // The one party of the open year a row of year is. First the later
    // years' records, year by year up to the open one: the party each says
    // it is, where that party is still in its register, whatever name or
    // NIF either year gives her now. Where a record says nothing (or its
    // party is gone), the rule decides from the last party reached: the one
    // whose NIF tells the same party; else the one whose folded name is the
    // same (where either has no NIF that tells); among several of that
    // name, the one that writes it as the row's party does (accents and eñe
    // kept; letter case, blanks and punctuation aside); among several so
    // written, the one at the row's number; among several so written that
    // are one party kept twice (one NIF, the row's party's where it has one:
    // a partial import adds a party the year has again), the first; never
    // one the clerk said it is not; else nobody, and why. A party a record
    // says is none of its year's is nobody's.
    RowOwner owner(const QString &year, qint64 number);
    // Why a row is nobody's, as the user is told it, naming the years and
    // the parties the clerk said it is not.
    QString whyText(const RowOwner &owner);
    // The party alone: nullopt when nobody of the open year is the row's.
    std::optional<qint64> ownerOf(const QString &year, qint64 number) { return owner(year, number).party; }

private:
    // Each entry's NIF where it tells a party: kept, and shared by no other.
    static void shareNifs(Register &entries);
    const QString &yearOf(const QString &year) const { return year.isEmpty() ? m_openYear : year; }
    // The year whose register names the parties of a year the company does
    // not have (not listed); nullopt for any other year, or none after it.
    std::optional<QString> standIn(const QString &year);
    SharedRegister read(const std::filesystem::path &file);
    // The year's gest.mdb, as a look-up reads it; empty when it is away.
    std::filesystem::path fileOf(const QString &year) const;
    // What year's register keeps of the year before's parties; nullptr where
    // it cannot be read.
    const PartiesKnown *knownOf(const QString &year);
    // Which year each year follows, as the company's record says (read once).
    std::map<QString, QString> &followed();
    // The company's record of its side, every year's, read once.
    void readRecord();
    // read on a short connection of its own to the company's record.
    void withRecord(const std::function<void(dao::Database &, const QString &)> &read);
    // The year a year follows; empty for none.
    QString beforeOf(const QString &year);
    QString yearBefore();
    // Where the later years' records lead a row of year: the last year
    // they reach, the party there, and why they go no further.
    struct Followed {
        QString year;
        qint64 number = 0;
        const Entry *entry = nullptr;
        NobodyWhy stop = NobodyWhy::None; // SaidNone, RecordGone, or None (the record says nothing)
        QString of; // the year whose record stopped it
    };
    Followed followKnown(const QString &year, qint64 number, const Entry &entry);
    RowOwner decide(const QString &year, qint64 number);
    // By the rule alone, none of refused (the clerk said it is not them).
    RowOwner decide(const Entry &entry, qint64 number, const std::set<qint64> *refused = nullptr);
    // The open year's register by NIF and by name, for owner().
    void index();

    std::filesystem::path m_companyDir;
    QString m_openYear;
    std::filesystem::path m_openYearDir;
    PartyKind m_kind;
    YearsAway m_away;
    std::map<QString, SharedRegister> m_registers; // null where it cannot be read
    std::map<QString, std::optional<PartiesKnown>> m_known;
    std::optional<std::map<QString, QString>> m_followed;
    bool m_recordRead = false;
    dao::Database *m_recordDb = nullptr;
    QString m_recordSchema;
    bool m_readsNoFile = false; // readOtherYears() read what there is to read
    std::optional<std::vector<QString>> m_listed; // read once, for standIn()
    struct Index {
        std::unordered_map<QString, qint64> byNif;
        std::unordered_multimap<QString, qint64> byName;
    };
    // The index of a register, made once for every step that reads it unchanged.
    static std::shared_ptr<const Index> indexOf(const SharedRegister &entries);
    std::shared_ptr<const Index> m_index; // null until owner() asks
    // Each other year's row once decided.
    std::map<std::pair<QString, qint64>, RowOwner> m_owners;
};

// Text numbers.
inline constexpr int ClientOfYear = 9501; // %1 the number, %2 the year
inline constexpr int SupplierOfYear = 9502;
// Why a row is nobody's, a client's text and a supplier's for each
// NobodyWhy from Unread on, in its order.
inline constexpr int NobodyWhyTexts = 1400;
// From SaidNone on, a client's and a supplier's each.
inline constexpr int SaidNoneTexts = 1415;
inline constexpr int RefusedTexts = 1417; // %1 the year, %2 the parties
inline constexpr int NamesakesBeforeTexts = 1423; // %1 the later year
inline constexpr int RecordGoneTexts = 1425; // %1 the year

} // namespace shell
