// libFuzzer target: the import's check over any bytes and, for a file it
// finds clean, the write into a scratch company, whose files are put back as
// they were after each run. An odd first byte imports everything, an even
// one the three kinds of a partial import. Built by bench/fuzz_exchange.sh,
// seeded from the golden files and the damaged shapes in corpus/.
#include "exchange/import.h"

#include "tests/support/test_company.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

testsupport::TestCompany *company = nullptr;
fs::path pristine;

constexpr const char *files[]
    = {"gest.mdb", "Comptes.mdb", "FrasOUT.mdb", "FrasIN.mdb", "Supl.mdb", "tesorer.mdb", "cartera.mdb", "fact.mdb"};

// The portfolio and the billing documents lie in the company's folder.
fs::path fileOf(const char *name)
{
    const std::string n(name);
    return n == "cartera.mdb" || n == "fact.mdb" ? company->companyFile(name) : company->yearFile(name);
}

void restore()
{
    for (const char *name : files) {
        fs::copy_file(pristine / name, fileOf(name), fs::copy_options::overwrite_existing);
        std::error_code ignored;
        fs::remove(exchange::backupPath(fileOf(name)), ignored);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static testsupport::TestCompany c;
    testsupport::CompanyOptions options;
    options.treasury = true;
    options.billing = true;
    c.build(options);
    company = &c;
    pristine = c.root() / "pristine";
    fs::create_directories(pristine);
    for (const char *name : files)
        fs::copy_file(fileOf(name), pristine / name);
    // Torn down before the program state it points into (made during the build) is destroyed.
    std::atexit([] { company->tearDown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fs::path file = company->root() / "input.dat";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    const store::YearContext ctx = company->yearContext();
    const bool everything = size > 0 && (data[0] & 1) != 0;
    const exchange::ImportChoice choice {everything, !everything, !everything, !everything, QString()};
    const exchange::ImportPlan plan = exchange::checkFile(ctx, file, choice);
    exchange::readHeader(file);
    if (!plan.clean()) {
        for (const exchange::Fault &f : plan.faults)
            exchange::faultText(f);
        return 0;
    }
    exchange::writePlan(ctx, plan, {});
    restore();
    return 0;
}
