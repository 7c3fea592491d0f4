// For tests: failures show texts as texts, in the engine's tests and the
// windows' alike (platform/forms/form_testing.h includes it).
#pragma once

#include <QString>

#include <ostream>

// Test failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
