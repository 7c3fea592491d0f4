// A company with one open fiscal year in a temporary data root, made by the
// data store's own creators and upgrade run with the module switches a test
// asks for, set as the program's open year (and reset after); and the rows of
// other subsystems (invoices, disbursements, movements, portfolio, billing
// documents) that name a register's records.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "registers/register_types.h"
#include "shell/state.h"
#include "store/create.h"
#include "store/store_context.h"
#include "store/upgrade.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace registers {
inline void PrintTo(const ListLine &line, std::ostream *os)
{
    *os << line.key << ":" << line.text.toStdString();
}
} // namespace registers

namespace registerstest {

namespace fs = std::filesystem;

inline std::string describe(const store::Failures &failures)
{
    std::string out;
    for (const auto &f : failures)
        out += (f.routine + QStringLiteral(": ") + f.message).toStdString() + "\n";
    return out;
}

class RegistersTest : public testing::Test {
protected:
    static const fs::path &madeCompany(bool treasury, bool billing)
    {
        static QTemporaryDir root;
        static std::map<std::pair<bool, bool>, fs::path> made;
        fs::path &company = made[{treasury, billing}];
        if (!company.empty())
            return company;
        const fs::path dir = fs::path(root.path().toStdString()) / (treasury ? "t" : "n") / (billing ? "b" : "n");
        const fs::path year = dir / "2009";
        fs::create_directories(year);
        using namespace store;
        for (auto creator : {Crea_Clients, Crea_Proveidors, Crea_Compres, Crea_Serveis, Crea_Tributs, Crea_Personal,
                 Crea_Amortitzacions, Crea_Inversions, Crea_Ingresos, Crea_FrasIN, Crea_FrasOUT}) {
            const Failures f = creator(year);
            EXPECT_TRUE(f.empty()) << describe(f);
        }
        YearContext yc = YearContext::forYear(year);
        yc.TresoreriaActiva = treasury;
        yc.FacturacioActiva = billing;
        yc.str = [](int n) { return strings::str(n); };
        const Failures f = Actualiza_Bases(yc);
        EXPECT_TRUE(f.empty()) << describe(f);
        company = dir;
        return company;
    }

    QTemporaryDir tmp;
    fs::path companyDir = fs::path(tmp.path().toStdString()) / "Kestlo" / "LLibres" / "B1234567.EMP";
    fs::path yearDir = companyDir / "2009";
    store::YearContext ctx;

    void TearDown() override
    {
        shell::resetApp();
        strings::resetInterfaceSettings();
    }

    // A company with its open year as the data store makes them: the year's
    // files from their creators, then the upgrade run of an opened year with
    // the switches; made once a program for each set of switches and copied.
    void openYear(bool treasury, bool billing)
    {
        const fs::path &made = madeCompany(treasury, billing);
        ASSERT_FALSE(made.empty());
        fs::create_directories(companyDir.parent_path());
        fs::copy(made, companyDir, fs::copy_options::recursive);
        ctx = store::YearContext::forYear(yearDir);
        ctx.str = [](int n) { return strings::str(n); };
        setSwitches(treasury, billing);
        shell::app().company.DirExercici = yearDir;
        shell::app().company.yearOpen = true;
        shell::app().year.Exercici = QStringLiteral("2009");
    }

    // Another open year, for a test that needs several.
    void reopenYear(bool treasury, bool billing)
    {
        RegistersTest::TearDown();
        fs::remove_all(companyDir);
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
        db.execute(sql, params);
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
        exec(yearFile("FrasOUT.mdb"),
            QStringLiteral("INSERT INTO FrasOut (Ordre, Client, NomClient, Grup, NomGrup, Compte, NomCompte) "
                           "VALUES (?, ?, ?, ?, 'Ingresos', ?, ?)"),
            {ordre, client, nomClient, grup, compte, nomCompte});
    }
    void addReceivedInvoice(int ordre, int proveidor, const QString &nomProveidor, int grup = 60, int compte = 1,
        const QString &nomCompte = QStringLiteral("Compras"))
    {
        exec(yearFile("FrasIN.mdb"),
            QStringLiteral("INSERT INTO FrasIN (Ordre, Proveidor, NomProveidor, Grup, NomGrup, Compte, NomCompte, "
                           "Periode) VALUES (?, ?, ?, ?, 'Compras', ?, ?, '1T')"),
            {ordre, proveidor, nomProveidor, grup, compte, nomCompte});
    }
    // Tipus "S": a disbursement for a supplier; "P": a provision of funds of a customer.
    void addDisbursement(int ordre, int party, const QString &name, const QString &tipus)
    {
        exec(yearFile("Supl.mdb"),
            QStringLiteral("INSERT INTO Suplidos (Ordre, Proveidor, NomProveidor, Periode, Tipus, NomTipus) "
                           "VALUES (?, ?, ?, '1T', ?, 'x')"),
            {ordre, party, name, tipus});
    }
    // column: cliente, proveedor, cuenta or entidad.
    void addMovement(const char *column, int value)
    {
        exec(yearFile("tesorer.mdb"),
            QStringLiteral("INSERT INTO movimientos (data, %1, concepto) VALUES ('2009-03-01', ?, 'x')")
                .arg(QLatin1String(column)),
            {value});
    }
    // column: cliente or proveedor; a portfolio row of any year of the company.
    void addPortfolioRow(const char *column, int value, const QString &year = QStringLiteral("2009"))
    {
        exec(companyFile("cartera.mdb"),
            QStringLiteral("INSERT INTO cartera (%1, In_Out, Ejercicio) VALUES (?, 'Out', ?)")
                .arg(QLatin1String(column)),
            {value, year});
    }
    void addBillingDocument(int client)
    {
        exec(companyFile("fact.mdb"), QStringLiteral("INSERT INTO documentos (Client, Presupuesto) VALUES (?, 1)"),
            {client});
    }
};

} // namespace registerstest
