// An open company with no fiscal year yet, made by the shared fixture: the
// company folder with its record and module switches, the program folders
// (the build's template databases, a folder for the user's files) and the
// open-company state. Helpers make years as the fiscal-year window does and
// read what the databases hold.
#pragma once

#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/settings/settings_files.h"

#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/dao/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "store/treasury_db.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace yearstest {

namespace fs = std::filesystem;

// The bytes of a file, "" when it is missing.
inline std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every file under a folder with its bytes, to tell that nothing moved. The
// file of the year folders' places holds no bytes, only locks: made at the
// first use of a year, it moves nothing.
inline std::map<std::string, std::string> snapshot(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.path().filename() != dao::kPlaceFile)
            out[fs::relative(e.path(), folder).string()] = e.is_regular_file() ? bytesOf(e.path()) : "<dir>";
    return out;
}

// The rows of a query, one text a row, fields joined by "|".
inline std::vector<std::string> rows(const fs::path &file, const QString &sql)
{
    std::vector<std::string> out;
    dao::Database db = dao::Database::open(file);
    for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << (rs.field(i).isNull() ? QStringLiteral("Null") : rs.field(i).toString());
        out.push_back(fields.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

inline qint64 count(const fs::path &file, const QString &table)
{
    dao::Database db = dao::Database::open(file);
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + dao::sqlName(table)).toLong();
}

inline text::Currency amount(const char *typed)
{
    return text::Currency::parse(QString::fromLatin1(typed));
}

// A window that stands for one another part of the program makes: it only
// records that it was loaded and shown.
class StandIn : public forms::Form {
public:
    explicit StandIn(forms::WindowKind kind = forms::WindowKind::TopLevel)
        : Form(kind)
    {
    }
    int loads = 0;

protected:
    void onLoad() override { ++loads; }
};

class FakeFormMDI : public StandIn {
public:
    FakeFormMDI() { setObjectName(QStringLiteral("FormMDI")); }
};
class FakeVistaRapida : public StandIn {
public:
    FakeVistaRapida() { setObjectName(QStringLiteral("FormVistaRapida")); }
};
class FakeSeleccio : public StandIn {
public:
    FakeSeleccio() { setObjectName(QStringLiteral("FormSeleccio")); }
};

class CompanyYears : public testsupport::CompanyTest {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    fs::path base, companyDir, userProgramDir;

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.stage = testsupport::YearStage::None;
        o.name = QStringLiteral("Ferretería Puig S.L.");
        return o;
    }

    void SetUp() override
    {
        shell::clearWindowRegistry();
        forms::statusPanels().clear();
        CompanyTest::SetUp();
        base = testCompany.root();
        companyDir = testCompany.companyDir();
        userProgramDir = testCompany.userDir();
    }

    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::clearWindowRegistry();
        CompanyTest::TearDown();
    }

    fs::path yearDir(const char *year) const { return companyDir / year; }
    fs::path yearFile(const char *year, const char *name) const { return companyDir / year / name; }

    QStringList listedYears() const
    {
        QStringList out;
        for (const shell::YearEntry &e : shell::readYearList(companyDir))
            out << e.year;
        return out;
    }

    // Creates a year as the new-year panel does, after the years listed now.
    shell::CreatedYear create(const char *year, bool shop = false)
    {
        shell::NewYear y;
        y.year = QString::fromLatin1(year);
        y.shop = shop;
        return shell::createFiscalYear(companyDir, y, shell::programTemplates());
    }

    // The treasury set-up of a year worked in with the treasury on: its
    // tesorer.mdb, the company's cartera.mdb and the registers' balances.
    void setUpTreasury(const char *year)
    {
        store::YearContext ctx = store::YearContext::forYear(yearDir(year));
        ctx.TresoreriaActiva = true;
        ctx.str = [](int n) { return strings::str(n); };
        const store::Failures f = store::Crea_Tesoreria(ctx);
        ASSERT_TRUE(f.empty()) << (f.empty() ? std::string() : f.front().message.toStdString());
    }

    // An invoice of the year saved with the treasury on, still owed: its row
    // in the company's portfolio (issued: a receivable; else a payable).
    void owed(const char *year, bool issued, int ordre, int party, const char *total)
    {
        dao::Database cartera = dao::Database::open(companyDir / "cartera.mdb");
        testsupport::writeByHand(cartera,
            QStringLiteral("INSERT INTO cartera (data, cliente, proveedor, In_Out, Ejercicio, Factura, "
                           "Total, Pendiente, FrasIn, FrasOut) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            {text::Date(QString::fromLatin1(year).toInt(), 11, 5), issued ? party : 0, issued ? 0 : party,
                QString::fromLatin1(issued ? "Out" : "In"), QString::fromLatin1(year), QString::number(ordre),
                amount(total), issued ? 0 : ordre, issued ? ordre : 0});
    }

    // The stand-ins of the main window, the quick view and the company selection.
    static void registerStandIns()
    {
        shell::registerWindow(QStringLiteral("FormMDI"), []() -> forms::Form & { return forms::form<FakeFormMDI>(); });
        shell::registerWindow(
            QStringLiteral("FormVistaRapida"), []() -> forms::Form & { return forms::form<FakeVistaRapida>(); });
        shell::registerWindow(
            QStringLiteral("FormSeleccio"), []() -> forms::Form & { return forms::form<FakeSeleccio>(); });
    }
};

} // namespace yearstest
