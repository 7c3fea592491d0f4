// Tests on a real display: the test runs itself again on a virtual X server
// (xvfb-run) under a small window manager (openbox), where the window system
// moves the focus, stacks the windows and hands out the keys as on a user's
// desktop, and xdotool types and clicks there as a keyboard and a mouse do.
// Where xvfb-run, openbox or xdotool is missing the test is skipped, saying so.
//
//     TEST_F(Suite, Name)
//     {
//         VELMORA_ON_REAL_DISPLAY();
//         ... runs on the virtual display, its window manager up ...
//     }
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QProcess;
class QWidget;

namespace testsupport {

// True in the run on the virtual display.
bool onRealDisplay();
// What is missing to run there, for the skip; empty when nothing is.
QString realDisplayMissing();
// Runs the current test again on the virtual display and checks that it
// passed there, its output shown when it did not.
void runOnRealDisplay();

// The window manager of the virtual display, up from its making to its end.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    bool running() const;

private:
    std::unique_ptr<QProcess> m_process;
};

// xdotool through the X server; the program's events run meanwhile, as they
// would under a typist, and a short pause lets the window system catch up.
void xdotool(const QStringList &args);
// One key by its X name ("Return", "Escape", "F4").
void pressKey(const QString &name);
// Characters typed one key at a time.
void typeKeys(const QString &text);
// A left click at a point of a widget.
void clickAt(const QWidget *widget, QPoint at);

} // namespace testsupport

// Goes on only on the virtual display with its window manager up; elsewhere
// runs the test there, or skips it when the tools are missing.
#define VELMORA_ON_REAL_DISPLAY()                                                                                      \
    if (!testsupport::onRealDisplay()) {                                                                               \
        if (const QString missing = testsupport::realDisplayMissing(); !missing.isEmpty())                             \
            GTEST_SKIP() << missing.toStdString();                                                                     \
        testsupport::runOnRealDisplay();                                                                               \
        return;                                                                                                        \
    }                                                                                                                  \
    const testsupport::WindowManager velmoraWindowManager;                                                             \
    ASSERT_TRUE(velmoraWindowManager.running()) << "openbox did not start on the virtual display"
