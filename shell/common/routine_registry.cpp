/*
 * Keeps one table for the whole process from a name to a callable, so that subsystems can run each
 * other's routines without sharing headers. A routine must be registered before it is called;
 * otherwise the call goes to the installed notice, if there is one, and returns false.
 */
#include "shell/common/routine_registry.h"

#include "platform/strings/strings.h"

#include <QHash>

namespace shell {

namespace {

QHash<QString, Routine> &registry()
{
    // Built at first use, so a registration does not depend on the order in which static objects
    // are initialised.
    static QHash<QString, Routine> routines;
    return routines;
}

std::function<void(const QString &)> &missingNotice()
{
    static std::function<void(const QString &)> notice;
    return notice;
}

} // namespace

void installMissingRoutineNotice(std::function<void(const QString &text)> notice)
{
    missingNotice() = std::move(notice);
}

void registerRoutine(const QString &name, Routine routine)
{
    registry().insert(name, std::move(routine));
}

void registerRoutine(const QString &name, TextRoutine routine)
{
    // One-text routines are wrapped so the table holds a single type; value(0) gives an empty
    // string for an empty list, where at(0) would be out of range.
    registerRoutine(
        name, Routine([routine = std::move(routine)](const QStringList &texts) { routine(texts.value(0)); }));
}

bool isRoutineRegistered(const QString &name)
{
    return registry().contains(name);
}

bool callRoutine(const QString &name, const QStringList &texts)
{
    const auto it = registry().constFind(name);
    if (it == registry().cend()) {
        if (missingNotice())
            missingNotice()(strings::str(9101));
        return false;
    }
    const Routine routine = *it; // a routine may register others meanwhile
    routine(texts);
    return true;
}

bool callRoutine(const QString &name, const QString &text)
{
    return callRoutine(name, QStringList {text});
}

void clearRoutineRegistry()
{
    registry().clear();
}

} // namespace shell
