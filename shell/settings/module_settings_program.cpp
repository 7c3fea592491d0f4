/*
 * Reads and applies the program-wide settings, each kept in a small file of its own. Readers fall
 * back to a default and bring odd values into range; appliers normalise the value, write the file,
 * and only then change the running interface, so a write that throws leaves the state alone.
 * Applying a language also replaces the chart of accounts template, as its last step.
 */
#include "shell/settings/module_settings_program.h"

#include "shell/common/general.h"
#include "shell/common/state.h"
#include "shell/settings/qt_language.h"
#include "shell/settings/settings_files.h"

#include "platform/strings/interface_settings.h"
#include "platform/text/currency.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace shell {

namespace {

// A failure to create the folder is not reported here; it shows when the caller writes the file.
fs::path writable(const QString &name)
{
    const fs::path file = app().folders.writableProgramFile(name);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec); // a first start may have no user folder yet
    return file;
}

// The fallback serves both a read that yields no value and an ItemFileError; other exceptions pass
// through.
template <class T, class Read> T readOr(T fallback, Read read)
{
    try {
        if (const auto value = read())
            return *value;
    } catch (const text::ItemFileError &) {
    }
    return fallback;
}

} // namespace

int readDecimalKeySetting(const ProgramFolders &folders)
{
    const int key = readOr(44, [&] { return readDecimalKey(folders.programFile(QStringLiteral("velmora3.cfg"))); });
    // Any other stored number counts as the comma: 59 gives 44.
    return key == 46 ? 46 : 44;
}

void applyDecimalKey(int SeparadorDecimal)
{
    const int key = SeparadorDecimal == 46 ? 46 : 44;
    writeDecimalKey(writable(QStringLiteral("velmora3.cfg")), key);
    app().ui.SeparadorDecimal = key;
}

QString readLanguageSetting(const ProgramFolders &folders)
{
    const QString language
        = readOr(QString(), [&] { return readLanguage(folders.programFile(QStringLiteral("idioma.cfg"))); });
    return language == QLatin1String("cat") ? language : QStringLiteral("esp");
}

// The template comes last because its copy can throw; by then the file, the interface strings and
// the Qt language already agree.
void applyLanguage(const QString &Idioma)
{
    const QString language = Idioma == QLatin1String("cat") ? Idioma : QStringLiteral("esp");
    writeLanguage(writable(QStringLiteral("idioma.cfg")), language);
    strings::InterfaceSettings &ui = strings::interfaceSettings();
    ui.Idioma = language;
    ui.BaseIdioma = Base_Idioma(language);
    useQtLanguage(language);
    replaceChartTemplate(app().folders, language);
}

void replaceChartTemplate(const ProgramFolders &folders, const QString &Idioma)
{
    const QString source
        = Idioma == QLatin1String("cat") ? QStringLiteral("Ctes_cat.mdb") : QStringLiteral("Ctes_esp.mdb");
    const fs::path from = folders.programFile(source);
    // File-system errors, so that the window can say which file and why in the interface language.
    if (!text::pathExists(from))
        throw fs::filesystem_error(
            "no se encuentra la plantilla", from, std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path to = folders.writableProgramFile(QStringLiteral("Comptes.mdb"));
    // "Comptes.mdb.new" lies in the same folder as its target, so the rename below stays within
    // one file system and never exposes a half-copied chart.
    const fs::path copy = fs::path(to.string() + ".new");
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::remove(copy, ec);
    // Trouble making the folder or removing a leftover copy does not decide the outcome; the copy
    // itself does.
    ec.clear();
    fs::copy_file(from, copy, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(copy, to, ec); // the old chart is replaced whole or stays
    // Reached by a failed copy or a failed rename. The clean-up uses its own error code so that ec
    // still carries the cause when thrown.
    if (ec) {
        std::error_code ignored;
        fs::remove(copy, ignored);
        throw fs::filesystem_error("no se puede copiar la plantilla", to, ec);
    }
}

void applyWindowMode(bool PantallesMaximitzades)
{
    writeSwitchFile(writable(QStringLiteral("pantalla.cfg")), PantallesMaximitzades);
    app().ui.PantallesMaximitzades = PantallesMaximitzades;
}

std::array<int, 4> readMarginSettings(const ProgramFolders &folders)
{
    std::array<int, 4> margins
        = readOr(std::array<int, 4> {}, [&] { return readMargins(folders.programFile(QStringLiteral("marge.cfg"))); });
    // A stored -20 is read as 0 and 6000 as 5000.
    for (int &m : margins)
        m = std::clamp(m, 0, 5000);
    return margins;
}

// File and state both take the clamped values, so a restart shows the same margins as the running
// program.
void applyMargins(const std::array<int, 4> &margins)
{
    std::array<int, 4> kept = margins;
    for (int &m : kept)
        m = std::clamp(m, 0, 5000);
    writeMargins(writable(QStringLiteral("marge.cfg")), kept);
    app().ui.margins = kept;
}

void applyMessaging(bool MissatgeriaActiva)
{
    writeSwitchFile(writable(QStringLiteral("mensa.cfg")), MissatgeriaActiva);
    app().ui.MissatgeriaActiva = MissatgeriaActiva;
}

QString decimalSample(const QString &typed)
{
    // The regional forms read "," as the decimal sign and skip "." as grouping.
    QString spanish = typed;
    // With the dots gone, "1.5" is read as 15 and shown as "15,00". Text that is no amount comes
    // back as typed, dots included.
    spanish.remove(QLatin1Char('.'));
    const std::optional<text::Currency> value = text::Currency::tryParse(spanish);
    return value ? value->formatAmount() : typed;
}

} // namespace shell
