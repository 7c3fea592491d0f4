// The treasury's tests: a company with the treasury on and its year open,
// built by the shared fixture, with short readers of what the portfolio, the
// movements and the invoices hold afterwards.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/text/currency.h"
#include "shell/settings/settings_files.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace treasurytest {

using text::Currency;
using text::Date;

inline Currency amount(const char *typed)
{
    return Currency::parse(QString::fromLatin1(typed));
}

// The rows of a query, one text a row, fields joined by "|" (amounts as plain numbers).
inline std::vector<std::string> rows(const std::filesystem::path &file, const QString &sql)
{
    std::vector<std::string> out;
    dao::Database db = dao::Database::open(file);
    for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const dao::Value &v = rs.field(i);
            fields << (v.isNull()    ? QStringLiteral("Null")
                    : v.isCurrency() ? v.toCurrency().toPlainString()
                                     : v.toString());
        }
        out.push_back(fields.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

class TreasuryTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
    std::filesystem::path yearDir() const { return testCompany.yearDir(); }
    std::filesystem::path cartera() const { return testCompany.companyFile("cartera.mdb"); }
    std::filesystem::path tesorer() const { return testCompany.yearFile("tesorer.mdb"); }
    store::YearContext ctx() const { return testCompany.yearContext(); }
    // Another year of the company in that currency, in place and listed:
    // the open year's files, as they are now, copied into its folder.
    void listYear(const QString &year, const QString &Moneda = QStringLiteral("Euros")) const
    {
        const std::filesystem::path folder = testCompany.companyDir() / year.toStdString();
        std::filesystem::create_directories(folder);
        for (const std::filesystem::directory_entry &e : std::filesystem::directory_iterator(yearDir()))
            if (e.path().extension() == ".mdb")
                std::filesystem::copy_file(e.path(), folder / e.path().filename());
        ASSERT_TRUE(shell::appendYear(testCompany.companyDir(), {year, Moneda}));
    }

    // A receivable (payable when In_Out is "In") of the open year with its invoice.
    qint32 receivable(const char *total, const char *pendiente = "0", const QString &factura = QStringLiteral("F-1"),
        qint32 cliente = 1)
    {
        testsupport::IssuedInvoice inv;
        inv.data = Date(2008, 3, 1);
        inv.Client = cliente;
        inv.TOTAL = amount(total);
        inv.Descripcio = factura;
        const qint32 ordre = testsupport::addIssuedInvoice(yearDir(), inv);
        testsupport::PortfolioRow row;
        row.data = Date(2008, 3, 1);
        row.cliente = cliente;
        row.Factura = factura;
        row.Total = amount(total);
        row.Pendiente = amount(pendiente);
        row.FrasOut = ordre;
        return testsupport::addPortfolioRow(yearDir(), row);
    }
    qint32 payable(const char *total, const char *pendiente = "0", const QString &factura = QStringLiteral("P-1"),
        qint32 proveedor = 1)
    {
        testsupport::ReceivedInvoice inv;
        inv.data = Date(2008, 3, 1);
        inv.Proveidor = proveedor;
        inv.TOTAL = amount(total);
        inv.descripcio = factura.left(25);
        inv.Pagada = false;
        const qint32 ordre = testsupport::addReceivedInvoice(yearDir(), inv);
        testsupport::PortfolioRow row;
        row.data = Date(2008, 3, 1);
        row.proveedor = proveedor;
        row.In_Out = QStringLiteral("In");
        row.Factura = factura;
        row.Total = amount(total);
        row.Pendiente = amount(pendiente);
        row.FrasIn = ordre;
        return testsupport::addPortfolioRow(yearDir(), row);
    }
    // A draft list over the open year 2008 and the ten years before it, more
    // invoice files than one posting attaches: in each year's folder invoice 1
    // of 100 (clients 1 and 2 by turns) with its receivable staged whole.
    void stageElevenYears()
    {
        const std::filesystem::path company = testCompany.companyDir();
        for (int year = 1998; year <= 2007; ++year) {
            const std::filesystem::path folder = company / std::to_string(year);
            std::filesystem::create_directories(folder);
            std::filesystem::copy_file(yearDir() / "FrasOUT.mdb", folder / "FrasOUT.mdb");
        }
        for (int year = 1998; year <= 2008; ++year) {
            const std::filesystem::path folder = company / std::to_string(year);
            testsupport::IssuedInvoice inv;
            inv.data = Date(year, 3, 1);
            inv.Client = year % 2 + 1;
            inv.TOTAL = amount("100");
            ASSERT_EQ(testsupport::addIssuedInvoice(folder, inv), 1);
            testsupport::PortfolioRow row;
            row.data = inv.data;
            row.cliente = inv.Client;
            row.Factura = QStringLiteral("F-%1").arg(year);
            row.Total = amount("100");
            row.FrasOut = 1;
            treasury::stageRow(ctx(), testsupport::addPortfolioRow(folder, row), Currency());
        }
    }
    // The year's invoices refuse every change (as a file another program
    // damaged would), or take them again.
    void refuseInvoiceChanges(int year, bool refuse) const
    {
        dao::Database::open(testCompany.companyDir() / std::to_string(year) / "FrasOUT.mdb")
            .execute(refuse ? QStringLiteral(
                         "CREATE TRIGGER refuse BEFORE UPDATE ON FrasOut BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            : QStringLiteral("DROP TRIGGER refuse"));
    }

    // Borrador|Temporal|Pendiente of a portfolio row; "" when it is gone.
    std::string staging(qint32 Id) const
    {
        const auto r = rows(
            cartera(), QStringLiteral("SELECT Borrador, Temporal, Pendiente FROM cartera WHERE Id = %1").arg(Id));
        return r.empty() ? std::string() : r.front();
    }
};

} // namespace treasurytest
