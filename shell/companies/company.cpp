/*
 * Turns a key into a company folder under the data root and opens, creates or deletes what is in
 * it. Each path goes through companyFolder(), whose empty result means the key or the root was
 * refused, and the steps test for it before touching the disk. Creation writes the list line last
 * and deletion removes it last, so a step that fails earlier leaves the list as it was. Deletion
 * also holds the year folders from before the year list is read until it returns.
 */
#include "shell/companies/company.h"

#include "shell/companies/named_party.h"

#include "shell/common/error_text.h"
#include "shell/companies/company_hold.h"
#include "shell/companies/other_years.h"
#include "years/fiscal_year.h"

#include "platform/dao/database.h"

#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <optional>
#include <system_error>

using text::pathText;

namespace fs = std::filesystem;

namespace shell {

namespace {

// Asks for the status of the entry itself, so a link to a folder gives false, as does a path whose
// status cannot be read. The deletions rely on this to remove links and not enter them.
bool isRealFolder(const fs::path &p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

// The fiscal-year list as far as it can be read; false when a fault stopped the reading.
bool readYears(const fs::path &companyDir, std::vector<YearEntry> &years)
{
    try {
        std::optional<text::ItemReader> read = text::ItemReader::ifPresent(companyDir / "exercici.LST");
        // No list file counts as a list read whole with no years, unlike a fault, which gives
        // false.
        if (!read)
            return true;
        text::ItemReader &r = *read;
        while (!r.atEnd()) {
            YearEntry e;
            e.year = r.readText();
            e.currency = r.readText();
            // Added only once both texts are read, so a list that breaks off inside an entry
            // leaves just the whole entries before it.
            years.push_back(e);
        }
        return true;
    } catch (const text::ItemFileError &) {
        return false;
    }
}

} // namespace

fs::path dataRootOf(const fs::path &base)
{
    return base / "Kestlo" / "LLibres";
}

bool isPlainKey(const QString &key)
{
    if (key.size() != 8)
        return false;
    for (QChar c : key) {
        // isLetterOrNumber() accepts letters of every script, so characters past Latin-1 are
        // turned away first.
        if (c.unicode() > 0xFF)
            return false;
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.')
            && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// NIFs alike in their first 8 characters share a key: B12345678 and B12345679 both give B1234567.
// A shorter NIF comes back whole, and isPlainKey() then refuses it for its length.
QString companyKeyOf(const QString &nif)
{
    return nif.left(8);
}

fs::path companyFolder(const fs::path &dataRoot, const QString &key)
{
    if (!isPlainKey(key) || !dataRoot.is_absolute())
        return {};
    return text::resolvePath(dataRoot / (key + QStringLiteral(".EMP")).toStdString());
}

bool isKeyTaken(const fs::path &dataRoot, const QString &key)
{
    const fs::path folder = companyFolder(dataRoot, key);
    // Without the test for an empty folder, the record would be looked for relative to the
    // program's working directory.
    return !folder.empty() && text::pathExists(folder / (key + QStringLiteral(".Dat")).toStdString());
}

QString companyListEntry(const CompanyEntry &company)
{
    // A name of 20 characters gets 24 blanks, so the key fills columns 45 to 52. A name of 50
    // gives -6, which the next line takes as no blanks.
    const qsizetype blanks = 52 - company.name.size() - 8;
    return company.name + QString(blanks > 0 ? blanks : 0, QLatin1Char(' ')) + company.key;
}

CompanyOpening openCompanyFolder(const fs::path &dataRoot, const QString &key)
{
    CompanyOpening out;
    const fs::path folder = companyFolder(dataRoot, key);
    out.company.DirExercici = folder;
    // The status is still NoRecord here, so a refused key and a folder without its record are told
    // alike.
    if (folder.empty())
        return out;
    try {
        const std::optional<CompanyRecord> record = readCompanyRecord(folder, key);
        if (!record)
            return out;
        OpenCompany &c = out.company;
        c.NomEmpresa = record->NomEmpresa;
        c.DomiciliEmpresa = record->DomiciliEmpresa;
        c.PoblacioEmpresa = record->PoblacioEmpresa;
        c.CPEmpresa = record->CPEmpresa;
        c.NIFEmpresa = record->NIFEmpresa;
        // A missing switch file is made with the switch off; it changes later only through the settings windows.
        const fs::path tesorer = folder / "tesorer.cfg";
        // Tests whether the file gave a value, not whether the switch is on: one that is there and
        // off is read as false and not written again.
        if (const auto on = readSwitchFile(tesorer))
            c.TresoreriaActiva = *on;
        else
            writeSwitchFile(tesorer, false);
        // Only the switch: the template and the copies are read where they are used.
        if (const auto billing = readSwitchFile(folder / "fact_mod.cfg"))
            c.FacturacioActiva = *billing;
        else
            writeBillingSettings(folder, BillingSettings {});
        const fs::path intra = folder / "intra.cfg";
        if (const auto on = readSwitchFile(intra))
            c.IntracomunitariaActiva = *on;
        else
            writeSwitchFile(intra, false);
    } catch (const text::ItemFileError &e) {
        out.status = CompanyOpening::Unreadable;
        out.error = errorText(e);
        return out;
    }
    const ShownYears shown = shownYears(folder);
    out.years = shown.entries;
    out.yearsTold = shown.told();
    out.status = CompanyOpening::Opened;
    return out;
}

KeySearch searchKey(const fs::path &dataRoot, const QString &nif)
{
    if (!isKeyTaken(dataRoot, companyKeyOf(nif)))
        return KeySearch::Free;
    // Each dash put before the NIF pushes one character out of the key: B1234567 becomes -B123456,
    // then --B12345. The search stops offering this at four dashes.
    return nif.startsWith(QStringLiteral("----")) ? KeySearch::Limit : KeySearch::Taken;
}

// Does not ask isKeyTaken() itself, so searchKey() has to find the key free beforehand.
CompanyCreation createCompany(const fs::path &dataRoot, const NewCompany &company)
{
    CompanyCreation out;
    out.key = companyKeyOf(company.record.NIFEmpresa);
    if (!isPlainKey(out.key)) {
        out.badKey = true;
        return out;
    }
    std::error_code ec;
    // A relative root is turned into an error here, since create_directories() would make it under
    // the working directory.
    if (!dataRoot.is_absolute())
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        fs::create_directories(dataRoot, ec);
    if (ec) {
        out.error = fileErrorText(dataRoot, ec);
        return out;
    }
    const fs::path folder = companyFolder(dataRoot, out.key);
    // Noted before the folder is made, as afterwards nothing tells a new folder from an old one,
    // and the undoing below may remove only a new one.
    const bool folderWasThere = fs::exists(folder, ec);
    fs::create_directory(folder, ec);
    // create_directory() reports no error for a link to a folder already in that place, so the
    // kind of entry is checked too, and an error code supplied where there is none.
    if (ec || !isRealFolder(folder)) {
        out.error = fileErrorText(folder, ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return out;
    }
    const fs::path record = text::resolvePath(folder / (out.key + QStringLiteral(".Dat")).toStdString());
    const fs::path tesorer = text::resolvePath(folder / "tesorer.cfg");
    try {
        writeCompanyRecord(folder, out.key, company.record);
        writeSwitchFile(tesorer, company.tresoreria);
        appendCompany(dataRoot, {company.record.NomEmpresa, out.key});
    } catch (const text::ItemFileError &e) {
        // Take back what this creation made, so the key is free again and no
        // company without its list line is left behind.
        fs::remove(record, ec);
        fs::remove(tesorer, ec);
        if (!folderWasThere)
            fs::remove(folder, ec); // only while it is empty
        out.error = errorText(e);
        return out;
    }
    out.created = true;
    return out;
}

qint32 Esborra_Directori(const fs::path &given)
{
    fs::path folder = fs::path(pathText(given).trimmed().toStdString()).lexically_normal();
    // A path such as /data/X.EMP/ has an empty last part, and its parent is /data/X.EMP, the same
    // folder without the separator.
    if (!folder.empty() && !folder.has_filename())
        folder = folder.parent_path(); // the final separator
    // has_relative_path() is false for the bare root, which is how the root is refused.
    if (folder.empty() || !folder.is_absolute() || !folder.has_relative_path() || !isRealFolder(folder))
        return -1;
    std::error_code ec;
    // A folder that cannot be written or listed is opened up first, as read-only files are.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    std::vector<fs::path> folders;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return ec.value();
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return ec.value();
        const fs::path entry = it->path();
        if (isRealFolder(entry)) {
            folders.push_back(entry); // after the listing
            continue;
        }
        // An entry that has already gone gives false with no error, and the loop goes on.
        if (!fs::remove(entry, ec) && ec)
            return ec.value();
    }
    // An increment that fails leaves the iterator at its end, so the loop stops without reaching
    // its own check and the fault is caught here.
    if (ec)
        return ec.value();
    for (const fs::path &sub : folders)
        if (const qint32 r = Esborra_Directori(sub); r != 0)
            return r;
    // Removes only an empty folder, so anything added since the listing comes back as an error.
    fs::remove(folder, ec);
    return ec ? ec.value() : 0;
}

void Treu_Empresa_Llista(const fs::path &dataRoot, const QString &key)
{
    if (key.isEmpty())
        return;
    rewriteCompanyList(dataRoot, [&key](const CompanyEntry &e) -> std::optional<CompanyEntry> {
        if (e.key == key)
            return std::nullopt;
        return e;
    });
}

CompanyDeletion deleteCompany(const fs::path &dataRoot, const QString &key)
{
    CompanyDeletion out;
    const fs::path folder = companyFolder(dataRoot, key);
    std::error_code ec;
    // For a refused key the default status is neither a folder nor an existing entry, so both
    // branches below are passed over and only the list lines go.
    const fs::file_status st = folder.empty() ? fs::file_status() : fs::symlink_status(folder, ec);
    // Held to the end: no program opens a year of the company while it goes.
    std::unique_ptr<CompanyHold> hold;
    if (fs::is_directory(st)) {
        try {
            // With OwnYear::Open, take() makes no exception for a year this program has open: that
            // folder is asked for exclusively like the others.
            CompanyHold::Taking taking = CompanyHold::take(folder, CompanyHold::OwnYear::Open);
            if (!taking.hold) {
                out.outcome = CompanyDeletion::YearOpen;
                out.year = taking.openElsewhere;
                return out;
            }
            // Moved out because taking ends with the try block, and the hold would end with it
            // before the year list is read.
            hold = std::move(taking.hold);
        } catch (const std::exception &e) {
            out.outcome = CompanyDeletion::Failed;
            out.error = errorText(e);
            return out;
        }
        // Only a year list that names a year keeps the company; one that
        // cannot be read might, so it keeps it too.
        std::vector<YearEntry> years;
        bool anyYear = !readYears(folder, years);
        // Entries with an empty year do not count, so a list holding only those does not keep the
        // company.
        for (const YearEntry &y : years)
            anyYear = anyYear || !y.year.isEmpty();
        if (anyYear) {
            out.outcome = CompanyDeletion::HasYears;
            return out;
        }
        Esborra_Directori(folder);
        // What the deletion left directly in the folder, then the folder itself.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (!isRealFolder(it->path()))
                fs::remove(it->path(), ec);
        fs::remove(folder, ec);
        // The outcome rests on whether the folder is still there, not on the codes of the removals
        // above.
        if (fs::exists(fs::symlink_status(folder, ec))) {
            out.outcome = CompanyDeletion::Failed;
            out.error = pathText(folder);
            return out;
        }
    } else if (fs::exists(st)) {
        // A link (never followed out of the data root) or a file in the folder's place.
        out.outcome = CompanyDeletion::Failed;
        out.error = pathText(folder);
        return out;
    }
    try {
        // If this fails, the folder is already gone; a second call finds none and goes straight to
        // the list.
        Treu_Empresa_Llista(dataRoot, key);
    } catch (const text::ItemFileError &e) {
        out.outcome = CompanyDeletion::Failed;
        out.error = errorText(e);
    }
    return out;
}

void closeCompanyFiles(const std::filesystem::path &companyDir)
{
    // With no company folder nothing is let go, not even the register, whose call takes no folder.
    if (companyDir.empty())
        return;
    letOtherYearsGo(companyDir);
    dao::letHeadersGo(companyDir);
    letRegisterGo();
}

} // namespace shell
