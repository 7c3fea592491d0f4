// A year's issued invoices written straight into its files, as a company
// keeps its past: each collected at entry (its movement in the year's
// treasury) or owed (its receivable in the company's portfolio), as
// collected(number) says; their 50 clients in the year's register. For the
// benchmarks of companies of many years.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_open.h"
#include "tests/support/test_company.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace benchsupport {

inline void fillIssuedYear(
    const std::filesystem::path &companyDir, int year, int invoices, const std::function<bool(int)> &collected)
{
    using text::Currency;
    const QString y = QString::number(year);
    const std::filesystem::path dir = companyDir / y.toStdString();
    constexpr int kClients = 50;
    {
        dao::Database gest = dao::Database::open(dir / "gest.mdb");
        dao::Transaction t(gest);
        // A year made from the one before carries its register.
        dao::Statement client
            = gest.prepare(QStringLiteral("INSERT OR IGNORE INTO Clients (client, nom) VALUES (?, ?)"));
        for (int c = 1; c <= kClients; ++c)
            client.bind({c, QStringLiteral("Cliente %1").arg(c)}).execute();
        t.commit();
    }
    dao::Database db = dao::Database::open(dir / "FrasOUT.mdb");
    db.attach(dir / "tesorer.mdb", QStringLiteral("t"));
    db.attach(companyDir / "cartera.mdb", QStringLiteral("c"));
    dao::Transaction t(db);
    dao::Statement fra = db.prepare(QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, Descripcio, data, "
                                                   "TOTAL, Base1, Cobrada) VALUES (?, ?, 'Cliente', ?, ?, ?, ?, ?)"));
    dao::Statement mov = db.prepare(QStringLiteral("INSERT INTO t.movimientos (data, entidad, cliente, FrasOut, "
                                                   "Ejercicio, concepto, D, H) VALUES (?, 1, ?, ?, ?, ?, ?, 0)"));
    dao::Statement car = db.prepare(QStringLiteral("INSERT INTO c.cartera (data, cliente, In_Out, Ejercicio, Factura, "
                                                   "Total, FrasOut, Vencimiento) VALUES (?, ?, 'Out', ?, ?, ?, ?, ?)"));
    const Currency total = Currency::fromUnits(121);
    for (int i = 1; i <= invoices; ++i) {
        const text::Date date(year, 1 + i % 12, 1 + i % 28);
        const QString number = QStringLiteral("F-%1").arg(i);
        const qint32 client = 1 + i % kClients;
        const bool settled = collected(i);
        fra.bind({i, client, number, date, total, Currency::fromUnits(100), settled}).execute();
        if (settled)
            mov.bind({date, client, i, y, QStringLiteral("N/Fra. ") + number, total}).execute();
        else
            car.bind({date, client, y, number, total, i, date}).execute();
    }
    t.commit();
}

// The company built with the treasury on, its first year year: its folder.
inline std::filesystem::path buildWithTreasury(testsupport::TestCompany &company, int year)
{
    testsupport::CompanyOptions o;
    o.treasury = true;
    o.year = QString::number(year);
    company.build(o);
    return company.companyDir();
}

// The years after first up to last made as the fiscal-year window makes
// them, each opened once (its first opening makes its treasury files) and
// filled by fill.
inline void makeLaterYears(
    const std::filesystem::path &companyDir, int first, int last, const std::function<void(int year)> &fill)
{
    for (int y = first + 1; y <= last; ++y) {
        shell::NewYear next;
        next.year = QString::number(y);
        (void)shell::createFiscalYear(companyDir, next, shell::programTemplates());
        (void)shell::openFiscalYear(next.year, 1);
        fill(y);
    }
}

} // namespace benchsupport
