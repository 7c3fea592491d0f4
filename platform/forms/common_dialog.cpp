/*
 * Runs open and save dialogs through one replaceable function, and makes Qt's file dialogs show
 * sizes and dates in the default locale. ShowOpen() and ShowSave() both go to show(), which asks
 * the installed answerer or, if there is none, programAnswer(), and writes FileName only when a
 * path comes back. Separately, showFilesInDefaultLocale() puts an event filter on the application
 * that gives a QFileDialog a proxy model as it is shown; it has an effect only once the
 * application object exists.
 */
#include "platform/forms/common_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLocale>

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
    // Steps over pairs, so a description without a pattern is dropped. "Fotos|*.jpg;*.png" becomes
    // "Fotos (*.jpg *.png)", as Qt separates patterns by spaces.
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
    // A name kept from an earlier showing wins over InitDir.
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

// A file dialog's columns of size and date in the default locale.
class FilesInDefaultLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The columns of QFileSystemModel.
        constexpr int kSizeColumn = 1, kDateColumn = 3;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            // The file model understands only its own indexes, so the proxy's index is mapped
            // before asking it.
            const QModelIndex source = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives each file dialog the columns in the default locale as it is shown.
class FileDialogsInDefaultLocale : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the events of the whole application, so the cheap type test comes first.
        // A dialog that already has a proxy is left alone, which also keeps a second showing from
        // wrapping it twice.
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && !dialog->proxyModel())
                dialog->setProxyModel(new FilesInDefaultLocale(dialog));
        return false;
    }
};

} // namespace

void showFilesInDefaultLocale()
{
    // Becomes true only after the filter is in place, so a call made before the application exists
    // can be repeated later.
    static bool installed = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (installed || !app)
        return;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    app->installEventFilter(new FileDialogsInDefaultLocale(app));
    installed = true;
}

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
    // A moved-from function has an unspecified state, so the slot is refilled at once.
    installed() = std::move(answerer);
    return previous;
}

} // namespace forms
