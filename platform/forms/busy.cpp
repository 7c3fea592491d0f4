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

} // namespace

BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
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
