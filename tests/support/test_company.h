// One company with one fiscal year in a temporary data root, made the way the
// program makes them: the company by the new-company panel's creation, opened
// as the company selection opens it, its module switches set by the settings
// window's applies, the year created as the fiscal-year window creates it and
// opened as that window opens it. The program-wide state points at it while it
// lives; tearing it down resets that state and removes every file it made.
//
// Tests either derive from CompanyTest, which builds in SetUp with the
// options the test class gives, or hold a TestCompany and build when they
// choose (several times in one test if they need several companies).
#pragma once

#include "shell/companies/fiscal_year_create.h"
#include "store/store_context.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class QTemporaryDir;

namespace testsupport {

// How far the building goes.
enum class YearStage {
    None, // the company alone, open, with no fiscal year
    Created, // the year made and set as the open year, its files exactly as its creation leaves them
    Opened, // the year opened: its backup and the upgrade run made, as every year worked in has
};

struct CompanyOptions {
    QString year = QStringLiteral("2008");
    YearStage stage = YearStage::Opened;
    // The module switches, each set through its own road: treasury with the
    // company's creation, billing and intra-community by the settings window's applies.
    bool treasury = false;
    bool billing = false;
    bool intraCommunity = false;
    // The company record; the first 8 characters of the NIF name its folder.
    QString name = QStringLiteral("Ferretería Peña");
    QString nif = QStringLiteral("12345678Z");
    QString address, town, postcode;
    QString language = QStringLiteral("esp"); // "esp" or "cat": the interface language while it lives
    // False: the program folder's chart of accounts has no accounts, so the
    // year's account groups start empty (numbered from 1 by the test's own).
    bool chartTemplates = true;
    // The new year's currency, shop mode and rates as the new-year panel takes
    // them (its year is the one above).
    shell::NewYear newYear;
};

// Another year of the company made by hand around what a test put in its
// folder (a treasury copied in): listed, its folder made whole with empty
// databases where it has none of its own.
void listYearFolder(const std::filesystem::path &companyDir, const QString &year);

// What a store routine reported, one line a failure, for assertion messages.
std::string describe(const store::Failures &failures);

class TestCompany {
public:
    TestCompany();
    ~TestCompany();
    TestCompany(const TestCompany &) = delete;
    TestCompany &operator=(const TestCompany &) = delete;

    // Builds the company (tearing down one built before). Throws
    // std::runtime_error with what failed: in SetUp or a test, gtest reports
    // it and the test stops there.
    void build(const CompanyOptions &options = {});
    // The program state reset (the program folders as they were before the
    // build) and every file under the root removed; the root stays for the
    // next build. Does nothing when nothing is built.
    void tearDown();

    bool built() const { return m_built; }
    const CompanyOptions &options() const { return m_options; }

    // The temporary folder every other one is in.
    std::filesystem::path root() const;
    std::filesystem::path dataRoot() const; // <root>/Kestlo/LLibres
    std::filesystem::path programDir() const; // the shipped files: the template databases of this build
    std::filesystem::path userDir() const; // the user's program folder, empty after the build
    std::filesystem::path companyDir() const;
    std::filesystem::path yearDir() const; // empty with YearStage::None
    std::filesystem::path companyFile(const char *name) const { return companyDir() / name; }
    std::filesystem::path yearFile(const char *name) const { return yearDir() / name; }
    // The open year's context as the program gives it to the data store now.
    store::YearContext yearContext() const;
    // Another fiscal year, made as the fiscal-year window makes it beside the
    // built one (from its files) and opened as the open year; its context.
    // Throws std::runtime_error with what failed.
    store::YearContext openAnotherYear(const QString &year);
    // The same with the new-year panel's choices (its currency...).
    store::YearContext openAnotherYear(const shell::NewYear &year);

private:
    std::unique_ptr<QTemporaryDir> m_root;
    CompanyOptions m_options;
    bool m_built = false;
    std::filesystem::path m_companyDir, m_yearDir;
    std::filesystem::path m_savedShipped, m_savedUser;
};

// While one lives, what the test writes by hand into a year's files (a
// register as a clerk left it, rows an older build left) is not taken for a
// road of the program that forgot to note what it moved.
class WrittenByHand {
public:
    WrittenByHand();
    ~WrittenByHand();
    WrittenByHand(const WrittenByHand &) = delete;
    WrittenByHand &operator=(const WrittenByHand &) = delete;

private:
    bool m_strict;
};

// A test with its company built before each test and torn down after it.
class CompanyTest : public testing::Test {
protected:
    virtual CompanyOptions companyOptions() const { return {}; }
    void SetUp() override { testCompany.build(companyOptions()); }
    void TearDown() override { testCompany.tearDown(); }

    TestCompany testCompany;
};

} // namespace testsupport
