// The program's entry: start the application and show the first window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora 5 - Brindvale"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
