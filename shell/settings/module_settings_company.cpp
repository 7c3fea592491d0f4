/*
 * Saves what the company data window holds: the company record with its treasury switch, and the
 * open year's rates. Both saves write their file first and change the state in app() afterwards,
 * so a failed first write leaves the open company as it was. Switching treasury on goes through
 * treasuryForEveryYear, whose failures are returned beside the result instead of stopping the
 * save.
 */
#include "shell/settings/module_settings_company.h"

#include "platform/dao/backup.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/create.h"
#include "store/treasury_db.h"

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace shell {

// The extension is dropped in any case before the cut to 8 characters: "123456789.emp" gives
// "12345678", and "1234.EMP" gives "1234".
QString companyKeyOf(const fs::path &companyDir)
{
    fs::path folder = companyDir;
    if (!folder.has_filename()) // ".../12345678.EMP/"
        folder = folder.parent_path();
    QString name = text::pathText(folder.filename());
    if (name.endsWith(QLatin1String(".EMP"), Qt::CaseInsensitive))
        name.chop(4);
    return name.left(8);
}

void Actualitza_Llista_Empreses(const fs::path &dataRoot, const QString &key, const QString &newName)
{
    // An empty key would otherwise rename a line whose own key is empty.
    if (key.isEmpty())
        return;
    try {
        // By key, not by name: two companies may share a name, and each line must match its own record.
        rewriteCompanyList(dataRoot, [&](const CompanyEntry &e) -> std::optional<CompanyEntry> {
            if (e.key == key)
                return CompanyEntry {newName, e.key};
            return e;
        });
    } catch (const std::exception &) {
        // The list keeps its old name for the company, and Empreses.cop the list as it was.
    }
}

CompanySave saveCompanyData(const CompanyRecord &record, bool treasury)
{
    // The company list shows the company by its name.
    if (record.NomEmpresa.isEmpty())
        throw std::invalid_argument("la empresa no tiene nombre");
    CompanySave out;
    OpenCompany &company = app().company;
    if (company.DirExercici.empty())
        return out;
    const fs::path companyDir = company.companyDir();
    const QString key = companyKeyOf(companyDir);
    // The save only rewrites an existing record; a folder without its .Dat returns with saved
    // still false.
    if (key.isEmpty() || !text::pathExists(companyDir / (key + QStringLiteral(".Dat")).toStdString()))
        return out;

    writeCompanyRecord(companyDir, key, record);
    // TresoreriaActiva still holds the old value here, which is how going from off to on is told
    // apart; it must not be set earlier.
    if (treasury && !company.TresoreriaActiva)
        out.treasury = treasuryForEveryYear(companyDir);
    writeSwitchFile(text::resolvePath(companyDir / "tesorer.cfg"), treasury);
    company.TresoreriaActiva = treasury;
    // Runs for the open year even when treasury was on already, so its failures can come back from
    // any save with the switch on.
    if (treasury && company.yearOpen)
        store::append(out.treasury, store::Crea_Tesoreria(yearContext()));

    // parent_path() of ".../1234.EMP/" only drops the trailing separator, so that form needs one
    // more step to reach the data root.
    fs::path dataRoot = companyDir;
    if (!dataRoot.has_filename())
        dataRoot = dataRoot.parent_path();
    Actualitza_Llista_Empreses(dataRoot.parent_path(), key, record.NomEmpresa);

    company.NomEmpresa = record.NomEmpresa;
    company.DomiciliEmpresa = record.DomiciliEmpresa;
    company.CPEmpresa = record.CPEmpresa;
    company.PoblacioEmpresa = record.PoblacioEmpresa;
    company.NIFEmpresa = record.NIFEmpresa;
    out.saved = true;
    return out;
}

// The TypedRates argument selects the other overload, so this is no recursion. The flattening
// order fixes the index returned: a refused RecarrecEquiv[1] gives 4.
std::optional<int> firstRefusedRate(const YearRates &rates)
{
    const YearRates &r = rates;
    return firstRefusedRate(TypedRates {r.IVAVendes[0], r.IVAVendes[1], r.IVAVendes[2], r.RecarrecEquiv[0],
        r.RecarrecEquiv[1], r.RecarrecEquiv[2], r.IVACompres[0], r.IVACompres[1], r.IVACompres[2], r.IVACompres[3]});
}

void saveYearRates(const YearRates &rates)
{
    if (firstRefusedRate(rates))
        throw std::invalid_argument("tipo de IVA no válido");
    OpenCompany &company = app().company;
    OpenYear &year = app().year;
    if (!company.yearOpen)
        throw text::ItemFileError({}, QStringLiteral("no hay ningún ejercicio abierto"));
    // The file is rewritten whole, so year, currency and TipusDocs are carried over from the open
    // year.
    YearSettings s;
    s.year = year.Exercici;
    s.currency = year.Moneda;
    s.kind = 1; // a shop year never offers its rates here
    s.ivaVendes = rates.IVAVendes;
    s.recarrec = rates.RecarrecEquiv;
    s.tipusDocs = year.TipusDocs;
    s.ivaCompres = rates.IVACompres;
    writeYearSettings(company.companyDir(), s);
    // The file got the texts, the state gets the parsed rates. Each typedRate has a value here
    // because firstRefusedRate found none refused.
    for (std::size_t i = 0; i < 3; ++i) {
        year.IVAVendes[i] = *typedRate(rates.IVAVendes[i]);
        year.RecarrecEquiv[i] = *typedRate(rates.RecarrecEquiv[i]);
    }
    for (std::size_t i = 0; i < 4; ++i)
        year.IVACompres[i] = *typedRate(rates.IVACompres[i]);
}

QString rateText(const Rate &rate)
{
    QString t = rate.toPlainString();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// An exception ends the loop: later years are not tried, and it joins the failures already
// gathered as one more entry.
store::Failures treasuryForEveryYear(const std::filesystem::path &companyDir)
{
    store::Failures out;
    try {
        // No year is made or deleted meanwhile.
        dao::FolderLock lock(companyDir);
        const std::vector<const char *> made = store::wholeYearFiles(false);
        for (const YearEntry &entry : companyYearEntries(companyDir)) {
            const std::filesystem::path yearDir = text::resolvePath(companyDir / entry.year.left(4).toStdString());
            if (text::pathExists(yearDir / "tesorer.mdb")
                || !std::all_of(made.begin(), made.end(), [&](const char *f) { return text::pathExists(yearDir / f); }))
                continue;
            store::YearContext ctx = store::YearContext::forYear(yearDir);
            // Set by hand because the caller stores the switch only after this returns.
            ctx.TresoreriaActiva = true;
            ctx.str = [](int n) { return strings::str(n); };
            store::append(out, store::Crea_Tesoreria(ctx));
        }
    } catch (const std::exception &e) {
        out.push_back({QStringLiteral("Crea_Tesoreria"), QString::fromUtf8(e.what()), std::current_exception()});
    }
    return out;
}

} // namespace shell
