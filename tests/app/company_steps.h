// What the tests of steps on a company's years share: another program as a
// child process that works and waits for the word to go on, and a company
// of 2008 with the treasury on, whose further years are made as the
// fiscal-year window makes them.
#pragma once

#include "exchange/export.h"
#include "exchange/import.h"
#include "purchases/purchase_save.h"
#include "queries/collection.h"
#include "registers/cash_accounts.h"
#include "registers/parties.h"
#include "sales/invoice_save.h"
#include "shell/common/state.h"
#include "shell/companies/company.h"
#include "shell/companies/company_hold.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/companies/fiscal_year_delete.h"
#include "shell/companies/fiscal_year_open.h"
#include "shell/settings/settings_files.h"
#include "treasury/other_movements.h"
#include "treasury/posting.h"
#include "treasury/staging.h"
#include "treasury/undo.h"
#include "years/fiscal_year.h"

#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/strings/strings.h"
#include "store/upgrade.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace companysteps {

namespace fs = std::filesystem;
using shell::YearDeletion;
using text::Currency;
using text::Date;
using Rows = std::vector<std::string>;

// A program that runs beside the test: it does its work, says so on its
// pipe, and waits for the word to go on (or for the test's end of the pipe
// to close), then does what follows and exits with its result.
class OtherProgram {
public:
    OtherProgram(const std::function<void()> &work, const std::function<bool()> &then = {})
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            // Another program's word to go on is not this one's to keep back.
            for (int other : releaseEnds())
                close(other);
            char c = 'r';
            try {
                if (work)
                    work();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other program: %s\n", e.what());
                c = 'x';
            }
            if (write(ready[1], &c, 1) != 1)
                _exit(4);
            char go;
            if (read(release[0], &go, 1) < 0)
                _exit(5);
            bool ok = true;
            try {
                ok = !then || then();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "other program: %s\n", e.what());
                ok = false;
            }
            _exit(ok ? 0 : 3);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        releaseEnds().push_back(m_release);
        char c = 0;
        m_ready = m_pid > 0 && read(ready[0], &c, 1) == 1 && c == 'r';
        close(ready[0]);
    }
    ~OtherProgram() { finish(); }
    bool ready() const { return m_ready; }
    // Lets it go on.
    void release()
    {
        if (m_release < 0)
            return;
        std::erase(releaseEnds(), m_release);
        close(m_release);
        m_release = -1;
    }
    // Lets it go on and waits for its end; true when what followed went well.
    bool finish()
    {
        if (m_pid <= 0)
            return false;
        release();
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static std::vector<int> &releaseEnds()
    {
        static std::vector<int> open;
        return open;
    }
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_ready = false;
};

class CompanyStepsTest : public testsupport::CompanyTest {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        return o;
    }
    void SetUp() override
    {
        CompanyTest::SetUp();
        keepOurParties(testCompany.yearDir());
    }
    // The client and the supplier the years' invoices name, in the year's
    // register; a test that makes its own parties sets ownParties.
    void keepOurParties(const fs::path &yearDir) const
    {
        if (ownParties)
            return;
        testsupport::keepCustomer(yearDir, 1, QStringLiteral("Núñez y Peña"));
        testsupport::keepSupplier(yearDir, 1, QStringLiteral("Muñoz Hermanos"));
    }
    bool ownParties = false;
    fs::path companyDir() const { return testCompany.companyDir(); }
    fs::path yearDir(const QString &year) const { return companyDir() / year.toStdString(); }
    fs::path yearDir(const char *year) const { return companyDir() / year; }
    store::YearContext ctxOf(const QString &year) const
    {
        store::YearContext c = testCompany.yearContext();
        c.yearDir = yearDir(year);
        return c;
    }
    // A year made beside 2008 as the fiscal-year window makes it, its files as a year worked in has them.
    void makeYear(const QString &year) const
    {
        shell::NewYear y;
        y.year = year;
        const shell::CreatedYear made = shell::createFiscalYear(companyDir(), y, shell::programTemplates());
        ASSERT_TRUE(made.listed && made.creation.empty()) << testsupport::describe(made.creation);
        const store::Failures upgrade = store::Actualiza_Bases(ctxOf(year));
        ASSERT_TRUE(upgrade.empty()) << testsupport::describe(upgrade);
        keepOurParties(yearDir(year));
    }
    QStringList listed() const
    {
        QStringList out;
        for (const shell::YearEntry &e : shell::readYearList(companyDir()))
            out << e.year;
        return out;
    }
    qint64 count(const fs::path &file, const QString &sql, const dao::Params &params = {}) const
    {
        return dao::Database::open(file).scalar(sql, params).toLong();
    }
    qint64 receivablesOf(const QString &year) const
    {
        return count(testCompany.companyFile("cartera.mdb"),
            QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = ? AND In_Out = 'Out'"), {year});
    }
    // Every row of the year's files and its rows of the portfolio.
    Rows rowsOf(const QString &year) const
    {
        Rows out;
        const auto add = [&out](const fs::path &file, const QString &where, const dao::Params &params) {
            dao::Database db = dao::Database::open(file);
            for (const QString &table : db.tableNames()) {
                if (!where.isEmpty() && table != QLatin1String("cartera"))
                    continue;
                dao::Statement st
                    = db.prepare(QStringLiteral("SELECT * FROM %1 %2 ORDER BY rowid").arg(dao::sqlName(table), where));
                st.bind(params);
                while (st.next()) {
                    std::string row = file.filename().string() + ":" + table.toStdString();
                    for (int c = 0; c < st.columnCount(); ++c)
                        row += "|" + (st.column(c).isNull() ? std::string("-") : st.column(c).toString().toStdString());
                    out.push_back(std::move(row));
                }
            }
        };
        for (const fs::directory_entry &e : fs::directory_iterator(yearDir(year)))
            if (e.path().extension() == ".mdb")
                add(e.path(), {}, {});
        add(testCompany.companyFile("cartera.mdb"), QStringLiteral("WHERE Ejercicio = ?"), {year});
        return out;
    }
    // How the purchases window saves a received invoice of the year, the treasury on.
    static purchases::SaveSettings purchaseSettings(const QString &year)
    {
        purchases::SaveSettings s;
        s.treasury = true;
        s.Exercici = year;
        return s;
    }
    // Invoice i of the year for Núñez y Peña: collected into the cash account, or left receivable.
    static sales::IssuedInvoice invoice(const QString &year, int i, bool collected)
    {
        sales::IssuedInvoice inv;
        inv.numbering = sales::InvoiceNumbering {false, 0, true};
        inv.data = Date(year.toInt(), 3, 1 + i % 28);
        inv.client = 1;
        inv.nomClient = QStringLiteral("Núñez y Peña");
        inv.total = Currency::fromUnits(100 + i);
        inv.base[0] = inv.total;
        inv.treasury = true;
        inv.entidad = collected ? 1 : 0;
        return inv;
    }
    // What a program working in the year saves: invoices with their
    // receivables and collections, an other movement, a client and a bank.
    static void workIn(const QString &year)
    {
        if (shell::openFiscalYear(year, 1).outcome != shell::YearOpening::Opened)
            throw std::runtime_error("the year did not open");
        const store::YearContext ctx = shell::yearContext();
        for (int i = 0; i < 4; ++i)
            sales::saveIssuedInvoice(ctx, year, invoice(year, i, i % 2 == 1));
        treasury::OtherMovement m;
        m.data = Date(year.toInt(), 6, 5);
        m.concepto = QStringLiteral("Traspaso a caja");
        m.Importe = Currency::fromUnits(10);
        m.cta_sale_tesoreria = 1;
        m.cta_entra_otra = 2;
        treasury::saveOtherMovement(ctx, m, std::nullopt);
        registers::PartyRecord client;
        client.nom = QStringLiteral("Ibáñez Muñoz");
        if (registers::saveParty(ctx, registers::PartyKind::Customer, client, true).status
            != registers::SaveResult::Saved)
            throw std::runtime_error("the client was not saved");
        registers::CashAccount bank;
        bank.entidad = QStringLiteral("Caixa d'Estalvis");
        bank.Grup = registers::kGroupBanks;
        if (registers::saveCashAccount(ctx, bank, true).status != registers::SaveResult::Saved)
            throw std::runtime_error("the bank was not saved");
    }
};

} // namespace companysteps
