/*
 * Turns lines of typed items into Windows-1252 bytes and back, and carries them to and from disk.
 * A writer encodes each line into its device and settles the outcome in commit(); a reader takes
 * the whole file into memory and then walks it with one position, which the typed reads,
 * readLine() and atEnd() all move forward. The typed reads go through next(), which splits off one
 * raw item with its separator, and then judge its kind. Failures leave as ItemFileError with the
 * file, and for a bad item its number.
 */
#include "platform/text/item_file.h"

#include "platform/text/cp1252.h"
#include "platform/text/paths.h"

#include <QFile>
#include <QSaveFile>

namespace text {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

ItemFileError::ItemFileError(const std::filesystem::path &file, const QString &what)
    : std::runtime_error(QStringLiteral("%1: %2").arg(pathText(file), what).toStdString())
    , m_file(file)
{
}

namespace {

// The words of what(), for logs; windows word the kind themselves.
QString kindWords(ItemFileError::Kind kind, const QString &detail, int item)
{
    // item is worded only for BadItem; the other kinds leave it out even when one is given.
    switch (kind) {
    case ItemFileError::Kind::Missing:
        return QStringLiteral("el fichero no existe");
    case ItemFileError::Kind::Unreadable:
        return QStringLiteral("no se puede leer: %1").arg(detail);
    case ItemFileError::Kind::Unwritable:
        return QStringLiteral("no se puede escribir: %1").arg(detail);
    case ItemFileError::Kind::BadItem:
        return QStringLiteral("dato %1: %2").arg(item).arg(detail);
    case ItemFileError::Kind::Other:
        break;
    }
    return detail;
}

} // namespace

// The delegated constructor builds what() from the worded kind, and the fields are set afterwards
// so that a caller can still word the error itself from kind(), detail() and item().
ItemFileError::ItemFileError(const std::filesystem::path &file, Kind kind, const QString &detail, int item)
    : ItemFileError(file, kindWords(kind, detail, item))
{
    m_kind = kind;
    m_detail = detail;
    m_item = item;
}

// The items Bar "Pepe", 5, true and a null date give "Bar ""Pepe""",5,#TRUE#,#NULL# and the line
// end. An empty list gives the line end alone. A line break inside a text is written as it is, and
// next() reads it back because it lets quoted texts run over line ends.
QByteArray encodeItemLine(const ItemLine &items)
{
    QByteArray out;
    bool first = true;
    for (const Item &item : items) {
        if (!first)
            out += ',';
        first = false;
        if (const auto *s = std::get_if<QString>(&item)) {
            QString doubled = *s;
            doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += '"' + toCp1252(doubled) + '"';
        } else if (const auto *n = std::get_if<qint64>(&item)) {
            out += QByteArray::number(*n);
        } else if (const auto *b = std::get_if<bool>(&item)) {
            out += *b ? "#TRUE#" : "#FALSE#";
        } else {
            const Date &d = std::get<Date>(item);
            out += d.isNull() ? QByteArray("#NULL#") : '#' + d.toStorage().toLatin1() + '#';
        }
    }
    out += "\r\n";
    return out;
}

// The path is resolved first, so writing under a name in other case goes to the file already there
// instead of making a second one beside it.
ItemWriter::ItemWriter(const std::filesystem::path &file, Mode mode)
    : m_file(resolvePath(file))
{
    if (mode == Mode::Output) {
        auto save = std::make_unique<QSaveFile>(pathText(m_file));
        if (!save->open(QIODevice::WriteOnly))
            throw ItemFileError(m_file, ItemFileError::Kind::Unwritable, save->errorString());
        m_device = std::move(save);
    } else {
        auto f = std::make_unique<QFile>(pathText(m_file));
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
            throw ItemFileError(m_file, ItemFileError::Kind::Unwritable, f->errorString());
        m_device = std::move(f);
    }
}

// Only an Output file can be given up here. Lines already written to an Append file are not taken
// back.
ItemWriter::~ItemWriter()
{
    if (!m_done)
        if (auto *save = dynamic_cast<QSaveFile *>(m_device.get()))
            save->cancelWriting();
}

void ItemWriter::writeLine(const ItemLine &items)
{
    const QByteArray line = encodeItemLine(items);
    if (m_device->write(line) != line.size())
        throw ItemFileError(m_file, ItemFileError::Kind::Unwritable, m_device->errorString());
}

void ItemWriter::commit()
{
    // Set before the outcome is known: after a failed commit the destructor has nothing more to
    // cancel.
    m_done = true;
    bool ok;
    if (auto *save = dynamic_cast<QSaveFile *>(m_device.get()))
        ok = save->commit();
    else {
        // The constructor makes only a QSaveFile or a QFile, so what is not the first is the
        // second. flush() comes before close() because close() returns no result, and lines still
        // in the buffer could fail to reach the file unnoticed.
        auto *f = static_cast<QFile *>(m_device.get());
        ok = f->flush();
        f->close();
    }
    if (!ok)
        throw ItemFileError(m_file, ItemFileError::Kind::Unwritable, m_device->errorString());
}

void writeItemFile(const std::filesystem::path &file, const std::vector<ItemLine> &lines)
{
    // If a line throws, w is destroyed without commit() and the old file stays.
    ItemWriter w(file, ItemWriter::Mode::Output);
    for (const ItemLine &line : lines)
        w.writeLine(line);
    w.commit();
}

void appendItemLine(const std::filesystem::path &file, const ItemLine &items)
{
    ItemWriter w(file, ItemWriter::Mode::Append);
    w.writeLine(items);
    w.commit();
}

ItemReader::ItemReader(const std::filesystem::path &file)
    : m_file(resolvePath(file))
{
    QFile f(pathText(m_file));
    // Looked at before opening so that a missing file gets its own kind, which ifPresent() needs
    // to tell it from one that cannot be read.
    if (!f.exists())
        throw ItemFileError(m_file, ItemFileError::Kind::Missing);
    if (!f.open(QIODevice::ReadOnly))
        throw ItemFileError(m_file, ItemFileError::Kind::Unreadable, f.errorString());
    m_text = fromCp1252(f.readAll());
}

std::optional<ItemReader> ItemReader::ifPresent(const std::filesystem::path &file)
{
    return text::ifPresent<ItemReader>(file, [&](bool last) -> std::optional<ItemReader> {
        try {
            return ItemReader(file);
        } catch (const ItemFileError &e) {
            // A file that vanished after the look gives nullopt, which makes text::ifPresent()
            // look again; at the last look the error goes on to the caller. Errors of another kind
            // are never retried.
            if (e.kind() != ItemFileError::Kind::Missing || last)
                throw;
            return std::nullopt;
        }
    });
}

// name is only what errors will show: it is neither resolved nor opened.
ItemReader ItemReader::fromBytes(const QByteArray &bytes, const std::filesystem::path &name)
{
    ItemReader r;
    r.m_file = name;
    r.m_text = fromCp1252(bytes);
    return r;
}

void ItemReader::fail(const QString &why) const
{
    throw ItemFileError(m_file, ItemFileError::Kind::BadItem, why, m_item);
}

// Moves past blanks, line ends and 0x1A characters even when it finds an item, so a readLine()
// called after it starts at that item and not at the blank line or indent before it.
bool ItemReader::atEnd()
{
    while (
        m_pos < m_text.size() && (isBlank(m_text[m_pos]) || isLineEnd(m_text[m_pos]) || m_text[m_pos] == QChar(0x1A)))
        ++m_pos;
    return m_pos >= m_text.size();
}

ItemReader::Raw ItemReader::next(const char *wanted)
{
    // Counted before anything can fail, so errors number items from 1 and name the one being read.
    // readLine() counts as one item too.
    ++m_item;
    if (atEnd())
        fail(QStringLiteral("el fichero termina antes de %1").arg(QLatin1String(wanted)));
    Raw raw {Raw::Bare, {}};
    const QChar first = m_text[m_pos];
    if (first == QLatin1Char('"') || first == QLatin1Char('#')) {
        raw.kind = first == QLatin1Char('"') ? Raw::Quoted : Raw::Hashed;
        ++m_pos;
        for (;;) {
            // A hashed item must close on its own line, while a quoted text may run over several.
            if (m_pos >= m_text.size() || (raw.kind == Raw::Hashed && isLineEnd(m_text[m_pos])))
                fail(QStringLiteral("falta el cierre %1").arg(first));
            const QChar c = m_text[m_pos++];
            if (c == first) {
                // Inside quotes, a quote followed by another stands for one character and the text
                // goes on: "a""b" gives a"b. A # is never doubled, so the next one closes the
                // item.
                if (raw.kind == Raw::Quoted && m_pos < m_text.size() && m_text[m_pos] == first) {
                    raw.value += c; // doubled quote
                    ++m_pos;
                    continue;
                }
                break;
            }
            raw.value += c;
        }
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
            fail(QStringLiteral("texto inesperado tras %1%2%1").arg(first).arg(raw.value));
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char(',') && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        // A bare item runs to the comma or line end with inner blanks kept: Bar Pepe ,3 gives Bar
        // Pepe and then 3. Nothing before a comma gives an empty value, which readText() accepts
        // and readInt() refuses.
        raw.value = m_text.mid(start, m_pos - start).trimmed();
    }
    // The separator after the item goes with it: a comma, or the line end.
    if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(','))
        ++m_pos;
    else
        skipLineEnd();
    return raw;
}

QString ItemReader::readText()
{
    return next("un texto").value;
}

qint64 ItemReader::readInt()
{
    const Raw raw = next("un número");
    bool ok = false;
    // Quotes are allowed round a number, so "12" reads as 12, but #12# is refused. ok also stays
    // false for an empty value or one beyond 64 bits.
    const qint64 v = raw.kind == Raw::Hashed ? 0 : raw.value.trimmed().toLongLong(&ok);
    if (!ok)
        fail(QStringLiteral("«%1» no es un número entero").arg(raw.value));
    return v;
}

bool ItemReader::readBool()
{
    const Raw raw = next("un valor lógico");
    const QString v = raw.value.trimmed().toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("VERDADERO"))
        return true;
    if (v == QLatin1String("FALSE") || v == QLatin1String("FALSO"))
        return false;
    bool ok = false;
    // Only a bare number counts as a truth value: 0 is false, -1 or 1 is true, while "1" in quotes
    // is refused.
    const qint64 n = raw.kind == Raw::Bare ? v.toLongLong(&ok) : 0;
    if (!ok)
        fail(QStringLiteral("«%1» no es un valor lógico").arg(raw.value));
    return n != 0;
}

Date ItemReader::readDate()
{
    const Raw raw = next("una fecha");
    if (raw.kind == Raw::Hashed && raw.value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // Between # marks the date is in the stored form that encodeItemLine() writes; bare or quoted
    // it is taken in the form shown to the user.
    auto d = raw.kind == Raw::Hashed ? Date::fromStorage(raw.value) : Date::fromDisplay(raw.value);
    if (!d)
        fail(QStringLiteral("«%1» no es una fecha").arg(raw.value));
    return *d;
}

QString ItemReader::readLine()
{
    ++m_item;
    if (m_pos >= m_text.size())
        fail(QStringLiteral("el fichero termina antes de una línea"));
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isLineEnd(m_text[m_pos]))
        ++m_pos;
    const QString line = m_text.mid(start, m_pos - start);
    skipLineEnd();
    return line;
}

// Takes one line end at most, be it CR LF, CR or LF alone, so that a blank line after it is still
// there for readLine() to give as empty.
void ItemReader::skipLineEnd()
{
    if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\r'))
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\n'))
        ++m_pos;
}

} // namespace text
