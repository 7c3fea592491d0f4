#include "platform/forms/common_dialog.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace forms {

namespace {

FileDialogAnswerer &installed()
{
    static FileDialogAnswerer answerer;
    return answerer;
}

// "Archivos (.dat)|*.dat|Todos|*.*" as Qt writes filters: "Archivos (.dat) (*.dat);;Todos (*.*)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '))
                + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

std::optional<QString> programAnswer(const CommonDialog &dialog, bool mustExist, QWidget *parent)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return std::nullopt; // nobody could answer
    const QString start = dialog.FileName.isEmpty() ? dialog.InitDir : dialog.FileName;
    const QString chosen = mustExist
        ? QFileDialog::getOpenFileName(parent, dialog.DialogTitle, start, qtFilter(dialog.Filter))
        : QFileDialog::getSaveFileName(parent, dialog.DialogTitle, start, qtFilter(dialog.Filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void show(CommonDialog &dialog, bool mustExist, QWidget *parent)
{
    const std::optional<QString> chosen
        = installed() ? installed()(dialog, mustExist) : programAnswer(dialog, mustExist, parent);
    if (chosen)
        dialog.FileName = *chosen;
}

} // namespace

void CommonDialog::ShowSave(QWidget *parent)
{
    show(*this, false, parent);
}

void CommonDialog::ShowOpen(QWidget *parent)
{
    show(*this, true, parent);
}

FileDialogAnswerer installFileDialogAnswerer(FileDialogAnswerer answerer)
{
    FileDialogAnswerer previous = std::move(installed());
    installed() = std::move(answerer);
    return previous;
}

} // namespace forms
