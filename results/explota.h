// The profit-and-loss statement of the open year, month by month, computed
// into explota.mdb for the three report templates: the great groups, a copy
// of the income and expense accounts, one row per account with its months
// and the row of results. A run is one transaction: it leaves the whole
// statement or, failing, the last one as it was.
#pragma once

#include "results/results_row.h"
#include "store/store_context.h"

#include "platform/text/currency.h"

#include <QString>

#include <array>
#include <filesystem>
#include <functional>

namespace dao {
class Database;
}

namespace results {

using text::Currency;

// What the steps of one run share, handed from step to step.
struct ExplotaRun {
    MonthResults IngresMes {}; // [m-1]: income of month m over every income account
    MonthResults DespesaMes {}; // [m-1]: expenses of month m of the account under way
    MonthResults ResultatMes {}; // [m-1]: result of month m; [12] the year's
    std::array<Currency, 12> ImportMes {}; // the account under way, month by month
    Currency TotalCompte;
    int MesInici = 0, MesFinal = 0;
};

struct ExplotaYear {
    store::YearContext year; // folders and the interface language's texts (str)
    int Exercici = 0;
    bool shop = false; // a shop's year, recording tickets
};

// The file of the year folder (the name matched without regard to case).
std::filesystem::path explotaFile(const store::YearContext &ctx);

// explota.mdb, made when it is missing, with the year's Comptes.mdb (as
// "comptes") and FrasOUT.mdb ("frasout") attached read-only and FrasIN.mdb
// ("frasin") to be written. Throws dao::Error naming a file that is missing.
dao::Database openExplota(const store::YearContext &ctx);

// Each drops its table when present and makes it again, empty.
void Crea_Taula_Explota(dao::Database &explota);
void Crea_Taula_Comptes(dao::Database &explota);
void Crea_Taula_GransGrups(dao::Database &explota);
void Crea_Taula_Resultats(dao::Database &explota);

// "1".."12" give 1..12, any other text 0.
int Num_Mes(const QString &month);

// Whether month m lies in the range first..last, by the statement's rule
// (January only when the range starts in it, December only when it ends in it).
bool inRange(int m, int first, int last);

// The two great groups: 6140 income ("0"), 6141 expenses ("1"), in the
// interface language.
void Omple_GransGrups(dao::Database &explota, const std::function<QString(int)> &str);

// One account kind copied into COMPTES from its table of Comptes.mdb, by name.
enum class AccountKind { Ingresos, Compres, Serveis, Personal, Tributs, Amortitzacions };
struct KindInfo {
    const char *table; // of Comptes.mdb
    const char *situacio; // "A".."F"
    const char *VoD; // "0" income, "1" expenses
};
KindInfo kindInfo(AccountKind kind);
void Omple_Comptes(dao::Database &explota, AccountKind kind);
inline void Omple_Comptes_Ingresos(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Ingresos);
}
inline void Omple_Comptes_Compres(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Compres);
}
inline void Omple_Comptes_Serveis(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Serveis);
}
inline void Omple_Comptes_Personal(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Personal);
}
inline void Omple_Comptes_Tributs(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Tributs);
}
inline void Omple_Comptes_Amortitzacions(dao::Database &db)
{
    Omple_Comptes(db, AccountKind::Amortitzacions);
}

// One explota row per income account (by name): each month of the range the
// net of its issued invoices (total less VAT and surcharge plus withholding),
// added into run.IngresMes.
void Calcula_Ingressos(
    dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last, int Exercici);
// One explota row per expense account: each month of the range the bases and
// exempt amount of its received invoices; run.ResultatMes becomes each
// month's income less every expense.
void Calcula_Despeses(dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last, int Exercici);
// The run over the freshly made tables: great groups, accounts, income,
// expenses, the row of results. Throws at the first failing step.
void Calcula_Explotacio(dao::Database &explota, ExplotaRun &run, const QString &first, const QString &last,
    int Exercici, const std::function<QString(int)> &str);

// The exempt amount of every received invoice, in one statement, each in its
// own mode only (a shop's year: total plus withholding; otherwise that less
// the four bases and quotas).
void Exempta_Tickets(dao::Database &explota, bool shop);
void Exempta_Factures(dao::Database &explota, bool shop);

// The view the templates read (InformeExplota): every explota row with its
// great group (GranOrdre, NomGran) and account group, then the row of
// results as two rows, results (GranOrdre 3, NomGran 6153) and cumulative
// (GranOrdre 4, NomGran 6154).
void Crea_Vista_Informe(dao::Database &explota, const std::function<QString(int)> &str);

// The whole statement for months first..last (1..12): the four tables made
// again, the exempt amounts, the run and the view, as one transaction over
// explota.mdb and FrasIN.mdb. Throws dao::Error; nothing is then changed.
ExplotaRun runStatement(const ExplotaYear &year, int first, int last);

} // namespace results
