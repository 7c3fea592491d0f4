/*
 * Keeps a year's twelve month flags in an item file, and answers which months are locked from the
 * month-lock window's state, not from that file.
 */
#include "shell/companies/month_locks.h"

#include "shell/companies/blockmes.h"

#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <QCheckBox>

namespace fs = std::filesystem;

namespace shell {

fs::path monthLockFile(const fs::path &yearDir, const QString &year)
{
    return text::resolvePath(yearDir / (year + QStringLiteral("blocks.DAT")).toStdString());
}

MonthLocks readMonthLocks(const fs::path &file)
{
    // All twelve start open, so a missing, short or unreadable file leaves open each month it did
    // not reach.
    MonthLocks locks {};
    if (!text::pathExists(file))
        return locks;
    try {
        text::ItemReader r(file);
        for (bool &locked : locks) {
            if (r.atEnd())
                break;
            // Only "1", spaces aside, locks a month.
            locked = r.readText().trimmed() == QLatin1String("1");
        }
    } catch (const text::ItemFileError &) {
        // What was read stands; the rest stay open.
    }
    return locks;
}

void writeMonthLocks(const fs::path &file, const MonthLocks &locks)
{
    std::vector<text::ItemLine> lines;
    for (bool locked : locks)
        lines.push_back({qint64(locked ? 1 : 0)});
    text::writeItemFile(file, lines);
}

bool isMonthLocked(int month)
{
    if (month < 1 || month > 12)
        return false;
    // The range check above keeps the index within 0..11: month 12 reads element 11.
    return forms::form<blockmes>().locks()[static_cast<std::size_t>(month - 1)];
}

std::optional<int> onlyOpenMonth()
{
    std::optional<int> open;
    for (int m = 1; m <= 12; ++m)
        if (!isMonthLocked(m)) {
            // A second open month settles it: with 3 and 7 open the loop stops at 7 with nullopt,
            // with 3 alone it returns 3.
            if (open)
                return std::nullopt;
            open = m;
        }
    return open;
}

} // namespace shell
