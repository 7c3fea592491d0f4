#include "shell/settings/settings_files.h"

#include "platform/dao/backup.h"
#include "platform/text/cp1252.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <system_error>

using text::pathText;

namespace fs = std::filesystem;
using text::ItemLine;
using text::ItemReader;

namespace shell {

namespace {

fs::path file(const path &dir, const QString &name)
{
    return text::resolvePath(dir / name.toStdString());
}

// nullopt when the file is missing; the reader's errors pass for anything else.
template <class T, class Read> std::optional<T> readIfPresent(const path &f, Read read)
{
    std::optional<ItemReader> r = ItemReader::ifPresent(f);
    if (!r)
        return std::nullopt;
    return read(*r);
}

// The whole file, or nullopt when it is missing; a file that cannot be read throws.
// Missing as text::ifPresent() looks for it.
std::optional<QByteArray> bytesIfPresent(const fs::path &f)
{
    return text::ifPresent<QByteArray>(f, [&](bool last) -> std::optional<QByteArray> {
        QFile in(pathText(text::resolvePath(f)));
        if (in.open(QIODevice::ReadOnly))
            return in.readAll();
        if (in.exists() || last)
            throw text::ItemFileError(f, text::ItemFileError::Kind::Unreadable, in.errorString());
        return std::nullopt;
    });
}

// Writes bytes as the whole new content of f: the old file stays until the new one is complete.
void replaceFile(const fs::path &f, const QByteArray &bytes)
{
    QSaveFile out(pathText(text::resolvePath(f)));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw text::ItemFileError(f, text::ItemFileError::Kind::Unwritable, out.errorString());
}

// Adds a line at the end of a list file by writing the list anew, so a failure
// never leaves half a line, and a last line without its line end is closed first.
void appendLineSafely(const fs::path &f, const ItemLine &items)
{
    QByteArray bytes = bytesIfPresent(f).value_or(QByteArray());
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    replaceFile(f, bytes + text::encodeItemLine(items));
}

// One line of the company list. The item rules read it; a line they cannot
// split (a quote inside a name written by an older writer) falls back on the
// list's own rule: quotes dropped, the key the last 8 characters, the name
// what comes before the comma that precedes it. Empty and short lines give nothing.
std::optional<CompanyEntry> companyLine(const QByteArray &line)
{
    try {
        ItemReader r = ItemReader::fromBytes(line);
        CompanyEntry e;
        e.name = r.readText();
        e.key = r.readText();
        if (r.atEnd())
            return e;
    } catch (const text::ItemFileError &) {
    }
    QString whole = text::fromCp1252(line);
    whole.remove(QLatin1Char('"'));
    if (whole.size() < 9)
        return std::nullopt;
    return CompanyEntry {whole.left(whole.size() - 9), whole.right(8)};
}

// Copies list to copy (replacing it) before a rewrite, as the program always kept it.
// The copy takes its place at once: a program reading it meanwhile finds
// the previous copy or this one, never none.
void keepCopy(const fs::path &list, const fs::path &copy)
{
    std::error_code ec;
    if (!fs::exists(list)) {
        fs::remove(copy, ec);
        return;
    }
    fs::path fresh = copy;
    fresh += ".part";
    fs::copy_file(list, fresh, fs::copy_options::overwrite_existing);
    fs::rename(fresh, copy);
}

} // namespace

std::vector<CompanyEntry> readCompanyList(const path &dataRoot)
{
    std::vector<CompanyEntry> out;
    const std::optional<QByteArray> bytes = bytesIfPresent(file(dataRoot, QStringLiteral("Empreses.Lst")));
    if (!bytes)
        return out;
    for (QByteArray line : bytes->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (const auto e = companyLine(line))
            out.push_back(*e);
    }
    return out;
}

void appendCompany(const path &dataRoot, const CompanyEntry &company)
{
    appendLineSafely(file(dataRoot, QStringLiteral("Empreses.Lst")), {company.name, company.key});
}

void rewriteCompanyList(
    const path &dataRoot, const std::function<std::optional<CompanyEntry>(const CompanyEntry &)> &change)
{
    if (!text::pathExists(file(dataRoot, QStringLiteral("Empreses.Lst"))))
        return; // no list: nothing to change, and no empty list made
    const std::vector<CompanyEntry> before = readCompanyList(dataRoot);
    keepCopy(file(dataRoot, QStringLiteral("Empreses.Lst")), file(dataRoot, QStringLiteral("Empreses.cop")));
    std::vector<ItemLine> lines;
    for (const CompanyEntry &e : before)
        if (const auto kept = change(e))
            lines.push_back({kept->name, kept->key});
    text::writeItemFile(file(dataRoot, QStringLiteral("Empreses.Lst")), lines);
}

std::optional<CompanyRecord> readCompanyRecord(const path &companyDir, const QString &key)
{
    return readIfPresent<CompanyRecord>(file(companyDir, key + QStringLiteral(".Dat")), [](ItemReader &r) {
        CompanyRecord c;
        c.NomEmpresa = r.readText();
        c.DomiciliEmpresa = r.readText();
        c.PoblacioEmpresa = r.readText();
        c.CPEmpresa = r.readText();
        c.NIFEmpresa = r.readText();
        return c;
    });
}

void writeCompanyRecord(const path &companyDir, const QString &key, const CompanyRecord &c)
{
    text::writeItemFile(file(companyDir, key + QStringLiteral(".Dat")),
        {{c.NomEmpresa}, {c.DomiciliEmpresa}, {c.PoblacioEmpresa}, {c.CPEmpresa}, {c.NIFEmpresa}});
}

namespace {

bool switchIn(ItemReader &r)
{
    return r.readBool();
}

} // namespace

std::optional<bool> readSwitchFile(const path &f)
{
    return readIfPresent<bool>(f, switchIn);
}

bool switchOf(const QByteArray &bytes, const path &file)
{
    ItemReader r = ItemReader::fromBytes(bytes, file);
    return switchIn(r);
}

void writeSwitchFile(const path &f, bool on)
{
    text::writeItemFile(text::resolvePath(f), {{on}});
}

std::optional<BillingSettings> readBillingSettings(const path &companyDir)
{
    return readIfPresent<BillingSettings>(file(companyDir, QStringLiteral("fact_mod.cfg")), [](ItemReader &r) {
        BillingSettings s;
        s.on = r.readBool();
        // The switch decides the module; a damaged line after it counts as
        // unset, and so does what follows a damaged template line.
        try {
            if (!r.atEnd())
                s.templateName = r.readText();
        } catch (const text::ItemFileError &) {
            return s;
        }
        try {
            if (!r.atEnd())
                s.copies = static_cast<int>(r.readInt());
        } catch (const text::ItemFileError &) {
        }
        return s;
    });
}

void writeBillingSettings(const path &companyDir, const BillingSettings &s)
{
    std::vector<ItemLine> lines {{s.on}, {s.templateName}};
    if (s.copies)
        lines.push_back({qint64(*s.copies)});
    text::writeItemFile(file(companyDir, QStringLiteral("fact_mod.cfg")), lines);
}

namespace {

std::vector<YearEntry> yearListIn(ItemReader &r)
{
    std::vector<YearEntry> out;
    while (!r.atEnd()) {
        YearEntry e;
        e.year = r.readText();
        e.currency = r.readText();
        out.push_back(e);
    }
    return out;
}

} // namespace

std::vector<YearEntry> readYearList(const path &companyDir)
{
    return readIfPresent<std::vector<YearEntry>>(file(companyDir, QStringLiteral("exercici.LST")), yearListIn)
        .value_or(std::vector<YearEntry> {});
}

namespace {

std::atomic<CompanyYearsReader> g_companyYears {nullptr};

} // namespace

void setCompanyYearsReader(CompanyYearsReader reader)
{
    g_companyYears = reader;
}

std::vector<YearEntry> companyYearEntries(const path &companyDir)
{
    const CompanyYearsReader reader = g_companyYears;
    return reader ? reader(companyDir) : readYearList(companyDir);
}

std::vector<YearEntry> yearListOf(const QByteArray &bytes, const path &file)
{
    ItemReader r = ItemReader::fromBytes(bytes, file);
    return yearListIn(r);
}

bool appendYear(const path &companyDir, const YearEntry &entry)
{
    const dao::FolderLock company(companyDir);
    for (const YearEntry &e : readYearList(companyDir))
        if (e.year.left(4) == entry.year.left(4))
            return false;
    appendLineSafely(file(companyDir, QStringLiteral("exercici.LST")), {entry.year, entry.currency});
    return true;
}

void removeYear(const path &companyDir, const QString &year)
{
    const dao::FolderLock company(companyDir);
    std::vector<YearEntry> entries = readYearList(companyDir);
    std::erase_if(entries, [&](const YearEntry &e) { return e.year.left(4) == year; });
    writeYearList(companyDir, entries);
}

void writeYearList(const path &companyDir, const std::vector<YearEntry> &entries)
{
    const dao::FolderLock company(companyDir);
    keepCopy(file(companyDir, QStringLiteral("exercici.LST")), file(companyDir, QStringLiteral("exercici.cop")));
    std::vector<ItemLine> lines;
    for (const YearEntry &e : entries)
        lines.push_back({e.year, e.currency});
    text::writeItemFile(file(companyDir, QStringLiteral("exercici.LST")), lines);
}

namespace {

YearSettings yearSettingsIn(ItemReader &r)
{
    YearSettings s;
    s.year = r.readText();
    s.currency = r.readText();
    s.kind = static_cast<int>(r.readInt());
    for (QString &rate : s.ivaVendes)
        rate = r.readText();
    for (QString &rate : s.recarrec)
        rate = r.readText();
    s.tipusDocs = r.readText();
    for (QString &rate : s.ivaCompres)
        rate = r.readText();
    return s;
}

} // namespace

std::optional<YearSettings> readYearSettings(const path &companyDir, const QString &year)
{
    return readIfPresent<YearSettings>(file(companyDir, year + QStringLiteral(".DAT")), yearSettingsIn);
}

YearSettings yearSettingsOf(const QByteArray &bytes, const path &file)
{
    ItemReader r = ItemReader::fromBytes(bytes, file);
    return yearSettingsIn(r);
}

void writeYearSettings(const path &companyDir, const YearSettings &s)
{
    text::writeItemFile(file(companyDir, s.year + QStringLiteral(".DAT")),
        {
            {s.year, s.currency, qint64(s.kind), s.ivaVendes[0], s.ivaVendes[1], s.ivaVendes[2]},
            {s.recarrec[0], s.recarrec[1], s.recarrec[2], s.tipusDocs},
            {s.ivaCompres[0], s.ivaCompres[1], s.ivaCompres[2], s.ivaCompres[3]},
        });
}

std::optional<int> readDecimalKey(const path &f)
{
    return readIfPresent<int>(f, [](ItemReader &r) { return static_cast<int>(r.readInt()); });
}

void writeDecimalKey(const path &f, int key)
{
    text::writeItemFile(text::resolvePath(f), {{qint64(key)}});
}

std::optional<QString> readLanguage(const path &f)
{
    return readIfPresent<QString>(f, [](ItemReader &r) { return r.readText(); });
}

void writeLanguage(const path &f, const QString &language)
{
    text::writeItemFile(text::resolvePath(f), {{language}});
}

std::optional<std::array<int, 4>> readMargins(const path &f)
{
    return readIfPresent<std::array<int, 4>>(f, [](ItemReader &r) {
        std::array<int, 4> m {};
        for (int &v : m)
            v = static_cast<int>(r.readInt());
        return m;
    });
}

void writeMargins(const path &f, const std::array<int, 4> &m)
{
    text::writeItemFile(text::resolvePath(f), {{qint64(m[0]), qint64(m[1]), qint64(m[2]), qint64(m[3])}});
}

std::optional<path> readDataFolder(const path &f)
{
    const std::optional<QByteArray> bytes = bytesIfPresent(f);
    if (!bytes)
        return std::nullopt;
    QByteArray line = bytes->left(bytes->indexOf('\n') < 0 ? bytes->size() : bytes->indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return std::nullopt;
    return path(line.toStdString());
}

void writeDataFolder(const path &f, const path &folder)
{
    replaceFile(f, QByteArray::fromStdString(folder.native()) + "\r\n");
}

} // namespace shell
