/*
 * Holds the single AppState of the program and works out folders and the data store's context from
 * it. Paths hang on yearOpen, which tells whether DirExercici is the year's folder or the
 * company's, so the two must be changed together.
 */
#include "shell/common/state.h"

#include "platform/strings/strings.h"
#include "platform/text/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace fs = std::filesystem;

namespace shell {

namespace {

fs::path toPath(const QString &s)
{
    return fs::path(s.toStdString());
}

} // namespace

fs::path OpenCompany::companyDir() const
{
    // With a year open, "/data/acme/2008" gives "/data/acme". DirExercici must not end in a
    // separator, since parent_path would then remove only that.
    return yearOpen ? DirExercici.parent_path() : DirExercici;
}

fs::path OpenCompany::companyFile(const QString &name) const
{
    return text::resolvePath(companyDir() / toPath(name));
}

fs::path OpenCompany::yearFile(const QString &name) const
{
    return text::resolvePath(DirExercici / toPath(name));
}

fs::path ProgramFolders::programFile(const QString &name) const
{
    const fs::path mine = text::resolvePath(user / toPath(name));
    // With an empty user folder, mine would be a bare relative name and could match a file in the
    // working directory, so it counts only when user is set.
    if (!user.empty() && text::pathExists(mine))
        return mine;
    return text::resolvePath(shipped / toPath(name));
}

fs::path ProgramFolders::writableProgramFile(const QString &name) const
{
    return text::resolvePath((user.empty() ? shipped : user) / toPath(name));
}

AppState &app()
{
    static AppState state;
    return state;
}

void resetApp()
{
    // A copy, not a reference: the next line overwrites the folders inside the state.
    const ProgramFolders keep = app().folders;
    app() = AppState();
    app().folders = keep;
}

store::YearContext yearContext()
{
    const OpenCompany &c = app().company;
    store::YearContext ctx;
    ctx.yearDir = c.DirExercici;
    ctx.companyDir = c.companyDir();
    ctx.FacturacioActiva = c.FacturacioActiva;
    ctx.TresoreriaActiva = c.TresoreriaActiva;
    ctx.wholeUnits = app().year.wholeUnits();
    ctx.str = [](int n) { return strings::str(n); };
    return ctx;
}

ProgramFolders defaultProgramFolders()
{
    ProgramFolders f;
    const QDir exe(QCoreApplication::applicationDirPath());
    // The build tree keeps the shipped files in program/ beside the executable;
    // an installation keeps them in share/velmora.
    f.shipped = exe.exists(QStringLiteral("program")) ? toPath(exe.filePath(QStringLiteral("program")))
                                                      : toPath(exe.filePath(QStringLiteral("../share/velmora")));
    f.user = toPath(QDir::homePath()) / ".local" / "share" / "velmora";
    std::error_code ec;
    // With the error_code form a folder that cannot be created does not throw at this point; its
    // path is returned all the same.
    fs::create_directories(f.user, ec);
    return f;
}

} // namespace shell
