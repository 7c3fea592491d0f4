// The working windows' two window modes: with the main window maximised
// (PantallesMaximitzades) a working window shows normal and keeps its design
// size of 11460 x 7425 twips; in the classic mode it shows maximised and
// resizes freely.
#pragma once

namespace forms {

class Form;

inline constexpr int kDesignWidthTwips = 11460;
inline constexpr int kDesignHeightTwips = 7425;

// On activation: normal in the maximised-main-window mode, else maximised.
void applyWindowMode(Form &window, bool mainMaximised);
// On resize: in the maximised-main-window mode back to normal at the design size.
void keepDesignSize(Form &window, bool mainMaximised);

} // namespace forms
