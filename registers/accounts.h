// Expense and income accounts: the seven group tables of Comptes.mdb. The
// entry windows find an account by its description, so a description is
// unique across the seven tables (and the other accounts of Otras with the
// treasury module), and a change rewrites the account's names in the open
// year's issued and received invoices.
#pragma once

#include "registers/register_types.h"
#include "store/store_context.h"

#include <QStringList>

#include <optional>

namespace registers {

// The seven group options of the window, top to bottom.
struct AccountGroupOption {
    QString table; // "Ingresos"
    int Grup; // 70
    int captionText; // 501: the option's caption and the detail frame's title
    int nameText; // 511: NomGrup of a new account in the interface language; 0 when fixed
    QString fixedName; // "Ingresos", "Personal": the same in both languages
};
const std::vector<AccountGroupOption> &accountGroupOptions();
// The group name a new account of the option gets: the fixed name, or the
// option's text in the interface language (ctx.str).
QString accountGroupName(const store::YearContext &ctx, const AccountGroupOption &group);

struct Account {
    qint32 Compte = 0; // numbered per table; 0 for a new account
    qint32 Grup = 0;
    QString NomGrup, NomCompte, Tipus;
};

// Throws dao::Error.
std::optional<Account> loadAccount(const store::YearContext &ctx, const QString &table, qint32 Compte);
// The classifications the table's accounts use, each once.
QStringList accountClassifications(const store::YearContext &ctx, const QString &table);

// True when an account other than (exceptTable, exceptCompte) has the
// description, without regard to case: in the seven tables, and in Otras with
// the treasury module. An empty description counts as taken. Throws dao::Error.
bool accountDescriptionTaken(const store::YearContext &ctx, const QString &description, const QString &exceptTable = {},
    qint32 exceptCompte = 0);

// Saves a new account of the group (Grup and NomGrup of the option) or
// changes the description and classification of account.Compte. Refused with
// 509 (no description), 510 (no classification) or 6843 (description taken,
// for a change too). A change then rewrites the account's NomCompte and the
// group name in the open year's issued and received invoices of that account
// and group (copies: issued, received; a file the year lacks holds none), in
// the same step: all of it is written or none.
SaveResult saveAccount(
    const store::YearContext &ctx, const AccountGroupOption &group, const Account &account, bool isNew);

// Deletes the account unless an issued or received invoice of the open year
// has its number and group (517).
DeleteResult deleteAccount(const store::YearContext &ctx, const AccountGroupOption &group, qint32 Compte);

} // namespace registers
