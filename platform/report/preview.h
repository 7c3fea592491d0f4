// The preview window: the laid-out pages in Qt's print preview, from which
// the user can also print or choose a PDF file.
#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace report {

struct Document;

// Opens the window and returns it; it deletes itself when closed. It belongs
// to the window that asked for it (the modal window open, else the active
// one): it shows above that window and can be used while that window is
// modal, and it stays open when that window goes.
QWidget *showPreview(std::shared_ptr<const Document> doc, const QString &title, int copies);

} // namespace report
