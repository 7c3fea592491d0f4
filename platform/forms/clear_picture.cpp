/*
 * Draws a clickable mark whose border follows the mouse button, and emits clicked() on release.
 */
#include "platform/forms/clear_picture.h"

#include "platform/forms/twips.h"

#include <QLabel>
#include <QMouseEvent>

namespace forms {

ClearPicture::ClearPicture(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    setTwipsGeometry(this, 0, 0, 315, 315);
    auto *x = new QLabel(QStringLiteral("×"), this);
    x->setAlignment(Qt::AlignCenter);
    // The mark covers the whole frame, so it lets presses through to it.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTwipsGeometry(x, 0, 0, 315, 315);
}

void ClearPicture::mousePressEvent(QMouseEvent *event)
{
    setFrameShape(QFrame::Box);
    QFrame::mousePressEvent(event);
}

void ClearPicture::mouseReleaseEvent(QMouseEvent *event)
{
    setFrameShape(QFrame::NoFrame);
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release here even when the pointer has left, so dragging off cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace forms
