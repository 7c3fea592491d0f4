// What the tests of the whole program's windows share: the year opened as the
// user opens it (the main window with its quick view), the working windows
// opened from it, and, on a real display, the message boxes answered through
// the X server and what the user sees read back (the window in front, the
// field with the keyboard, the status bar).
#pragma once

#include "platform/forms/form.h"
#include "tests/support/test_company.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

class QMessageBox;

namespace forms {
class DatePicker;
}
namespace shell {
class FormMDI;
}

namespace apptest {

// Answers each message box as a user does, through the X server: a click on
// the button of the next answer given, Enter (the default button) once they
// are spent; keeps the boxes' texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QList<int> answers = {});
    // Waits until n boxes were answered and none is up, and the program has
    // taken what followed.
    bool answered(int n);
    QStringList texts;

private:
    QList<int> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

// Counts the times a control takes the keyboard (a popup of its own or a
// menu giving it back aside).
class FocusCount : public QObject {
public:
    explicit FocusCount(QWidget *control);
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The program as the user has it: each test opens its year, the registry
// of windows and routines cleared before and after.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company built, and its year opened by the fiscal-year window's own
    // button, as the user opens it: the main window and the quick view up.
    shell::FormMDI &openYear(const testsupport::CompanyOptions &options);
    // The company already built, the year at that place of its list opened
    // through the fiscal-year window's button.
    shell::FormMDI &openListedYear(int index);
    // The company built, the program's settings and registries as at its
    // start, no year opened yet.
    void buildProgram(const testsupport::CompanyOptions &options);

    // The working window opened by its routine, up and active.
    template <class Open> forms::Form &openWindow(Open open, const char *name)
    {
        open();
        forms::Form *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            w = forms::activeForm();
            return w && w->objectName() == QLatin1String(name);
        }));
        QTest::qWait(200);
        return *w;
    }

    // The date typed key by key after a click in its day, which selects the
    // day; a key pressed first (Home) leaves a bare cursor before it.
    static void typeDate(forms::DatePicker *picker, const QString &digits, const QString &first = {});

    void addClient(const QString &name);

    // An issued invoice of March 14th, number 4, 100 at 16 % to the one
    // client, of the first sales type, as the sales window holds it typed.
    static void fillEntry(forms::Form &w, const QString &total);

    // The working window in front of the others in the main window, and active.
    static QString frontWindow(shell::FormMDI &mdi);
    // A widget as "window/name", for what a failure says.
    static QString named(const QWidget *w);
    // The status text the user sees: the status bar's panel shown with it.
    static QString statusShown(shell::FormMDI &mdi);
    // The rows of a table of the open year.
    qint64 storedRows(const char *file, const char *table) const;

    testsupport::TestCompany company;
};

} // namespace apptest
