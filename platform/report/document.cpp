/*
 * Turns laid-out pages into plain text, page by page and line by line, and finds a text on a page.
 */
#include "platform/report/document.h"

#include <algorithm>
#include <map>

namespace report {

QStringList Page::textLines() const
{
    // Key: top edge, then left edge; the rows of one band share their top.
    std::map<double, std::vector<const TextItem *>> rows;
    // Only exactly equal tops share a key; a fraction of a twip apart makes two lines.
    for (const TextItem &t : texts)
        rows[t.rect.top()].push_back(&t);
    QStringList out;
    for (auto &[top, items] : rows) {
        // Stable, so texts with the same left edge keep their order in texts.
        std::stable_sort(items.begin(), items.end(),
            [](const TextItem *a, const TextItem *b) { return a->rect.left() < b->rect.left(); });
        QStringList parts;
        for (const TextItem *t : items)
            parts << t->text;
        out << parts.join(QStringLiteral(" | "));
    }
    return out;
}

bool Page::contains(const QString &text) const
{
    // Matches an item's whole text, case included, not a part of it.
    return std::any_of(texts.begin(), texts.end(), [&](const TextItem &t) { return t.text == text; });
}

QString Document::toText() const
{
    QString out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // An empty page still gets its heading.
        out += QStringLiteral("--- página %1 ---\n").arg(i + 1);
        for (const QString &line : pages[i].textLines())
            out += line + QLatin1Char('\n');
    }
    return out;
}

} // namespace report
