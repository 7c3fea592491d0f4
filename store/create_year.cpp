// The creators of cfg.mdb, of a new year's databases and of the journal.
#include "store/create.h"

#include "store/table_steps.h"

namespace store {

namespace {

// The creators below differ only in the table they name. The folder comes from the caller, and
// everything else about the table from the layout that tableLayout() finds under that name, so a
// name must be spelled as the layouts spell it. What fails is handed back as Failures, untouched.
Failures create(const std::filesystem::path &folder, QStringView table)
{
    return detail::createTableIn(folder, tableLayout(table));
}

} // namespace

Failures Crea_Cfg(const std::filesystem::path &programDir)
{
    return create(programDir, u"unitat");
}
Failures Crea_Clients(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Clients");
}
Failures Crea_Proveidors(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Proveidors");
}
Failures Crea_Compres(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Compres");
}
Failures Crea_Serveis(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Serveis");
}
Failures Crea_Tributs(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Tributs");
}
Failures Crea_Personal(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Personal");
}
Failures Crea_Amortitzacions(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Amortitzacions");
}
Failures Crea_Inversions(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Inversions");
}
Failures Crea_Ingresos(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"Ingresos");
}
Failures Crea_FrasIN(const std::filesystem::path &yearDir)
{
    return create(yearDir, u"FrasIN");
}
Failures Crea_FrasOUT(const std::filesystem::path &yearDir)
{
    // The table is FrasOut, while wholeYearFiles() spells the file FrasOUT.mdb.
    return create(yearDir, u"FrasOut");
}
Failures Crea_LLibre(const std::filesystem::path &folder)
{
    // The journal's file is left out of wholeYearFiles(): a year may be whole before it has any
    // book.
    return create(folder, u"Diari");
}

std::vector<const char *> wholeYearFiles(bool treasury)
{
    // Four files for eleven creators: gest.mdb holds two of the tables and Comptes.mdb seven. The
    // pointers are to string literals, so they stay valid after the vector goes.
    std::vector<const char *> out {"gest.mdb", "Comptes.mdb", "FrasIN.mdb", "FrasOUT.mdb"};
    if (treasury)
        out.push_back("tesorer.mdb");
    return out;
}

} // namespace store
