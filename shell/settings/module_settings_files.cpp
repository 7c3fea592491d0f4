/*
 * Reads and writes the company's data for billing documents and lists the templates to choose
 * from. The data is positional, one text per line, so reader and writer must keep the same order.
 */
#include "shell/settings/module_settings_files.h"

#include "shell/common/state.h"

#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <QDir>

using text::pathText;

namespace fs = std::filesystem;

namespace shell {

namespace {

fs::path documentDataFile(const fs::path &companyDir)
{
    return text::resolvePath(companyDir / "fact_da.tos");
}

} // namespace

std::optional<DocumentData> readDocumentData(const fs::path &companyDir)
{
    const fs::path file = documentDataFile(companyDir);
    if (!text::pathExists(file))
        return std::nullopt;
    text::ItemReader r(file);
    DocumentData data;
    // Takes exactly nine items; the template name written as the tenth is not read back here.
    for (QString &line : data)
        line = r.readText();
    return data;
}

void writeDocumentData(const fs::path &companyDir, const DocumentData &data, const QString &templateName)
{
    std::vector<text::ItemLine> lines;
    for (const QString &line : data)
        lines.push_back({line});
    lines.push_back({templateName});
    text::writeItemFile(documentDataFile(companyDir), lines);
}

QStringList billingTemplates(const ProgramFolders &folders)
{
    // Our templates are reports/<name>.json; the settings and the printing
    // name them as they always did, "<name>.rpt".
    QStringList names;
    for (const fs::path &root : {folders.shipped, folders.user}) {
        // An empty root would turn into "reports" in the working folder.
        if (root.empty())
            continue;
        const QDir reports(pathText(text::resolvePath(root / "reports")));
        const QStringList files
            = reports.entryList({QStringLiteral("f0*.json")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &f : files) {
            // Cuts the five characters of ".json": "f01.json" becomes "f01.rpt". A user template
            // differing only in case from a shipped one is not listed twice.
            const QString name = f.left(f.size() - 5) + QStringLiteral(".rpt");
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    // Each folder came sorted, but the joined list is not.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace shell
