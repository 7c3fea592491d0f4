/*
 * Switches a form's frame widget between normal and maximised or holds it at the design size,
 * acting only where state or size differs.
 */
#include "platform/forms/design_size.h"

#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace forms {

void applyWindowMode(Form &window, bool mainMaximised)
{
    QWidget *w = window.frameWidget();
    if (mainMaximised) {
        if (w->isMaximized())
            w->showNormal();
    } else if (!w->isMaximized()) {
        w->showMaximized();
    }
}

void keepDesignSize(Form &window, bool mainMaximised)
{
    if (!mainMaximised)
        return;
    QWidget *w = window.frameWidget();
    // Comes before the measuring below, which is meant for the normal window.
    if (w->isMaximized())
        w->showNormal();
    // With the size already right, a call made on resize asks for no further resize.
    if (twipsWidth(w) != kDesignWidthTwips || twipsHeight(w) != kDesignHeightTwips)
        resizeTwips(w, kDesignWidthTwips, kDesignHeightTwips);
}

} // namespace forms
