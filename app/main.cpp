// The program's entry: the application, the windows every subsystem offers,
// then the company selection as the first window.
#include "app/registrations.h"
#include "platform/forms/fonts.h"
#include "platform/text/freed_memory.h"
#include "shell/main_window/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    text::keepFreedMemory();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    forms::useDesignFont();

    app::registerEverything();
    shell::startProgram();
    return QApplication::exec();
}
