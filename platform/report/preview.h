// The preview window: the laid-out pages in Qt's print preview, from which
// the user can also print or choose a PDF file.
#pragma once

#include <QString>

#include <memory>

namespace report {

struct Document;

// Opens the window and returns; the window deletes itself when closed.
void showPreview(std::shared_ptr<const Document> doc, const QString &title, int copies);

} // namespace report
