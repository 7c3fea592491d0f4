/*
 * Maps names to functions that give a window's instance, so menus can open windows whose types
 * they do not know. Registering stores only the function.
 */
#include "shell/common/window_registry.h"

#include "platform/forms/form.h"

#include <QHash>

namespace shell {

namespace {

QHash<QString, WindowInstance> &registry()
{
    static QHash<QString, WindowInstance> windows;
    return windows;
}

} // namespace

void registerWindow(const QString &name, WindowInstance instance)
{
    registry().insert(name, std::move(instance));
}

bool isWindowRegistered(const QString &name)
{
    return registry().contains(name);
}

forms::Form *registeredWindow(const QString &name)
{
    const auto it = registry().constFind(name);
    // The stored function runs only here, so asking isWindowRegistered or listing the names loads
    // no window.
    return it == registry().cend() ? nullptr : &(*it)();
}

QStringList registeredWindowNames()
{
    QStringList names = registry().keys();
    names.sort();
    return names;
}

void clearWindowRegistry()
{
    registry().clear();
}

} // namespace shell
