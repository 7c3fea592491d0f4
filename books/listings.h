// The customer and supplier listings: the register of gest.mdb printed with
// addresses (cli_dom, pro_dom) or with contact data (cli_con, pro_con).
// Nothing is rebuilt: the templates read the register.
#pragma once

#include "platform/text/date.h"
#include "store/store_context.h"

#include <QString>

#include <functional>

namespace report {
class Crystal;
}

namespace books {

enum class Listed { Customers, Suppliers };

struct ListingRequest {
    Listed who = Listed::Customers;
    bool addresses = true; // the addresses option set; anything else prints the contact layout
    QString NomEmpresa;
    text::Date printDate;
};

// "cli_dom.rpt", "cli_con.rpt", "pro_dom.rpt" or "pro_con.rpt".
QString listingTemplate(const ListingRequest &request);

// The string of the report window's title: 6109 customers, 6110 suppliers.
int listingTitle(Listed who);

// The control given the template, data file and formulas.
void prepareListing(report::Crystal &control, const store::YearContext &year, const ListingRequest &request,
    const std::function<void(int)> &progress = {});

} // namespace books
