// Lookups by number in the open fiscal year's databases (a client's or
// supplier's name and NIF, a bank account's name and opening balance, an
// other account's name and group) and the checks made before a save: the
// client's equivalence surcharge, a repeated issued or received invoice, an
// account name already taken. None of them tells the user anything.
//
// Each opens its database, reads at most one row and closes it again. Keys
// and names are bound as values, so apostrophes and accents are just text.
// The year folder is the open year's unless one is given. A missing database
// or table throws dao::Error to the calling window, as every data step does.
#pragma once

#include "platform/dao/value.h"
#include "platform/text/currency.h"

#include <QString>

#include <filesystem>

namespace shell {

// The open fiscal year's folder (DirExercici while a year is open).
std::filesystem::path openYearDir();

// Key arguments are as the windows hold them: a number, or a text of digits
// (a list's ItemData, a text box). A Null or empty-text key gives the default
// without opening anything; 0 is a key like any other; a text that is no
// whole number matches nothing. A Null field reads as the default.

// clients.nom, or "".
QString Nom_Client(const dao::Value &client, const std::filesystem::path &yearDir = openYearDir());
// proveidors.nom, or "".
QString Nom_Proveidor(const dao::Value &proveidor, const std::filesystem::path &yearDir = openYearDir());
// clients.nif, at most its first 13 characters, or "".
QString NIF_Client(const dao::Value &client, const std::filesystem::path &yearDir = openYearDir());
// proveidors.nif whole, or "".
QString NIF_Proveidor(const dao::Value &proveidor, const std::filesystem::path &yearDir = openYearDir());
// clients.saldo, the stored opening balance, or 0.
text::Currency Saldo_Inicial_Client(const dao::Value &client, const std::filesystem::path &yearDir = openYearDir());
// entidades.entidad (tesorer.mdb), or "".
QString Nom_Entitat(const dao::Value &id, const std::filesystem::path &yearDir = openYearDir());
// entidades.Saldo as plain text with a decimal comma ("1500,25"), or "".
QString Saldo_Inicial_Entitat(const dao::Value &id, const std::filesystem::path &yearDir = openYearDir());
// Otras.NomCompte (Comptes.mdb), or "".
QString Nom_Compte_Otras(const dao::Value &compte, const std::filesystem::path &yearDir = openYearDir());
// Otras.Grup as text ("475"), or "".
QString Grup_Compte_Otras(const dao::Value &compte, const std::filesystem::path &yearDir = openYearDir());

// True when the first client named name (letter case aside) carries the
// equivalence surcharge; False otherwise and for an empty name.
bool Client_Te_RE(const QString &name, const std::filesystem::path &yearDir = openYearDir());
// The same for the client of that number, for a window that holds the key:
// two clients of one name are told apart.
bool Client_Te_RE(const dao::Value &client, const std::filesystem::path &yearDir = openYearDir());

// Whether an entry may be saved without asking: True when no received
// (issued) invoice of the year has this total, number text and supplier
// (client); False when one has. An empty total, number text or party means
// there is nothing to compare: True. The total is read as an amount, as the
// entry windows read it ("1.210,00", "1210"), and compared as an amount; a
// total that is no amount matches nothing. The number text compares as the
// database compares text (letter case aside).
bool FraIN_Repetida(const QString &total, const QString &descripcio, const dao::Value &proveidor,
    const std::filesystem::path &yearDir = openYearDir());
bool FraOut_Repetida(const QString &total, const QString &descripcio, const dao::Value &client,
    const std::filesystem::path &yearDir = openYearDir());

// Whether an account name is taken in one of the seven group tables (or,
// with the treasury module on, among the other accounts): taken too for an
// empty name and when the search itself fails, so an account whose name
// cannot be checked is never added. Only a name found has a message to tell
// (6843), which the window shows; nothing here shows anything.
struct AccountNameTaken {
    bool taken = true;
    int message = 0; // 6843 when an account has the name; 0: nothing to tell
    explicit operator bool() const { return taken; }
};
AccountNameTaken Nom_Compte_Existeix(const QString &name, bool TresoreriaActiva, const std::filesystem::path &yearDir);
// The same for the open company and year.
AccountNameTaken Nom_Compte_Existeix(const QString &name);

} // namespace shell
