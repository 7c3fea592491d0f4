/*
 * Places and measures widgets in twips by converting to and from whole pixels, so a value read
 * back can differ from the one set: 100 twips become 7 pixels, which read as 105.
 */
#include "platform/forms/twips.h"

#include <QWidget>

namespace forms {

void setTwipsGeometry(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void resizeTwips(QWidget *w, int width, int height)
{
    w->resize(twipsToPixels(width), twipsToPixels(height));
}

int twipsLeft(const QWidget *w)
{
    return pixelsToTwips(w->x());
}

int twipsTop(const QWidget *w)
{
    return pixelsToTwips(w->y());
}

int twipsWidth(const QWidget *w)
{
    return pixelsToTwips(w->width());
}

int twipsHeight(const QWidget *w)
{
    return pixelsToTwips(w->height());
}

} // namespace forms
