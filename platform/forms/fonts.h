// The windows were drawn in Arial 8 (Courier New for fixed-pitch lists). Linux
// has them as Liberation Sans and Liberation Mono, drawn to the same metrics,
// so the windows' twips geometry holds their texts as it was drawn to.
#pragma once

class QWidget;

namespace forms {

inline constexpr int DesignPointSize = 9;

// Makes Arial 8 the application's font, and names the Liberation fonts for
// Arial, Courier New and Times New Roman where fontconfig would not. Call it
// once the QApplication exists, before any window is built.
void useDesignFont();

// A control's caption bold or not, its other font settings kept.
void setBold(QWidget *control, bool bold);

} // namespace forms
