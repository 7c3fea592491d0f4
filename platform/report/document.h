// The laid-out report: pages of positioned items, in twips, before anything
// is painted. Preview, printer and PDF paint this same model, and tests read
// it as text (what is on which page) instead of looking at pixels.
#pragma once

#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

enum class Align { Left, Right, Center };

// Coordinates are twips from the top left corner of the printable area
// (inside the margins), as the templates give them.
struct TextItem {
    QRectF rect;
    QString text;
    FontSpec font;
    Align align = Align::Left;
};

struct LineItem {
    QLineF line;
    double width = 15; // twips: one pixel at 96 dpi
};

struct BoxItem {
    QRectF rect;
    double width = 15;
};

struct Page {
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    std::vector<BoxItem> boxes;

    // The page's texts as lines of text, top to bottom; texts that share a
    // top edge form one line, left to right, joined by " | ".
    QStringList textLines() const;
    bool contains(const QString &text) const;
};

struct Document {
    QString title;
    QString name; // the printed document's own name (a job's, a file's); empty: the title
    QSizeF pageSize {11906, 16838}; // twips, already turned to the orientation (A4 portrait)
    bool landscape = false;
    QMarginsF margins {720, 720, 720, 720}; // twips
    std::vector<Page> pages;

    QSizeF printableSize() const
    {
        return {
            pageSize.width() - margins.left() - margins.right(), pageSize.height() - margins.top() - margins.bottom()};
    }
    // Every page's textLines() under a "--- página n ---" line: the golden form.
    QString toText() const;
};

} // namespace report
