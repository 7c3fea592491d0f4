// Every text number the program reads with a literal number must be in both
// halves of the table: a window that reads a missing one would show "[#id]".
#include "platform/strings/strings.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>

namespace {

struct Use {
    int id; // the full id: a Spanish-half id stands for both halves
    QString where;
};

std::vector<Use> literalIds(const QString &root)
{
    // str(n), LoadResString(... BaseIdioma + n) and LoadResString(id).
    static const QRegularExpression offset(
        QStringLiteral(R"(\bstr\s*\(\s*(\d+)\s*\)|\bLoadResString\s*\([^;]*?BaseIdioma\s*\+\s*(\d+)\s*\))"));
    static const QRegularExpression whole(QStringLiteral(R"(\bLoadResString\s*\(\s*(\d+)\s*\))"));
    std::vector<Use> uses;
    QDirIterator dirs(
        root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        const QString path = dirs.next();
        const QString rel = path.mid(root.size() + 1);
        if (rel.startsWith(u'.') || rel.startsWith(QStringLiteral("build")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = offset.globalMatch(source); m.hasNext();) {
            const auto match = m.next();
            const QString n = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            uses.push_back({20000 + n.toInt(), rel});
        }
        for (auto m = whole.globalMatch(source); m.hasNext();)
            uses.push_back({m.next().captured(1).toInt(), rel});
    }
    return uses;
}

} // namespace

TEST(StringIds, EveryIdTheCodeReadsIsInBothHalves)
{
    const std::vector<Use> uses = literalIds(QStringLiteral(VELMORA_SOURCE_DIR));
    // The forms sample alone reads several; finding none means the scan is broken.
    ASSERT_FALSE(uses.empty());
    // Ids the table lacks -> the files that read them.
    std::map<int, std::set<QString>> missing;
    for (const Use &use : uses) {
        const int n = use.id % 10000;
        if (use.id < 20000) {
            if (!strings::hasString(use.id))
                missing[use.id].insert(use.where);
            continue;
        }
        for (const int id : {20000 + n, 10000 + n})
            if (!strings::hasString(id))
                missing[id].insert(use.where);
    }
    std::string report;
    for (const auto &[id, files] : missing) {
        report += std::to_string(id) + (id >= 20000 ? " (Spanish)" : " (Catalan)") + " read in";
        for (const QString &f : files)
            report += " " + f.toStdString();
        report += "\n";
    }
    EXPECT_TRUE(missing.empty()) << "texts the table lacks:\n" << report;
}
