// Routines of one subsystem that another reaches by name, without including
// its headers: a query window reopens an invoice in the sales window with
// callRoutine(routine::ModificaFraOut, number) (the names: routine_names.h).
// Each subsystem registers its own from app/main.cpp. The routines take texts: most one (an invoice or entry
// number), Modifica_Document four (one number a document kind).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace shell {

using Routine = std::function<void(const QStringList &texts)>;
// A routine of one text: it is given the first text of the call ("" for none).
using TextRoutine = std::function<void(const QString &text)>;

// Registering a name again replaces its routine.
void registerRoutine(const QString &name, Routine routine);
void registerRoutine(const QString &name, TextRoutine routine);
bool isRoutineRegistered(const QString &name);

// Runs the routine registered under name (names compare as written) and
// returns true. A name with no routine yet runs nothing: the status bar says
// the option is not available yet, and false comes back.
bool callRoutine(const QString &name, const QStringList &texts);
bool callRoutine(const QString &name, const QString &text);

// What tells that a name has no routine yet: the status bar's text, which the
// windows' layer installs; without it nothing is told.
void installMissingRoutineNotice(std::function<void(const QString &text)> notice);

// For tests: forget every registration.
void clearRoutineRegistry();

} // namespace shell
