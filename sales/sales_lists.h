// The lists the sales window offers, read from the open year's files: the
// customers (gest.mdb), the sales types (the income accounts of Comptes.mdb)
// and the cash and bank accounts (tesorer.mdb). A list that fails part-way
// keeps the lines read so far and says that it failed, so the window still
// shows them and goes on with its next step.
#pragma once

#include "store/store_context.h"

#include <QString>

#include <vector>

namespace sales {

struct ListItem {
    QString text;
    qint32 data = 0; // the item's ItemData: the row's key

    friend bool operator==(const ListItem &, const ListItem &) = default;
};

struct ListRead {
    std::vector<ListItem> items;
    bool failed = false;
    QString failure; // the database's words when it failed
};

// The customers in name order, the name in upper case, the client number as data.
ListRead clientItems(const store::YearContext &ctx);
// The sales types (Ingresos) in name order, the name in upper case, Compte as data.
ListRead salesTypeItems(const store::YearContext &ctx);
// The cash and bank accounts in name order, the name as stored, Id as data.
ListRead bankItems(const store::YearContext &ctx);

} // namespace sales
