// The lists every window offers from the registers: customers, suppliers,
// cash and bank accounts and the accounts of a Comptes.mdb table (sales
// types, expense groups, other accounts). One reader a list and one item
// type, so every window sorts by the Spanish collation (ties by key: two
// parties of one name keep one order) and holds the row's key, never its name.
#pragma once

#include "store/store_context.h"

#include <QString>

#include <vector>

namespace dao {
class Database;
}

namespace shell {

struct ListItem {
    qint32 key = 0; // the row's key, kept as the line's ItemData
    QString text;

    friend bool operator==(const ListItem &, const ListItem &) = default;
};

// How a list shows its names: as stored, or in capitals as the entry windows do.
enum class NameCase { AsStored, Upper };

// A list read: its lines, and what failed in the user's words (errorText)
// when it failed part-way (failed is then true and items holds the lines
// read before the failure).
struct ListRead {
    std::vector<ListItem> items;
    bool failed = false;
    QString failure;
};

// Each throws dao::Error when it cannot read (a missing file or table).
// Clients of gest.mdb (client, nom).
std::vector<ListItem> clientItems(const store::YearContext &ctx, NameCase nameCase);
// Proveidors of gest.mdb (proveidor, nom).
std::vector<ListItem> supplierItems(const store::YearContext &ctx, NameCase nameCase);
// The same on a connection a step holds, the register's table as it names
// it ("gest.Clients"): a step reading several files opens each once.
std::vector<ListItem> clientItems(dao::Database &db, const QString &table, NameCase nameCase);
std::vector<ListItem> supplierItems(dao::Database &db, const QString &table, NameCase nameCase);
// Cash and bank accounts, entidades of tesorer.mdb (Id, entidad).
std::vector<ListItem> bankItems(const store::YearContext &ctx, NameCase nameCase);
// The accounts of a table of Comptes.mdb (Compte, NomCompte): "Ingresos" for
// the sales types, a purchase group's table, "Otras". None for an empty table.
std::vector<ListItem> accountItems(const store::YearContext &ctx, const QString &table, NameCase nameCase);

// The same without throwing: a failure keeps the lines read so far and says so.
ListRead readClients(const store::YearContext &ctx, NameCase nameCase);
ListRead readSuppliers(const store::YearContext &ctx, NameCase nameCase);
ListRead readBanks(const store::YearContext &ctx, NameCase nameCase);
ListRead readAccounts(const store::YearContext &ctx, const QString &table, NameCase nameCase);

// The text of the line of key, or "" when none holds it.
QString textOfKey(const std::vector<ListItem> &items, qint32 key);

} // namespace shell
