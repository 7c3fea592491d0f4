// Who a client or supplier of another year is. Each year keeps its own
// register, so two years may give one number to two parties, or two numbers
// to one. A row of another year (a receivable, a payable, a movement that
// settles that year's invoice) carries its party's number in that year's
// register: it is named from that register, and it is a party of the open
// year only where both registers agree on who it is: the same NIF where both
// have one, else the same name. The number alone never decides. The open
// year's own rows are its register's by number. A year whose register
// cannot be read (away, being deleted, never in the company's folder) tells
// nobody's name: its rows are named by number and year, and are left out of
// any party's rows, which the caller tells.
#pragma once

#include "shell/companies/fiscal_year.h"
#include "store/store_context.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace shell {

enum class PartyKind { Client, Supplier };

// A party as its year's register holds it.
struct PartyEntry {
    QString nom;
    QString nif;
};

// Whether two years' entries are one party: the same NIF where both have one
// (letter case, blanks, dots and dashes aside), else the same name as the
// register compares names (dao::compareNames). An entry with neither is
// nobody's.
bool sameParty(const PartyEntry &a, const PartyEntry &b);

// A party of a year whose register cannot be read: "cliente nº 3 del
// ejercicio 2025" in the interface language.
QString partyOfYearText(PartyKind kind, qint64 number, const QString &year);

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

    // The year's register, the first entry of each number as a look-up by
    // number gives it; nullptr when it cannot be read.
    using Register = std::unordered_map<qint64, PartyEntry>;
    const Register *registerOf(const QString &year);

    // The name a row of year shows for its party: its own year's register's,
    // empty when that register lacks the number, partyOfYearText() when it
    // cannot be read.
    QString nameOf(const QString &year, qint64 number);

    // The rows of the open year's party among those of years: each year's
    // numbers that are that party, by (year, number); the years whose
    // register cannot be read, whose rows are nobody's here. The open year's
    // own number is always among them.
    struct Rows {
        std::vector<std::pair<QString, qint64>> keys;
        std::vector<QString> unread;
    };
    Rows rowsOf(qint64 party, const std::vector<QString> &years);

    // The one party of the open year a row of year is, for a step that must
    // count each row once (namesakes without NIF in the open year are all
    // the row's party): the open year's party of the same number where the
    // two agree, else the first of the open year's register that agrees;
    // nullopt when none does or year's register cannot be read.
    std::optional<qint64> ownerOf(const QString &year, qint64 number);

private:
    std::optional<Register> read(const std::filesystem::path &file) const;
    // The open year's register by name and by NIF, for ownerOf().
    void index();

    std::filesystem::path m_companyDir;
    QString m_openYear;
    std::filesystem::path m_openYearDir;
    PartyKind m_kind;
    YearsAway m_away;
    std::map<QString, std::optional<Register>> m_registers;
    std::optional<std::vector<std::pair<QString, qint64>>> m_byName; // by name, then number
    std::multimap<QString, qint64> m_byNif;
};

// Text numbers.
inline constexpr int ClientOfYear = 9501; // %1 the number, %2 the year
inline constexpr int SupplierOfYear = 9502;

} // namespace shell
