// For the register windows' tests: an open year as in registers_fixture.h,
// the window shown and typed into as a user would, every message answered
// and recorded, the main window's lock and the help pages recorded.
#pragma once

#include "registers_fixture.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "shell/common/general_windows.h"
#include "shell/common/help.h"
#include "shell/main_window/FormMDI.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <deque>

namespace registerstest {

// While it lives, each message comes in a window of its own that takes the
// activation, as a real message box does, and is answered from the queue (the
// style's default once it is empty). The program's window gets the activation
// back only after the message has returned, when the test gives it back, as
// the window system does once the box is gone.
class MessageBoxes {
public:
    explicit MessageBoxes(std::deque<int> answers)
        : m_answers(std::move(answers))
    {
        m_previous = forms::installMsgBoxAnswerer([this](const QString &text, int style) {
            texts << text;
            QWidget box;
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.hide();
            if (m_answers.empty())
                return forms::defaultAnswer(style);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~MessageBoxes() { forms::installMsgBoxAnswerer(std::move(m_previous)); }
    MessageBoxes(const MessageBoxes &) = delete;
    MessageBoxes &operator=(const MessageBoxes &) = delete;

    // The box gone, the window system makes window active again.
    static void giveBack(QWidget *window)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
    }

    QStringList texts;

private:
    std::deque<int> m_answers;
    forms::MsgBoxAnswerer m_previous;
};

class WindowTest : public RegistersTest {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        shell::installActivaMenus([this](bool flag) { menuLocks.push_back(flag); });
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
        forms::statusPanels().clear();
    }

    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installActivaMenus({});
        shell::installUrlOpener({});
        forms::statusPanels().clear();
        RegistersTest::TearDown();
    }

    // Opens the year unless a test has already, then shows the window's one
    // instance in the classic window mode, as its opening routine does.
    template <class T> T &open(bool treasury, bool billing)
    {
        if (fs::exists(companyDir))
            setSwitches(treasury, billing);
        else
            openYear(treasury, billing);
        shell::app().ui.PantallesMaximitzades = true;
        T &w = forms::form<T>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        messages.clear();
        menuLocks.clear();
        return w;
    }

    // The main window, where the register windows open as its children.
    shell::FormMDI &showMainWindow()
    {
        const fs::path program = testCompany.root() / "program-main-window";
        fs::create_directories(program);
        shell::app().folders = {program, program};
        shell::FormMDI &mdi = forms::form<shell::FormMDI>();
        mdi.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mdi));
        return mdi;
    }

    // A key as the keyboard sends it: down to the control with the focus, up
    // to whichever has it then.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyPress(QApplication::focusWidget(), k, mods);
        QTest::keyRelease(QApplication::focusWidget(), k, mods);
    }
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void keypadPlus() { key(Qt::Key_Plus, Qt::KeypadModifier); }
    static QString statusText() { return forms::statusPanels().text(forms::StatusPanels::Status); }
    static QString hintText() { return forms::statusPanels().text(forms::StatusPanels::Hint); }
    static QStringList lines(const forms::ListBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->lineText(i);
        return out;
    }
    // Clicks a line as the mouse does.
    static void clickLine(forms::ListBox *list, int row)
    {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    forms::test::MsgBoxRecorder messages;
    std::vector<bool> menuLocks;
    QStringList helpPages;
};

} // namespace registerstest
