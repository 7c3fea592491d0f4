// The company's files of the optional modules that the settings window
// writes besides the switch files: fact_da.tos (the company's data printed on
// billing documents) and the list of billing-document templates to choose from.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <optional>

namespace shell {

struct ProgramFolders;

// fact_da.tos, lines 1 to 9: trade name, company name, NIF, address, town,
// postal number, telephone, fax, optional text.
using DocumentData = std::array<QString, 9>;

// The nine texts as stored; nullopt when the company folder has no fact_da.tos.
// A file with fewer items throws text::ItemFileError.
std::optional<DocumentData> readDocumentData(const std::filesystem::path &companyDir);
// Ten lines: the nine texts as typed, then the billing template chosen.
void writeDocumentData(const std::filesystem::path &companyDir, const DocumentData &data, const QString &templateName);

// The billing-document templates the program ships (reports/f0*), named as
// the billing settings keep them and the printing asks for them: "f01.rpt".
// In name order.
QStringList billingTemplates(const ProgramFolders &folders);

} // namespace shell
