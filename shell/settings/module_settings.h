// The open company's optional modules as the settings window sets them: the
// billing documents (switch, template, copies, the next document numbers,
// the company's data for documents), treasury and the intra-community
// classification. Each switch sets the open company's state at once, writes
// its file in the company folder and makes what the module needs.
//
// Everything here works on the open company only: before any company is
// open there is no company folder, and nothing is read or written.
#pragma once

#include "shell/settings/module_settings_files.h"
#include "store/store_context.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace shell {

struct OpenCompany;
struct ProgramFolders;

// The open company's folder; nullopt while no company is open.
std::optional<std::filesystem::path> openCompanyFolder();

// Thrown by the applies when no company is open.
class NoCompanyOpen : public std::runtime_error {
public:
    NoCompanyOpen();
};

// ---- billing tab

// The next numbers of the four kinds the settings offer.
struct DocumentNumbers {
    qint64 FrasOut = 0;
    qint64 Presupuesto = 0;
    qint64 Proforma = 0;
    qint64 Albaran = 0;

    friend bool operator==(const DocumentNumbers &, const DocumentNumbers &) = default;
};

// What the billing tab shows when the window opens.
struct BillingTab {
    QStringList templates; // the shipped templates, then the stored choice when there is one
    int templateIndex = -1; // the choice shown; -1 with no template at all
    int copies = 1; // 1 to 6
    DocumentData documentData; // stored, or taken from the company record
    std::optional<DocumentNumbers> next; // only with billing on
    store::Failures numberFailures; // what kept a next number from being found (it shows 0)
};
BillingTab loadBillingTab(const ProgramFolders &folders, const OpenCompany &company, const QString &year);

// The company data boxes before anything was stored: the company record's
// name, NIF, address, town and postal number; the rest empty.
DocumentData documentDataOf(const OpenCompany &company);

// Billing apply: with on, fact.mdb and its billing tables are made when
// missing (what could not be made comes back); fact_mod.cfg gets the
// switch, the template and the copies (brought within 1 to 6).
store::Failures applyBillingSettings(bool on, const QString &templateName, int copies);

// A typed next number: a whole number from 1 up, so the counter stored (one
// less) is never negative and fits its field. nullopt for "", "-", "2,5",
// "0", letters or a number beyond the field.
std::optional<qint64> typedDocumentNumber(const QString &typed);
// Stores next - 1 in the year's counters of the four kinds, adding the
// year's counter row first when it has none. One transaction: all or none.
// Throws dao::Error (no fact.mdb, no counter table).
void storeDocumentNumbers(const std::filesystem::path &companyDir, const QString &year, const DocumentNumbers &next);

// fact_da.tos, only while billing is on (false: nothing written).
bool saveDocumentData(const DocumentData &data, const QString &templateName);

// ---- treasury and intra-community

// tesorer.cfg; switching on with a year open runs the treasury set-up, whose
// failures come back.
store::Failures applyTreasurySwitch(bool on);
// intra.cfg.
void applyIntraSwitch(bool on);

} // namespace shell
