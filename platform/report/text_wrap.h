// How the report's texts measure: the font a text is painted in, and the lines
// a text that wraps takes within its width. Sizes are twips.
#pragma once

#include "platform/report/document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace report {

// The font the renderer paints a FontSpec with.
QFont qtFont(const FontSpec &f);

class TextWrapper {
public:
    explicit TextWrapper(const FontSpec &font);
    // The distance from one line's top to the next one's.
    double lineHeight() const { return m_lineHeight; }
    // As wide as the text comes out anywhere: on a printer, in a PDF, or in
    // the preview on a screen of 96 dots an inch, whose whole pixel sizes
    // draw small letters up to four in a hundred wider.
    double width(const QString &text) const;
    // The lines text takes within width: broken at blanks (dropped there),
    // a word wider than the width broken where it must, the text's own line
    // breaks (\n or \r\n) kept; trailing blanks and empty last lines dropped.
    QStringList wrap(const QString &text, double width) const;

private:
    QFontMetricsF m_metrics;
    QFontMetricsF m_screen; // the font as the preview draws it, in pixels of 15 twips
    double m_lineHeight;
    double m_widest; // no character is wider: a text this short fits unmeasured
};

} // namespace report
