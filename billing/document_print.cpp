/*
 * Sets up a report control for one document without running it. prepareDocumentPrint leads: it
 * chooses the template, resets the control, then fills in the type captions, the stored header and
 * client, the selection of lines, the figures on screen, the company block and the labels. Headers
 * come from fact.mdb in the company's folder and clients from gest.mdb in the year's folder, while
 * the totals are taken from the DocumentOnScreen. Texts travel as formulas in numbered slots, and
 * a slot number serves one formula name only.
 */
#include "billing/document_print.h"

#include "shell/common/state.h"
#include "shell/settings/module_settings_files.h"
#include "shell/settings/report_setup.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/report/crystal.h"
#include "platform/strings/strings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

namespace fs = std::filesystem;

using strings::str;

namespace billing {

using shell::DocumentKind;

namespace {

// For lbl_fecha and Data the text is lbl_fecha= 'Data', and with blankClosing lbl_fecha= 'Data '.
// An empty value then still gives a one-blank text instead of an empty one.
QString formula(const QString &name, const QString &value, bool blankClosing)
{
    return name + QStringLiteral("= '") + value + (blankClosing ? QStringLiteral(" '") : QStringLiteral("'"));
}

void caption(report::Crystal &c, int slot, const char *name, const QString &value)
{
    c.setFormula(slot, formula(QLatin1String(name), value, false));
}

void figure(report::Crystal &c, int slot, const char *name, const QString &value)
{
    c.setFormula(slot, formula(QLatin1String(name), value, true));
}

// A stored value as the print shows it: dates as the short date, Null as
// nothing (as the data layer reads it).
QString shown(const dao::Value &v)
{
    if (std::holds_alternative<text::Date>(v.storage()))
        return v.toDate().toDisplay();
    return v.toString();
}

// The dash stays when a part is empty: two empty parts give " - ".
QString joined(const QString &first, const QString &second)
{
    return first + QStringLiteral(" - ") + second;
}

} // namespace

// The first shipped template is only a start value that the settings replace. Each source has its
// own try, so a failure in one keeps what the other gave; with neither, the name is empty and
// copies is 1. Copies of 0 or less are ignored.
TemplateChoice Model_Document(const fs::path &companyDir, const shell::ProgramFolders &folders)
{
    TemplateChoice choice;
    try {
        const QStringList shipped = shell::billingTemplates(folders);
        if (!shipped.isEmpty())
            choice.name = shipped.first();
    } catch (const std::exception &) {
    }
    try {
        if (const auto settings = shell::readBillingSettings(companyDir)) {
            if (!settings->templateName.isEmpty())
                choice.name = settings->templateName;
            // An unreadable or missing copies item prints once.
            if (settings->copies && *settings->copies > 0)
                choice.copies = *settings->copies;
        }
    } catch (const std::exception &) {
    }
    return choice;
}

namespace {

// The kind of a type word; "" is an invoice's.
std::optional<DocumentKind> kindOfWord(const QString &word)
{
    return word.isEmpty() ? DocumentKind::Invoice : shell::kindOfPrintedWord(word);
}

} // namespace

// Going from word to kind and back turns the "" of an invoice into its printed word, which
// prepareDocumentPrint can compare with its table of types.
QString documentWord(const QString &word)
{
    const std::optional<DocumentKind> kind = kindOfWord(word);
    return kind ? shell::printedWord(*kind) : QString();
}

QString numberColumn(const QString &word)
{
    // The fallback makes the result a stored word in every case, which matters because callers put
    // it into SQL and into the selection formula as plain text.
    return shell::storedWord(kindOfWord(word).value_or(DocumentKind::Quotation));
}

void Formules_Empresa(report::Crystal &c, const fs::path &companyDir, const shell::OpenCompany &company)
{
    std::optional<shell::DocumentData> data;
    try {
        // Only a file cut short is caught here; other failures reach the caller. A result without
        // data also leads to the company record.
        data = shell::readDocumentData(companyDir);
    } catch (const text::ItemFileError &) {
        // A file cut short: the company record, as the settings window does.
        data.reset();
    }
    if (data) {
        const shell::DocumentData &d = *data;
        caption(c, 55, "com_empresa", d[0]);
        caption(c, 0, "nom_empresa", d[1]);
        caption(c, 3, "nif_empresa", d[2]);
        caption(c, 1, "dir_empresa", d[3]);
        // Item 5 goes before item 4 to give the same order as CPEmpresa and PoblacioEmpresa below.
        caption(c, 2, "pob_empresa", joined(d[5], d[4]));
        caption(c, 56, "tel_empresa", d[6]);
        caption(c, 57, "fax_empresa", d[7]);
        caption(c, 58, "txt_empresa", d[8]);
        // Without this return the company record would overwrite slots 0 to 3.
        return;
    }
    // The record fills four slots only; 55 to 58 are not set on this path.
    caption(c, 0, "nom_empresa", company.NomEmpresa);
    caption(c, 1, "dir_empresa", company.DomiciliEmpresa);
    caption(c, 2, "pob_empresa", joined(company.CPEmpresa, company.PoblacioEmpresa));
    caption(c, 3, "nif_empresa", company.NIFEmpresa);
}

bool Formules_Document(report::Crystal &c, const QString &word, const DocumentOnScreen &doc, const fs::path &companyDir,
    const fs::path &yearDir, const QString &year)
{
    bool numberOk = false;
    // The key wins over the number shown. With an empty key and the number " 125 ", the search is
    // for 125.
    const qlonglong number = (doc.key.isEmpty() ? doc.number : doc.key).trimmed().toLongLong(&numberOk);
    bool yearOk = false;
    const qlonglong yearNumber = year.trimmed().toLongLong(&yearOk);
    // A number that is no number finds no header.
    if (!numberOk || !yearOk)
        return false;
    const fs::path file = text::resolvePath(companyDir / "fact.mdb");
    if (!text::pathExists(file))
        throw dao::Error::missingFile(file);
    dao::Database db = dao::Database::open(file);
    // The column comes from the fixed table of numberColumn, never from outside text.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT * FROM documentos WHERE %1 = ? AND Ejercicio = ? ORDER BY Id").arg(numberColumn(word)),
        dao::RecordsetType::Snapshot, {dao::Value(number), dao::Value(yearNumber)});
    // No header means that slots 37 to 49, the client's among them, are not set. When several rows
    // share the number, the one with the lowest Id is used.
    if (rs.eof())
        return false;
    // The number is the one on screen, 125 and series A giving 125A; the other header values are
    // those of the stored row.
    figure(c, 37, "lbl_num_doc", doc.number + doc.series);
    figure(c, 38, "lbl_doc_fecha", shown(rs.field(QStringLiteral("Fecha"))));
    figure(c, 39, "lbl_num_cliente", shown(rs.field(QStringLiteral("Client"))));
    figure(c, 46, "lbl_ven_client", shown(rs.field(QStringLiteral("Vencimiento"))));
    figure(c, 47, "lbl_forma_client", shown(rs.field(QStringLiteral("FormaPago"))));
    figure(c, 48, "lbl_ent_client", shown(rs.field(QStringLiteral("Entidad"))));
    figure(c, 49, "lbl_cuen_client", shown(rs.field(QStringLiteral("ccc"))));
    rs.close();
    db.close();
    Formules_Client(c, doc, yearDir);
    return true;
}

void Formules_Client(report::Crystal &c, const DocumentOnScreen &doc, const fs::path &yearDir)
{
    // Shop mode may have no client selected: the client block stays empty.
    if (!doc.client)
        return;
    const fs::path file = text::resolvePath(yearDir / "gest.mdb");
    if (!text::pathExists(file))
        throw dao::Error::missingFile(file);
    dao::Database db = dao::Database::open(file);
    // The name compares as the column does (letter case aside, accents and ñ kept).
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Clients WHERE client = ? AND nom = ?"),
        dao::RecordsetType::Snapshot, {dao::Value(qlonglong(*doc.client)), dao::Value(doc.clientName)});
    // Number and name must both match, so a name changed on screen leaves the block empty instead
    // of printing the address stored under another name.
    if (rs.eof())
        return;
    auto f = [&rs](const char *name) { return shown(rs.field(QLatin1String(name))); };
    figure(c, 40, "lbl_nom_client", f("nom"));
    figure(c, 41, "lbl_dir_client", f("direccio"));
    figure(c, 42, "lbl_pob_client", joined(f("cp"), f("poblacio")));
    figure(c, 43, "lbl_prov_client", f("provincia"));
    figure(c, 44, "lbl_numnif_client", f("NIF"));
    figure(c, 45, "lbl_tel_client", f("telefon"));
}

TemplateChoice prepareDocumentPrint(report::Crystal &c, const QString &word, const DocumentOnScreen &doc)
{
    const shell::AppState &app = shell::app();
    const fs::path companyDir = app.company.companyDir();
    const fs::path yearDir = app.company.DirExercici;
    const TemplateChoice choice = Model_Document(companyDir, app.folders);
    // The control may be the shared one and still carry an earlier print, so the reset comes
    // before every setting below.
    shell::Neteja_Informe(c);
    c.setDataFile(0, companyDir / "fact.mdb");
    c.setReportFileName(choice.name);

    const QString kind = documentWord(word);
    // A word outside the types table skips the type captions, header, client and line selection;
    // the figures, company block and labels are still set.
    if (!kind.isEmpty()) {
        struct TypeTexts {
            DocumentKind kind;
            int numbered;
            int name; // 0: the fixed text
            const char *fixed;
        };
        // A row needs either a message number in name or a text in fixed: a quotation shows
        // str(6792), an invoice "Factura". Where name is 0, fixed must not be null.
        static const TypeTexts types[] = {{DocumentKind::Invoice, 6906, 0, "Factura"},
            {DocumentKind::Proforma, 6907, 0, "Proforma"}, {DocumentKind::Quotation, 6908, 6792, nullptr},
            {DocumentKind::Draft, 6909, 6791, nullptr}, {DocumentKind::DeliveryNote, 7015, 7014, nullptr}};
        for (const TypeTexts &t : types) {
            if (kind != shell::printedWord(t.kind))
                continue;
            const QString typeName = t.name ? str(t.name) : QLatin1String(t.fixed);
            caption(c, 16, "lbl_factura", str(t.numbered));
            caption(c, 36, "lbl_tipus_doc", typeName);
            // A print without a printer lands in a file the user finds by this name.
            QString name = typeName + QLatin1Char(' ') + doc.number.trimmed() + doc.series.trimmed();
            // Invoice 125 of series A for a client shown as Test is named "Factura 125A - Test";
            // without a client the name ends after the series.
            if (doc.client && !doc.clientName.trimmed().isEmpty())
                name += QStringLiteral(" - ") + doc.clientName.trimmed();
            c.setDocumentName(name);
        }
        Formules_Document(c, kind, doc, companyDir, yearDir, app.year.Exercici);
        // Only the document's own lines, in the order they were written. A
        // number that is no number selects none: 0 would be every line of the other types.
        bool ok = false;
        // The same choice of key or number as in Formules_Document, so that header and lines
        // belong to one document.
        qlonglong number = (doc.key.isEmpty() ? doc.number : doc.key).trimmed().toLongLong(&ok);
        if (!ok || number <= 0)
            number = -1;
        // For number 125 of 2024 the formula asks for 125 in the kind's column and 2024 in
        // Ejercicio; the year keeps out lines with the same number from other years.
        c.setSelectionFormula(QStringLiteral("{detalle.%1} = %2 and {detalle.Ejercicio} = %3")
                                  .arg(numberColumn(kind), QString::number(number),
                                      QString::number(app.year.Exercici.trimmed().toLongLong())));
        c.setSortField(0, QStringLiteral("+{detalle.Id}"));
    }

    figure(c, 17, "lbl_end_irpf1", doc.baseIRPF);
    figure(c, 18, "lbl_end_irpf2", doc.tipusIRPF);
    figure(c, 19, "lbl_end_irpf3", doc.retencio);
    // Each tax row takes five slots in a run: i = 1 starts at slot 25 with lbl_end_iva2a and ends
    // at 29 with lbl_end_iva2e. The three rows fill 20 to 34, and a fourth would run into 35 to
    // 39, which are in use.
    for (int i = 0; i < 3; ++i) {
        const int first = 20 + 5 * i;
        const QString prefix = QStringLiteral("lbl_end_iva%1").arg(i + 1);
        // The order here decides the letter, from a for the base to e for quotaRe, so moving a
        // value prints it under another name.
        const std::array<QString, 5> values {doc.base[i], doc.iva[i], doc.quotaIva[i], doc.re[i], doc.quotaRe[i]};
        for (int k = 0; k < 5; ++k)
            c.setFormula(first + k, formula(prefix + QChar(u'a' + k), values[k], true));
    }
    figure(c, 35, "lbl_end_total", doc.total + QLatin1Char(' ') + app.year.Moneda);

    Formules_Empresa(c, companyDir, app.company);

    caption(c, 4, "lbl_fecha", str(6893));
    caption(c, 5, "lbl_nif_cliente", str(6894));
    caption(c, 6, "lbl_telefono_cliente", str(6895));
    // Slot 7 stays empty: lbl_factura is slot 16's, by the document's type.
    caption(c, 8, "lbl_bar_concepto", str(6897));
    caption(c, 9, "lbl_bar_unidades", str(6898));
    caption(c, 10, "lbl_bar_precio", str(6899));
    caption(c, 11, "lbl_bar_dto", str(6900));
    caption(c, 12, "lbl_bar_importe", str(6901));
    caption(c, 13, "lbl_formadepago", str(6902));
    caption(c, 14, "lbl_entidad", str(6904));
    caption(c, 15, "lbl_pagina", str(6905));
    // The one label of this block set through figure, so its text ends in a blank as the values
    // do.
    figure(c, 50, "lbl_vencimiento", str(6910));
    // The copies are not set on the control here; Imprimeix_Document does that from this result
    // just before the run.
    return choice;
}

} // namespace billing
