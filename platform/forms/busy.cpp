#include "platform/forms/busy.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace forms {
namespace {

bool &setByFlag()
{
    static bool set = false;
    return set;
}

// Counts the times the default pointer was put back: a BusyPointer from an
// earlier round has nothing of its own left to end.
unsigned &round()
{
    static unsigned n = 0;
    return n;
}

} // namespace

BusyPointer::BusyPointer()
    : m_round(round())
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    if (m_round == round())
        QGuiApplication::restoreOverrideCursor();
}

void setBusyPointer(bool busy)
{
    if (busy) {
        if (!setByFlag())
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        setByFlag() = true;
        return;
    }
    setByFlag() = false;
    ++round();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isBusyPointer()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace forms
