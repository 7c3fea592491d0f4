// A saved billing document (invoice, pro-forma, quotation, draft, delivery
// note) set up on the report control for its print: the template and copies
// from fact_mod.cfg, the company block from fact_da.tos or the company
// record, header and client read from the stored rows, the figures as the
// sales window shows them. No window: billing_print.h prints it.
#pragma once

#include "shell/common/billing_documents.h"

#include <QString>

#include <filesystem>

namespace report {
class Crystal;
}

namespace shell {
struct ProgramFolders;
struct OpenCompany;
}

namespace billing {

using DocumentOnScreen = shell::DocumentOnScreen;

struct TemplateChoice {
    QString name; // "f01.rpt"; empty when there is none
    int copies = 1;
};

// The template named in fact_mod.cfg, else the first shipped one; the copies
// of the settings, else 1. Never fails.
TemplateChoice Model_Document(const std::filesystem::path &companyDir, const shell::ProgramFolders &folders);

// The type word of the types table ("" is "FACTURA"); empty for a word
// outside the table.
QString documentWord(const QString &word);
// The documentos / detalle column holding the number of a type word (an
// invoice's for "" and "FACTURA", a quotation's for any other word).
QString numberColumn(const QString &word);

// Slots 0-3 and, from fact_da.tos, 55-58. A fact_da.tos cut short falls back
// to the company record.
void Formules_Empresa(
    report::Crystal &control, const std::filesystem::path &companyDir, const shell::OpenCompany &company);
// Slots 37-39, 46-49 from the stored header, then the client's 40-45. Returns
// whether the header was found.
bool Formules_Document(report::Crystal &control, const QString &word, const DocumentOnScreen &doc,
    const std::filesystem::path &companyDir, const std::filesystem::path &yearDir, const QString &year);
// Slots 40-45 when the client selected has the name shown.
void Formules_Client(report::Crystal &control, const DocumentOnScreen &doc, const std::filesystem::path &yearDir);

// Sets the control up for the document of the open company and year, found
// by its key (the entry number for an invoice; without one, the number
// shown): template, data file, selection, every formula. The template and
// copies chosen; what remains is the printer, the margins and the run.
// Throws on a failure to read what it shows.
TemplateChoice prepareDocumentPrint(report::Crystal &control, const QString &word, const DocumentOnScreen &doc);

} // namespace billing
