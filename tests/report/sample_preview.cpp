// Shows the sample listing in the preview window, from which it can be
// printed or saved as PDF: a look at the real output, by hand.
#include "platform/report/crystal.h"
#include "sample_data.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>

#include "platform/report/report_error.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path db = std::filesystem::path(dir.path().toStdString()) / "sample.mdb";
    sample::createDatabase(db, sample::movements({60, 45, 30}));

    report::Crystal crystal;
    crystal.setTemplateFolder(VELMORA_REPORTS_DIR);
    crystal.setReportFileName(QStringLiteral("sample_listing.rpt"));
    crystal.setDataFile(0, db);
    crystal.setFormula(0, QStringLiteral("Empresa= 'O'Neill S.L.'"));
    crystal.setWindowTitle(QStringLiteral("Listado de movimientos"));
    crystal.setDestination(report::Destination::Window);
    try {
        crystal.run();
    } catch (const report::ReportError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmora"), e.message());
        return 1;
    }
    return app.exec();
}
