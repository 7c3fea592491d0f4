// CommonDialog: the file dialog of the windows, with a title, a filter, an
// initial folder and the file name it returns. It keeps its last file name
// between showings: a cancelled showing leaves the name chosen before. Every
// showing goes through one answerer; the program's shows a dialog, a test's
// answers from a script.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace forms {

class CommonDialog {
public:
    QString DialogTitle;
    // "description|pattern", as the windows write it: "Archivos de intercambio (.dat)|*.dat".
    QString Filter;
    QString InitDir;
    QString FileName;

    // Shows the dialog for a file to write (one that need not exist yet);
    // the chosen name goes into FileName, a cancel leaves it as it was.
    void ShowSave(QWidget *parent = nullptr);
    // The same for a file that must exist.
    void ShowOpen(QWidget *parent = nullptr);
};

// What a showing asks: the dialog as set, and whether the file must exist.
// The answer is the chosen path, or nullopt for a cancel.
using FileDialogAnswerer = std::function<std::optional<QString>(const CommonDialog &dialog, bool mustExist)>;

// Installs an answerer (an empty one restores the program's); returns the one
// it replaces. Under a headless platform the program's answers cancel.
FileDialogAnswerer installFileDialogAnswerer(FileDialogAnswerer answerer);

// From now on every file dialog, the windows' and those Qt opens itself (the
// print dialog's), is Qt's own, never the desktop's, which speaks the
// machine's language; and it shows its files' sizes and dates in the default
// locale (the interface's), where Qt's file model writes the machine's
// (QLocale::system(), read once from the environment). Later calls do
// nothing.
void showFilesInDefaultLocale();

} // namespace forms
