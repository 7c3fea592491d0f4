// A company with one open fiscal year, made by the shared fixture with the
// module switches a test asks for and no accounts of its own, set as the
// program's open year (and reset after); and the rows of other subsystems
// (invoices, disbursements, movements, portfolio, billing documents) that
// name a register's records.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/text_printing.h"
#include "registers/register_types.h"
#include "shell/common/register_lists.h"
#include "shell/common/state.h"
#include "store/store_context.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace shell {
inline void PrintTo(const ListItem &line, std::ostream *os)
{
    *os << line.key << ":" << line.text.toStdString();
}
} // namespace shell

namespace registerstest {

namespace fs = std::filesystem;

using testsupport::describe;

class RegistersTest : public testing::Test {
protected:
    testsupport::TestCompany testCompany;
    fs::path companyDir, yearDir;
    store::YearContext ctx;

    void TearDown() override { testCompany.tearDown(); }

    // A company with its open year, the switches set as the company's own;
    // the year's account groups start empty; the year kept in the currency
    // given. The interface language stays what the test chose before.
    void openYear(bool treasury, bool billing, const QString &currency = QStringLiteral("Euros"))
    {
        testsupport::CompanyOptions o;
        o.newYear.currency = currency;
        o.language = strings::interfaceSettings().Idioma;
        o.year = QStringLiteral("2009");
        o.nif = QStringLiteral("B1234567A");
        o.treasury = treasury;
        o.billing = billing;
        o.chartTemplates = false;
        testCompany.build(o);
        companyDir = testCompany.companyDir();
        yearDir = testCompany.yearDir();
        ctx = testCompany.yearContext();
    }

    // Another open year, for a test that needs several.
    void reopenYear(bool treasury, bool billing)
    {
        RegistersTest::TearDown();
        openYear(treasury, billing);
    }

    // The switches as the program reads them at each use, and as the logic is given them.
    void setSwitches(bool treasury, bool billing)
    {
        ctx.TresoreriaActiva = shell::app().company.TresoreriaActiva = treasury;
        ctx.FacturacioActiva = shell::app().company.FacturacioActiva = billing;
    }

    fs::path yearFile(const char *name) const { return yearDir / name; }
    fs::path companyFile(const char *name) const { return companyDir / name; }

    static void exec(const fs::path &file, const QString &sql, const dao::Params &params = {})
    {
        dao::Database db = dao::Database::open(file);
        testsupport::writeByHand(db, sql, params);
    }

    // The rows of a query, columns joined by "|".
    static QStringList rows(const fs::path &file, const QString &sql, const dao::Params &params = {})
    {
        dao::Database db = dao::Database::open(file);
        QStringList out;
        for (dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params); !rs.eof();
             rs.moveNext()) {
            QStringList cols;
            for (int i = 0; i < rs.fieldCount(); ++i)
                cols << rs.field(i).toString();
            out << cols.join(u'|');
        }
        return out;
    }

    // Rows of other subsystems that name a record.
    void addIssuedInvoice(int ordre, int client, const QString &nomClient, int grup = 70, int compte = 1,
        const QString &nomCompte = QStringLiteral("Ventas"))
    {
        testsupport::IssuedInvoice r;
        r.Ordre = ordre;
        r.Client = client;
        r.NomClient = nomClient;
        r.Grup = grup;
        r.Compte = compte;
        r.NomCompte = nomCompte;
        testsupport::addIssuedInvoice(yearDir, r);
    }
    void addReceivedInvoice(int ordre, int proveidor, const QString &nomProveidor, int grup = 60, int compte = 1,
        const QString &nomCompte = QStringLiteral("Compras"))
    {
        testsupport::ReceivedInvoice r;
        r.Ordre = ordre;
        r.Proveidor = proveidor;
        r.NomProveidor = nomProveidor;
        r.Grup = grup;
        r.Compte = compte;
        r.NomCompte = nomCompte;
        testsupport::addReceivedInvoice(yearDir, r);
    }
    // Tipus "S": a disbursement for a supplier; "P": a provision of funds of a customer.
    void addDisbursement(int ordre, int party, const QString &name, const QString &tipus)
    {
        testsupport::Disbursement r;
        r.Ordre = ordre;
        r.Proveidor = party;
        r.NomProveidor = name;
        r.Tipus = tipus;
        testsupport::addDisbursement(yearDir, r);
    }
    // column: cliente, proveedor, cuenta or entidad.
    void addMovement(const char *column, int value)
    {
        testsupport::Movement r;
        r.data = text::Date(2009, 3, 1);
        r.entidad = 0;
        for (const auto &[name, field] : {std::pair {"cliente", &r.cliente}, {"proveedor", &r.proveedor},
                 {"cuenta", &r.cuenta}, {"entidad", &r.entidad}})
            if (qstrcmp(column, name) == 0)
                *field = value;
        testsupport::addMovement(yearDir, r);
    }
    // column: cliente or proveedor; a portfolio row of any year of the company.
    void addPortfolioRow(const char *column, int value, const QString &year = QStringLiteral("2009"))
    {
        testsupport::PortfolioRow r;
        (QLatin1String(column) == QLatin1String("cliente") ? r.cliente : r.proveedor) = value;
        r.Ejercicio = year;
        testsupport::addPortfolioRow(yearDir, r);
    }
    void addBillingDocument(int client)
    {
        testsupport::BillingDocument r;
        r.Client = client;
        r.Presupuesto = 1;
        testsupport::addBillingDocument(yearDir, r);
    }
};

} // namespace registerstest
