// What a carry tells the clerk: what goes to nobody of the later year, what
// stays in sight until a party is found for it, and whom the later year
// took in.
#include "years/carry.h"

#include "platform/dao/database.h"
#include "platform/strings/strings.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "store/file_marks.h"
#include "years/carry_rows.h"
#include "years/record.h"

namespace shell {

namespace fs = std::filesystem;
using text::Currency;

bool carriedByHand(NobodyWhy why)
{
    return why == NobodyWhy::Unread || why == NobodyWhy::NumberUnknown || why == NobodyWhy::SaidNone;
}

QStringList nobodyNotice(PartyKind kind, const QString &from, const QString &to,
    const std::vector<LedgerCloses::Nobody> &rows, bool wholeUnits)
{
    const bool clients = kind == PartyKind::Client;
    QStringList out;
    for (const LedgerCloses::Nobody &row : rows) {
        const QString amount = formatAmount(row.amount, wholeUnits);
        // A movement's party was looked for in `from`, a close's in the year it goes to.
        const QString why
            = !row.whyTold.isEmpty() ? row.whyTold : nobodyWhyText(kind, row.why, row.movement ? from : to);
        out << (row.movement ? strings::str(clients ? ClientRowOfNobody : SupplierRowOfNobody)
                                   .arg(row.data.toDisplay(), row.concepto, amount, row.party, why)
                : carriedByHand(row.why)
                ? strings::str(clients ? ClientCloseByHand : SupplierCloseByHand).arg(from, row.party, amount, why)
                : strings::str(clients ? ClientCloseOfNobody : SupplierCloseOfNobody)
                      .arg(from, row.party, amount, why, to));
    }
    return out;
}

// Clients' and suppliers' texts: the heading (%1 the later year, %2 the
// year before, %3 how many).
constexpr strings::CountedText ClientsAdopted {1669, 1670}, SuppliersAdopted {1672, 1671};

QString adoptedNotice(
    PartyKind kind, const QString &from, const QString &to, const std::vector<Adopted> &adopted, bool wholeUnits)
{
    const auto count = static_cast<qint64>(adopted.size());
    QString out
        = strings::str(kind == PartyKind::Client ? ClientsAdopted : SuppliersAdopted, count).arg(to, from).arg(count);
    for (const Adopted &a : adopted)
        out += QStringLiteral("\n- ") + a.name + QStringLiteral(" (") + formatAmount(a.amount, wholeUnits) + u')';
    return out;
}

QString unplacedNotice(const store::YearContext &year, PartyKind kind)
{
    const fs::path file = text::resolvePath(year.companyDir / "cartera.mdb");
    if (!text::pathExists(file))
        return {};
    struct Row {
        QString year;
        qint64 number = 0;
        Currency amount;
        NobodyWhy why = NobodyWhy::None;
    };
    std::vector<Row> rows;
    QString before;
    {
        dao::Database db = dao::Database::open(file, dao::OpenMode::ReadOnly);
        dao::ReadTransaction read(db);
        const std::optional<Follows> follows = followsOf(db, QStringLiteral("main"), sideOf(kind), year.year());
        if (!follows)
            return {};
        before = follows->before;
        for (const auto &[key, row] : carriedRows(db, QStringLiteral("main"), sideOf(kind), year.year()))
            if (key.second != 0 && row.destino == 0 && row.llevado != Currency())
                rows.push_back({key.first, key.second, row.llevado, static_cast<NobodyWhy>(row.motivo)});
    }
    if (rows.empty())
        return {};
    YearParties parties(year, kind);
    parties.followsFrom(before);
    QString out
        = strings::str(kind == PartyKind::Client ? ClientsUnplaced : SuppliersUnplaced).arg(before, year.year());
    for (const Row &r : rows) {
        QString why;
        if (r.year == before) {
            RowOwner owner = parties.owner(before, r.number);
            if (owner.why != r.why)
                owner = {std::nullopt, r.why, {}, year.year()};
            why = parties.whyText(owner);
        } else {
            // What the year before's treasury collected of an invoice whose party nobody of it is.
            why = nobodyWhyText(kind, r.why, before);
        }
        out += QStringLiteral("\n- ") + parties.toldName(r.year, r.number) + QStringLiteral(": ")
            + formatAmount(r.amount, year.wholeUnits) + QStringLiteral(" (") + why + u')';
    }
    return out;
}

} // namespace shell
