// The working windows' two window modes: in the fixed-size mode
// (PantallesMaximitzades) a working window keeps its design size inside the
// main window; in the classic mode it is shown maximised. Every working
// window applies the same rule at activation and on resize.
#pragma once

class QWidget;

namespace shell {

// The design size of a working window, kept in the fixed-size mode.
inline constexpr int kWorkingWidthTwips = 11460;
inline constexpr int kWorkingHeightTwips = 7425;

// At activation: normal in the fixed-size mode, maximised in the classic one.
// frame is what moves and sizes as the window (Form::frameWidget()).
void applyWindowMode(QWidget *frame);
// On resize: in the fixed-size mode a maximised window goes back to normal
// and takes its design size again (heightTwips high: a window showing a word
// under its controls is higher by it); a minimised one is left alone.
// Nothing in the classic mode.
void keepDesignSize(QWidget *frame, int heightTwips = kWorkingHeightTwips);

} // namespace shell
