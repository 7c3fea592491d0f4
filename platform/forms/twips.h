// Window geometry is given in twips, as the windows were drawn: 1440 to the
// inch, so 15 twips to a pixel at 96 dots per inch (Qt's logical pixels).
#pragma once

class QWidget;

namespace forms {

constexpr int TwipsPerPixel = 15;

// Rounded to the nearest pixel.
constexpr int twipsToPixels(int twips)
{
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}
constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

// Position (in the parent) and size of a control, in twips.
void setTwipsGeometry(QWidget *w, int left, int top, int width, int height);
void resizeTwips(QWidget *w, int width, int height);
int twipsLeft(const QWidget *w);
int twipsTop(const QWidget *w);
int twipsWidth(const QWidget *w);
int twipsHeight(const QWidget *w);

} // namespace forms
