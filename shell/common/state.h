// The program-wide state: the open company, the open fiscal year, the
// interface settings and the program folders. Windows read it here, at their
// edge; logic takes what it needs as arguments. Tests set it up and reset it.
#pragma once

#include "platform/text/currency.h"
#include "store/store_context.h"

#include <QString>

#include <array>
#include <filesystem>
#include <memory>

namespace dao {
class FolderUse;
}

namespace shell {

// A VAT or surcharge rate: an exact percentage with four decimals ("16", "0,5").
using Rate = text::Currency;

struct OpenCompany {
    // The company folder once a company is open; the year folder once a year is.
    std::filesystem::path DirExercici;
    bool yearOpen = false;
    // The open year's folder held in use, so that no program deletes the
    // year under this one: from the year's opening until the main window
    // closes (back to company selection, exit) or another company is opened.
    std::shared_ptr<dao::FolderUse> yearInUse;
    QString NomEmpresa, DomiciliEmpresa, PoblacioEmpresa, CPEmpresa, NIFEmpresa;
    bool TresoreriaActiva = false;
    bool FacturacioActiva = false;
    bool IntracomunitariaActiva = false;

    // The company folder, whether or not a year is open ("..\" of a year file).
    std::filesystem::path companyDir() const;
    // A file of the company folder, and one of the open year's folder.
    std::filesystem::path companyFile(const QString &name) const;
    std::filesystem::path yearFile(const QString &name) const;
};

struct OpenYear {
    QString Exercici; // the year as text, "2008"
    std::array<Rate, 3> IVAVendes {}; // output VAT rates A, B, C
    std::array<Rate, 4> IVACompres {}; // input VAT rates A, B, C, D
    std::array<Rate, 3> RecarrecEquiv {}; // surcharge rates for output rates A, B, C
    // The rates as text with "." for the decimal point, for stored-query text.
    std::array<QString, 3> IVAVendesText, RecarrecEquivText;
    std::array<QString, 4> IVACompresText;
    QString TipusDocs = QStringLiteral("FACTURES"); // "TICKETS" for a shop that records tickets
    QString Moneda = QStringLiteral("Euros"); // "Ptes." shows amounts without decimals

    bool isShop() const { return TipusDocs == QLatin1String("TICKETS"); }
    // Amounts in whole units, without decimals ("1.234" is 1234).
    bool wholeUnits() const { return Moneda == QLatin1String("Ptes."); }
};

// Interface settings besides the language (which the string table keeps).
struct Interface {
    int SeparadorDecimal = 0; // 44 "," or 46 "."; 0 until a settings file is read
    bool PantallesMaximitzades = false;
    std::array<int, 4> margins {}; // left, right, top, bottom, twips
    bool MissatgeriaActiva = true;
};

// Where the program's own files are: the shipped files (templates, report
// templates, help) beside the executable, read-only; and the user's copy of
// the program folder, where the settings files and cfg.mdb are written.
struct ProgramFolders {
    std::filesystem::path shipped;
    std::filesystem::path user;

    // The user's copy when there is one, else the shipped file.
    std::filesystem::path programFile(const QString &name) const;
    // Where the program writes a program-folder file.
    std::filesystem::path writableProgramFile(const QString &name) const;
};

struct AppState {
    OpenCompany company;
    OpenYear year;
    Interface ui;
    ProgramFolders folders;
};

AppState &app();
// Back to a fresh start (the folders are kept).
void resetApp();

// The context the data store needs for the open year.
store::YearContext yearContext();

// The default program folders: the shipped files of this build or installation,
// and ~/.local/share/velmora for the user's files.
ProgramFolders defaultProgramFolders();

} // namespace shell
