// A box's length limit that limits typing only. Qt's own maximum length cuts
// whatever is set into the box, so a number, a name or a description read
// back from a file would lose its end on the next save; here text set by code
// stays whole, and only what the user types or pastes may not grow the text
// past the limit (deleting from a longer text is still allowed).
#pragma once

class QLineEdit;

namespace forms {

void limitTyping(QLineEdit *box, int length);

// The limit set on the box; 0 when it has none.
int typingLimit(const QLineEdit *box);

} // namespace forms
