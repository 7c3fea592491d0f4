#include "shell/main_window/startup.h"

#include "platform/forms/common_dialog.h"
#include "platform/forms/form.h"
#include "platform/strings/interface_settings.h"
#include "platform/text/item_file.h"
#include "platform/text/paths.h"
#include "shell/common/general.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/FormSeleccio.h"
#include "shell/settings/qt_language.h"
#include "shell/settings/settings_files.h"
#include "store/create.h"

#include <QCoreApplication>
#include <QDir>

#include <system_error>

namespace fs = std::filesystem;

namespace shell {

void startProgram()
{
    app().folders = defaultProgramFolders();
    registerStartWindows();
    forms::form<FormSeleccio>().showForm();
}

void registerStartWindows()
{
    registerWindow(QStringLiteral("FormSeleccio"), []() -> forms::Form & { return forms::form<FormSeleccio>(); });
}

bool isFirstRun(const ProgramFolders &folders)
{
    return !text::pathExists(folders.programFile(QStringLiteral("velmora3.cfg")));
}

std::optional<QString> readInterfaceLanguage(const ProgramFolders &folders)
{
    try {
        return readLanguage(folders.programFile(QStringLiteral("idioma.cfg")));
    } catch (const text::ItemFileError &) {
        return QString(); // present but holding no language
    }
}

void applyInterfaceLanguage(const QString &Idioma)
{
    strings::InterfaceSettings &ui = strings::interfaceSettings();
    const int base = Base_Idioma(Idioma);
    // No language, or one the table does not have: Spanish.
    ui.Idioma = base ? Idioma : QStringLiteral("esp");
    ui.BaseIdioma = base ? base : 20000;
    useQtLanguage(ui.Idioma);
    // Qt's file dialogs write the files' sizes and dates in that language too.
    forms::showFilesInDefaultLocale();
}

void prepareConfigurationDatabase(const ProgramFolders &folders)
{
    const fs::path cfg = folders.writableProgramFile(QStringLiteral("cfg.mdb"));
    std::error_code ec;
    fs::create_directories(cfg.parent_path(), ec);
    // A cfg.mdb that cannot be made changes nothing at start: the data folder lives in unitat.cfg.
    [[maybe_unused]] const store::Failures failures = store::Crea_Cfg(cfg.parent_path());
}

fs::path defaultDataFolder()
{
    return fs::path(QDir::homePath().toStdString());
}

fs::path rememberedDataFolder(const ProgramFolders &folders)
{
    try {
        const std::optional<fs::path> remembered = readDataFolder(folders.programFile(QStringLiteral("unitat.cfg")));
        std::error_code ec;
        // A folder that is gone (a volume no longer there) gives the home folder.
        if (remembered && remembered->is_absolute() && fs::is_directory(*remembered, ec))
            return *remembered;
    } catch (const text::ItemFileError &) {
    }
    return defaultDataFolder();
}

void rememberDataFolder(const ProgramFolders &folders, const fs::path &folder)
{
    try {
        writeDataFolder(folders.writableProgramFile(QStringLiteral("unitat.cfg")), folder);
    } catch (const text::ItemFileError &) {
    }
}

// The build gives the project's version as it gives the About box's (program/CMakeLists.txt).
QString programVersion()
{
#if defined(VELMORA_VERSION_MAJOR) && defined(VELMORA_VERSION_MINOR) && defined(VELMORA_VERSION_PATCH)
    return QStringLiteral("%1.%2.%3").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR).arg(VELMORA_VERSION_PATCH);
#else
    return QCoreApplication::applicationVersion();
#endif
}

} // namespace shell
