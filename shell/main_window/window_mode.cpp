/*
 * PantallesMaximitzades set means the windows are not maximised; both functions touch the frame
 * only when its state or size differs.
 */
#include "shell/main_window/window_mode.h"

#include "platform/forms/twips.h"
#include "shell/common/state.h"

#include <QWidget>

namespace shell {

void applyWindowMode(QWidget *frame)
{
    if (app().ui.PantallesMaximitzades) {
        if (frame->isMaximized())
            frame->showNormal();
    } else if (!frame->isMaximized()) {
        frame->showMaximized();
    }
}

void keepDesignSize(QWidget *frame, int heightTwips)
{
    if (!app().ui.PantallesMaximitzades || frame->isMinimized())
        return;
    if (frame->isMaximized())
        frame->showNormal();
    // Skipping a frame that already has the design size keeps the resize made here from setting
    // off another.
    if (forms::twipsWidth(frame) != kWorkingWidthTwips || forms::twipsHeight(frame) != heightTwips)
        forms::resizeTwips(frame, kWorkingWidthTwips, heightTwips);
}

} // namespace shell
