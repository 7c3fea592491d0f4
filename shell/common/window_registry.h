// Working windows of the later subsystems register here how their global
// instance is reached, under the name of the routine that opens them
// ("Obre_Clients") or, where the menus name no routine, under the window's
// own name ("FormConsDOCS_Pre"). The main window's menus open what is
// registered and disable what is not there yet.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace forms {
class Form;
}

namespace shell {

// Returns the window's global instance, loading it when needed (forms::form<T>()).
using WindowInstance = std::function<forms::Form &()>;

void registerWindow(const QString &name, WindowInstance instance);
bool isWindowRegistered(const QString &name);
// The registered window's instance, loaded; nullptr when nothing is registered.
forms::Form *registeredWindow(const QString &name);
QStringList registeredWindowNames();
// For tests: forget every registration.
void clearWindowRegistry();

} // namespace shell
