/*
 * Reads names, tax numbers, balances and flags from the database files of a year's folder, and
 * checks entries and account names against what is stored there. Most lookups take one path:
 * keyValue prepares the key, openFile opens the file for this one call, and firstField returns the
 * column of the first row or Null. Each public function then turns that value into its own type.
 * The invoice checks and the account name check count rows instead. The folder is a parameter, so
 * a year other than the open one can be asked.
 */
#include "shell/common/lookups.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/paths.h"
#include "shell/common/amounts.h"
#include "shell/common/state.h"

#include <optional>

namespace fs = std::filesystem;

namespace shell {

namespace {

// The key as a bound value; nullopt for an empty key. A text of digits binds as
// the number it is; any other text is bound as it is and matches no number.
std::optional<dao::Value> keyValue(const dao::Value &key)
{
    // Null and "" both mean that there is no key, and the callers then answer without opening a
    // file.
    if (key.isNull())
        return std::nullopt;
    if (!key.isText())
        return key;
    const QString text = key.toString();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // " 430 " binds as the number 430; "43A" fails to convert and stays text, as does a text of
    // spaces alone.
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? dao::Value(static_cast<long long>(n)) : key;
}

dao::Database openFile(const fs::path &yearDir, const char *name)
{
    return dao::Database::open(text::resolvePath(yearDir / name));
}

// The field of the first row the statement gives, or Null when it gives none.
dao::Value firstField(
    const fs::path &yearDir, const char *file, const QString &sql, const dao::Params &params, const QString &field)
{
    // The database is declared before the recordset, so the recordset is destroyed first, while
    // its database still exists.
    dao::Database db = openFile(yearDir, file);
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    return rs.eof() ? dao::Value() : rs.field(field);
}

dao::Value lookup(const dao::Value &key, const fs::path &yearDir, const char *file, const char *sql, const char *field)
{
    const std::optional<dao::Value> k = keyValue(key);
    if (!k)
        return {};
    return firstField(yearDir, file, QString::fromLatin1(sql), {*k}, QString::fromLatin1(field));
}

// Whether a row matches: the entry may be saved without asking when none does.
bool noInvoiceLike(const QString &total, const QString &descripcio, const dao::Value &party, const fs::path &yearDir,
    const char *file, const char *sql)
{
    const std::optional<dao::Value> p = keyValue(party);
    // An entry without a total, description or party cannot be compared, so it counts as having no
    // match and no file is opened. A total that readAmount cannot read is treated alike below.
    if (total.isEmpty() || descripcio.isEmpty() || !p)
        return true;
    const std::optional<text::Currency> amount = readAmount(total);
    if (!amount)
        return true;
    dao::Database db = openFile(yearDir, file);
    // The values fill the question marks by position: both callers' statements must ask for total,
    // description and party in this order.
    dao::Recordset rs = db.openRecordset(
        QString::fromLatin1(sql), dao::RecordsetType::Snapshot, {dao::Value(*amount), dao::Value(descripcio), *p});
    return rs.recordCount() < 1;
}

} // namespace

fs::path openYearDir()
{
    return app().company.DirExercici;
}

QString Nom_Client(const dao::Value &client, const fs::path &yearDir)
{
    return lookup(client, yearDir, "gest.mdb", "select client, nom from clients where client=?", "nom").toString();
}

QString Nom_Proveidor(const dao::Value &proveidor, const fs::path &yearDir)
{
    return lookup(proveidor, yearDir, "gest.mdb", "select proveidor, nom from proveidors where proveidor=?", "nom")
        .toString();
}

QString NIF_Client(const dao::Value &client, const fs::path &yearDir)
{
    // Cut to 13 characters here; NIF_Proveidor returns its text whole.
    return lookup(client, yearDir, "gest.mdb", "select client, nif from clients where client=?", "nif")
        .toString()
        .left(13);
}

QString NIF_Proveidor(const dao::Value &proveidor, const fs::path &yearDir)
{
    return lookup(proveidor, yearDir, "gest.mdb", "select proveidor, nif from proveidors where proveidor=?", "nif")
        .toString();
}

text::Currency Saldo_Inicial_Client(const dao::Value &client, const fs::path &yearDir)
{
    return lookup(client, yearDir, "gest.mdb", "select client, saldo from clients where client=?", "saldo")
        .toCurrency();
}

QString Nom_Entitat(const dao::Value &id, const fs::path &yearDir)
{
    return lookup(id, yearDir, "tesorer.mdb", "select Id, entidad from entidades where Id=?", "entidad").toString();
}

QString Saldo_Inicial_Entitat(const dao::Value &id, const fs::path &yearDir)
{
    const dao::Value saldo
        = lookup(id, yearDir, "tesorer.mdb", "select Id, entidad, Saldo from entidades where Id=?", "Saldo");
    // Keeps a missing entity or an empty balance, which give "", apart from a balance of zero,
    // which is written as a number.
    if (saldo.isNull())
        return {};
    // The number as the program writes it for the user: no grouping, a decimal comma.
    return plainNumber(saldo.toCurrency());
}

QString Nom_Compte_Otras(const dao::Value &compte, const fs::path &yearDir)
{
    return lookup(compte, yearDir, "Comptes.mdb", "select Compte, NomCompte from Otras where Compte=?", "NomCompte")
        .toString();
}

QString Grup_Compte_Otras(const dao::Value &compte, const fs::path &yearDir)
{
    const dao::Value grup
        = lookup(compte, yearDir, "Comptes.mdb", "select Compte, Grup from Otras where Compte=?", "Grup");
    // A group of 12 gives "12"; a missing account or an empty group gives "" and not "0".
    return grup.isNull() ? QString() : QString::number(grup.toLong());
}

// Looks the client up by name. The name goes to firstField directly and not through keyValue, so a
// name made of digits, such as "1234", is still compared as text. A client code must be passed as
// a dao::Value to reach the other overload.
bool Client_Te_RE(const QString &name, const fs::path &yearDir)
{
    if (name.isEmpty())
        return false;
    return firstField(
        yearDir, "gest.mdb", QStringLiteral("select nom, RE from clients where nom=?"), {name}, QStringLiteral("RE"))
        .toBool();
}

bool Client_Te_RE(const dao::Value &client, const fs::path &yearDir)
{
    return lookup(client, yearDir, "gest.mdb", "select client, RE from clients where client=?", "RE").toBool();
}

// True when no stored invoice has the same total, description and supplier, or when the entry is
// too incomplete to compare; false when at least one matches.
bool FraIN_Repetida(
    const QString &total, const QString &descripcio, const dao::Value &proveidor, const fs::path &yearDir)
{
    return noInvoiceLike(total, descripcio, proveidor, yearDir, "FrasIN.mdb",
        "select Ordre from FrasIN where TOTAL=? and descripcio=? and proveidor=?");
}

// Answers as FraIN_Repetida does, for a client's invoices in FrasOUT.mdb: true means no match was
// found.
bool FraOut_Repetida(const QString &total, const QString &descripcio, const dao::Value &client, const fs::path &yearDir)
{
    return noInvoiceLike(total, descripcio, client, yearDir, "FrasOUT.mdb",
        "select Ordre from FrasOut where TOTAL=? and descripcio=? and client=?");
}

// Asks all the account tables in one statement, a select for each joined by union, and reports
// whether at least one holds the name.
AccountNameTaken Nom_Compte_Existeix(const QString &name, bool TresoreriaActiva, const fs::path &yearDir)
{
    if (name.isEmpty())
        return {};
    QStringList parts;
    dao::Params params;
    // One name column from each table, so tables that grew fields of their own still unite.
    QStringList tables = {QStringLiteral("Tributs"), QStringLiteral("Amortitzacions"), QStringLiteral("Compres"),
        QStringLiteral("Ingresos"), QStringLiteral("Inversions"), QStringLiteral("Personal"),
        QStringLiteral("Serveis")};
    if (TresoreriaActiva)
        tables << QStringLiteral("Otras"); // the other accounts count only with the treasury module
    for (const QString &table : tables) {
        // A table name cannot be a bound value, so it is written into the statement from the fixed
        // list above; the name the user gave is bound.
        parts << QStringLiteral("select NomCompte from %1 where NomCompte=?").arg(table);
        // Each select has its own question mark, so the name is added once for each table: 7
        // times, or 8 with the treasury module.
        params.push_back(name);
    }
    int rows = 0;
    try {
        dao::Database db = openFile(yearDir, "Comptes.mdb");
        rows = db.openRecordset(parts.join(QStringLiteral(" union ")), dao::RecordsetType::Snapshot, params)
                   .recordCount();
    } catch (const dao::Error &) {
        return {};
    }
    // Only none or some matters: union folds equal rows together, so the count does not tell how
    // many tables hold the name.
    if (rows < 1)
        return {false, 0};
    return {true, 6843};
}

AccountNameTaken Nom_Compte_Existeix(const QString &name)
{
    // Takes the treasury setting and the folder from the company now open.
    return Nom_Compte_Existeix(name, app().company.TresoreriaActiva, openYearDir());
}

} // namespace shell
