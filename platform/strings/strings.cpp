/*
 * Turns a text number into its Spanish or Catalan text. The ten-thousands of an id choose the half
 * and the rest is the number within it; each half is read from the built-in files at the first
 * lookup that needs it and then kept in a static table. str adds the current BaseIdioma at each
 * call, so a change of language shows at the next read, with no table to clear.
 */
#include "platform/strings/strings.h"

#include "platform/strings/interface_settings.h"

#include <QDir>
#include <QFile>

namespace strings {
namespace {

constexpr int CatalanBase = 10000;
constexpr int SpanishBase = 20000;
constexpr int HalfSize = 10000;

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n' || next == u't' || next == u'\\') {
                out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : QChar(u'\\');
                // Steps over the second character of the pair, so \\n reads as a backslash and the
                // letter n, not as a line break.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// One half is its main file (es.tsv) and the files of each subsystem
// (es-<part>.tsv), merged; a number given in two files is an error.
ParsedTable loadHalf(const QString &lang)
{
    ParsedTable table;
    const QString main = QStringLiteral("%1.tsv").arg(lang);
    QStringList files
        = QDir(QStringLiteral(":/strings")).entryList({lang + QStringLiteral("-*.tsv")}, QDir::Files, QDir::Name);
    // The main file goes first, so its text is the one kept when a part repeats a number, and the
    // complaint names the part.
    files.prepend(main);
    for (const QString &name : files) {
        QFile file(QStringLiteral(":/strings/") + name);
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that does not open leaves a complaint, and the others are still read.
            table.errors << QStringLiteral("%1: not built in").arg(name);
            continue;
        }
        const ParsedTable part = parseTable(file.readAll());
        for (const QString &e : part.errors)
            table.errors << name + QStringLiteral(", ") + e;
        for (auto it = part.texts.cbegin(); it != part.texts.cend(); ++it) {
            if (table.texts.contains(it.key()))
                table.errors << QStringLiteral("%1: %2 is given in another file too").arg(name).arg(it.key());
            else
                table.texts.insert(it.key(), it.value());
        }
    }
    return table;
}

} // namespace

ParsedTable parseTable(const QByteArray &utf8)
{
    ParsedTable table;
    const QString all = QString::fromUtf8(utf8);
    const QStringList lines = all.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // The carriage return goes before the test for an empty line, or a blank line of a \r\n
        // file would be reported as lacking its TAB.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto where = QStringLiteral("line %1: ").arg(i + 1);
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            table.errors << where + QStringLiteral("no TAB after the number");
            continue;
        }
        bool ok = false;
        const int n = line.first(tab).toInt(&ok);
        if (!ok || n < 0 || n >= HalfSize) {
            table.errors << where + QStringLiteral("\"%1\" is not a number from 0 to 9999").arg(line.first(tab));
            continue;
        }
        if (table.texts.contains(n)) {
            table.errors << where + QStringLiteral("%1 is given twice").arg(n);
            continue;
        }
        // Only the first TAB separates: later ones belong to the text. An empty text is stored
        // too, so hasString is true for it.
        table.texts.insert(n, unescape(line.sliced(tab + 1)));
    }
    return table;
}

const ParsedTable &spanishTable()
{
    static const ParsedTable table = loadHalf(QStringLiteral("es"));
    return table;
}

const ParsedTable &catalanTable()
{
    static const ParsedTable table = loadHalf(QStringLiteral("ca"));
    return table;
}

// Gives a pointer into a static table that is never changed after loading, so it stays good while
// the program runs; null when the id is in neither half or has no text.
static const QString *lookUp(int id)
{
    const ParsedTable *half = nullptr;
    if (id >= SpanishBase && id < SpanishBase + HalfSize)
        half = &spanishTable();
    else if (id >= CatalanBase && id < CatalanBase + HalfSize)
        half = &catalanTable();
    if (!half)
        return nullptr;
    // Both halves are keyed from 0: 20345 and 10345 both look up 345, each in its own table.
    const auto it = half->texts.constFind(id % HalfSize);
    return it == half->texts.cend() ? nullptr : &*it;
}

bool hasString(int id)
{
    return lookUp(id) != nullptr;
}

QString LoadResString(int id)
{
    if (const QString *text = lookUp(id))
        return *text;
    return QStringLiteral("[#%1]").arg(id);
}

QString str(int n)
{
    // n has to stay within 0 to 9999. With the Catalan base, 10005 would make id 20005 and read
    // Spanish text 5.
    return LoadResString(interfaceSettings().BaseIdioma + n);
}

QString str(CountedText n, qint64 count)
{
    return str(count == 1 ? n.one : n.other);
}

} // namespace strings
