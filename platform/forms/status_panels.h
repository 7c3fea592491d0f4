// The main window's status bar: four panels, 1 the hint of the control under
// the mouse, 2 the status and progress text, 3 the open fiscal year, 4 today's
// date (kept by the panel itself). Windows write to the installed panels; with
// no main window up, a set of panels that only keeps the texts stands in, so
// tests read what a window wrote.
#pragma once

#include <QString>

#include <memory>

class QStatusBar;

namespace forms {

class StatusPanels {
public:
    enum Panel : int { Hint = 1, Status = 2, FiscalYear = 3, Today = 4 };

    // Texts only.
    StatusPanels();
    // Four panels on bar (the main window's), the date one filled at once and
    // kept current.
    explicit StatusPanels(QStatusBar *bar);
    ~StatusPanels();
    StatusPanels(const StatusPanels &) = delete;
    StatusPanels &operator=(const StatusPanels &) = delete;

    void setText(int panel, const QString &text);
    QString text(int panel) const;
    // Empties panels 1 to 3.
    void clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The installed panels, or the stand-in.
StatusPanels &statusPanels();
// Installs the main window's panels; nullptr goes back to the stand-in.
void installStatusPanels(StatusPanels *panels);

} // namespace forms
