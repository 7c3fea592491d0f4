#include "shell/settings/module_settings.h"

#include "shell/common/document_numbers.h"
#include "shell/common/state.h"
#include "shell/settings/module_settings_company.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/backup.h"
#include "platform/dao/database.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "store/billing_db.h"
#include "store/treasury_db.h"

#include <algorithm>
#include <limits>

namespace fs = std::filesystem;

namespace shell {

namespace {

fs::path companyFolderOrThrow()
{
    const std::optional<fs::path> folder = openCompanyFolder();
    if (!folder)
        throw NoCompanyOpen();
    return *folder;
}

fs::path inCompany(const fs::path &companyDir, const char *name)
{
    return text::resolvePath(companyDir / name);
}

} // namespace

NoCompanyOpen::NoCompanyOpen()
    : std::runtime_error("no hay ninguna empresa abierta")
{
}

std::optional<fs::path> openCompanyFolder()
{
    const OpenCompany &company = app().company;
    // An empty folder would name files in the working folder: no company yet.
    if (company.DirExercici.empty())
        return std::nullopt;
    return company.companyDir();
}

DocumentData documentDataOf(const OpenCompany &company)
{
    DocumentData d;
    d[1] = company.NomEmpresa;
    d[2] = company.NIFEmpresa;
    d[3] = company.DomiciliEmpresa;
    d[4] = company.PoblacioEmpresa;
    d[5] = company.CPEmpresa;
    return d;
}

BillingTab loadBillingTab(const ProgramFolders &folders, const OpenCompany &company, const QString &year)
{
    BillingTab tab;
    tab.templates = billingTemplates(folders);
    tab.documentData = documentDataOf(company);
    if (company.DirExercici.empty()) {
        tab.templateIndex = tab.templates.isEmpty() ? -1 : 0;
        return tab;
    }
    const fs::path companyDir = company.companyDir();
    try {
        if (const std::optional<DocumentData> stored = readDocumentData(companyDir))
            tab.documentData = *stored;
    } catch (const text::ItemFileError &) {
        // A file cut short shows what the company record holds, as a missing one does.
    }
    if (company.FacturacioActiva) {
        DocumentNumbers n;
        store::Failures failures;
        n.Presupuesto = nextDocumentNumber(companyDir, year, DocumentKind::Quotation, &failures);
        n.Proforma = nextDocumentNumber(companyDir, year, DocumentKind::Proforma, &failures);
        n.FrasOut = nextDocumentNumber(companyDir, year, DocumentKind::Invoice, &failures);
        n.Albaran = nextDocumentNumber(companyDir, year, DocumentKind::DeliveryNote, &failures);
        tab.next = n;
        // The four kinds usually fail alike: each fault once.
        for (store::Failure &f : failures)
            if (std::none_of(tab.numberFailures.begin(), tab.numberFailures.end(),
                    [&f](const store::Failure &seen) { return seen.message == f.message; }))
                tab.numberFailures.push_back(std::move(f));
    }
    std::optional<BillingSettings> settings;
    try {
        settings = readBillingSettings(companyDir);
    } catch (const text::ItemFileError &) {
    }
    const QString stored = settings ? settings->templateName : QString();
    if (!stored.isEmpty()) {
        // The stored choice is shown as stored, even when the folder lists it too.
        tab.templates << stored;
        tab.templateIndex = static_cast<int>(tab.templates.size()) - 1;
    } else {
        tab.templateIndex = tab.templates.isEmpty() ? -1 : 0;
    }
    const int copies = settings && settings->copies ? *settings->copies : 1;
    tab.copies = copies >= 1 && copies <= 6 ? copies : 1;
    return tab;
}

store::Failures applyBillingSettings(bool on, const QString &templateName, int copies)
{
    const fs::path companyDir = companyFolderOrThrow();
    // The file first: when it cannot be written nothing has changed.
    writeBillingSettings(companyDir, {on, templateName, std::clamp(copies, 1, 6)});
    app().company.FacturacioActiva = on;
    // Switching off undoes nothing: fact.mdb and its documents wait for the next switch on.
    if (!on)
        return {};
    // fact.mdb is the company's: not written while another program compacts or repairs it.
    const dao::FolderLock company(companyDir);
    return store::Actualiza_Facturacion(yearContext());
}

std::optional<qint64> typedDocumentNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // The counters are Long fields holding the number before the next one.
    if (!ok || n < 1 || n - 1 > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

void storeDocumentNumbers(const fs::path &companyDir, const QString &year, const DocumentNumbers &next)
{
    // The company's file, written also from the company selection, where no
    // open year keeps another program from compacting or repairing it: the
    // company's lock does, waited for as such a run ends.
    const dao::FolderLock company(companyDir);
    const fs::path file = inCompany(companyDir, "fact.mdb");
    if (!text::pathExists(file))
        throw dao::Error::missingFile(file);
    dao::Database db = dao::Database::open(file);
    const dao::Value ejercicio = documentYear(year);
    dao::Transaction t(db);
    // A year whose sales window was never opened has no counter row yet: the
    // numbers typed would reach nothing, so the row is made as the sales window makes it.
    ensureCounterRow(db, QStringLiteral("main"), ejercicio);
    const std::pair<DocumentKind, qint64> counters[]
        = {{DocumentKind::Invoice, next.FrasOut}, {DocumentKind::Quotation, next.Presupuesto},
            {DocumentKind::Proforma, next.Proforma}, {DocumentKind::DeliveryNote, next.Albaran}};
    for (const auto &[kind, number] : counters)
        db.execute(QStringLiteral("UPDATE Numeracion_Documentos SET %1 = ? WHERE Ejercicio = ?")
                       .arg(dao::sqlName(storedWord(kind))),
            {dao::Value(number - 1), ejercicio});
    t.commit();
}

bool saveDocumentData(const DocumentData &data, const QString &templateName)
{
    const fs::path companyDir = companyFolderOrThrow();
    if (!app().company.FacturacioActiva)
        return false;
    writeDocumentData(companyDir, data, templateName);
    return true;
}

store::Failures applyTreasurySwitch(bool on)
{
    const fs::path companyDir = companyFolderOrThrow();
    OpenCompany &company = app().company;
    store::Failures out;
    if (on && !company.TresoreriaActiva)
        out = treasuryForEveryYear(companyDir);
    writeSwitchFile(inCompany(companyDir, "tesorer.cfg"), on);
    company.TresoreriaActiva = on;
    // The treasury windows find their files from the first use on.
    if (on && company.yearOpen)
        store::append(out, store::Crea_Tesoreria(yearContext()));
    return out;
}

void applyIntraSwitch(bool on)
{
    const fs::path companyDir = companyFolderOrThrow();
    writeSwitchFile(inCompany(companyDir, "intra.cfg"), on);
    app().company.IntracomunitariaActiva = on;
}

} // namespace shell
