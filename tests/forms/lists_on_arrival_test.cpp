// A list that drops down as the keyboard reaches it does so only where a key
// of the user's left the keyboard: never where the program put it (a window
// shown, a message answered, a reset after a save, the window enabled after
// its work), and none stays down once the keyboard has moved on.
#include "platform/forms/controls.h"
#include "platform/forms/events.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/keys.h"
#include "platform/forms/msgbox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace forms;

namespace {

// An entry window as the program's are written: the day, a rate list that
// drops down on arrival, the base, a bank list that drops too and a plain
// list that does not. Enter moves on along that order; Up in the base goes
// back to the rate; the numeric keypad's "+" saves, the reset passing the
// keyboard through the rate list on its way to the day.
class FormEntrada : public Form {
public:
    FormEntrada()
    {
        setObjectName(QStringLiteral("FormEntrada"));
        resize(500, 300);
        txtDia = field("txtDia", 10);
        CmbIva = list("CmbIva", 40, true);
        txtBase = field("txtBase", 70);
        ListEntitats = list("ListEntitats", 100, true);
        cmbSerie = list("cmbSerie", 130, false);

        setKeyPreview(true);
        events(this).keyDown = [this](int &KeyCode, int) {
            if (KeyCode != vbKeyAdd)
                return;
            KeyCode = 0;
            save();
        };
        events(this).keyPress = [](int &KeyAscii) {
            if (KeyAscii == '+')
                KeyAscii = 0;
        };
        onEnter(txtDia, [this] {
            if (askOnDay)
                MsgBox(QStringLiteral("Falta el tipo"), vbExclamation);
            CmbIva->setFocus(Qt::OtherFocusReason);
        });
        onEnter(CmbIva, [this] { txtBase->setFocus(Qt::OtherFocusReason); });
        onEnter(txtBase, [this] { ListEntitats->setFocus(Qt::OtherFocusReason); });
        onEnter(ListEntitats, [this] { cmbSerie->setFocus(Qt::OtherFocusReason); });
        events(txtBase).keyDown = [this](int &KeyCode, int) {
            if (KeyCode == vbKeyUp)
                CmbIva->setFocus(Qt::OtherFocusReason);
        };
    }

    void save()
    {
        ++saves;
        const KeptField kept(*this);
        setEnabled(false);
        txtDia->clear();
        setEnabled(true);
        CmbIva->setFocus(Qt::OtherFocusReason);
        txtDia->setFocus(Qt::OtherFocusReason);
    }

    QLineEdit *txtDia;
    ComboBox *CmbIva;
    QLineEdit *txtBase;
    ComboBox *ListEntitats;
    ComboBox *cmbSerie;
    bool askOnDay = false;
    int saves = 0;

private:
    QLineEdit *field(const char *name, int y)
    {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(10, y, 200, 24);
        return e;
    }
    ComboBox *list(const char *name, int y, bool drops)
    {
        auto *c = new ComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(10, y, 200, 24);
        c->addItems({QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("21")});
        c->setDropsOnArrival(drops);
        return c;
    }
    void onEnter(QWidget *w, std::function<void()> next)
    {
        events(w).keyPress = [next = std::move(next)](int &KeyAscii) {
            if (KeyAscii != vbKeyReturn)
                return;
            KeyAscii = 0;
            next();
        };
    }
};

// The list dropped down, and by whom the keyboard is now held.
QWidget *dropped()
{
    return QApplication::activePopupWidget();
}

// A key as the keyboard sends it: to the dropped list while one is down,
// else to the field that has the keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *to = dropped() ? dropped()->focusWidget() : QApplication::focusWidget();
    ASSERT_TRUE(to);
    QTest::keyClick(to, key, modifiers);
}

class ListsOnArrival : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override
    {
        w = &form<FormEntrada>();
        w->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void TearDown() override
    {
        if (QWidget *popup = dropped())
            popup->close();
        w->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The keyboard put in a field by the program, no list down.
    void at(QWidget *field)
    {
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        ASSERT_EQ(dropped(), nullptr);
    }
    // The list that is down: whose box it belongs to, "" for none.
    static QString droppedList()
    {
        QWidget *popup = dropped();
        if (!popup)
            return QString();
        for (QWidget *p = popup; p; p = p->parentWidget())
            if (auto *combo = qobject_cast<QComboBox *>(p))
                return combo->objectName();
        return QStringLiteral("(another popup)");
    }

    FormEntrada *w = nullptr;
    test::MsgBoxRecorder messages;
};

// Where a key of the user's leaves the keyboard in a list that drops on
// arrival, it drops: Enter along the order, Tab, Up back to the list, Enter
// in a dropped list going on to the next. A list that does not drop on
// arrival stays closed however it is reached.
TEST_F(ListsOnArrival, AListDropsWhereTheUsersKeyLeavesTheKeyboard)
{
    const struct {
        const char *what;
        const char *from;
        std::function<void()> keys;
        const char *lands;
        const char *drops; // "" for none
    } cases[] = {
        {"Enter along the order", "txtDia", [] { press(Qt::Key_Return); }, "CmbIva", "CmbIva"},
        {"Tab", "txtDia", [] { press(Qt::Key_Tab); }, "CmbIva", "CmbIva"},
        {"Up back to it", "txtBase", [] { press(Qt::Key_Up); }, "CmbIva", "CmbIva"},
        {"Enter in a dropped list, on to the next field", "txtDia",
            [] {
                press(Qt::Key_Return);
                press(Qt::Key_Return);
            },
            "txtBase", ""},
        {"Enter from the base to the bank", "txtBase", [] { press(Qt::Key_Return); }, "ListEntitats", "ListEntitats"},
        {"Enter in the dropped bank, on to a list that does not drop", "txtBase",
            [] {
                press(Qt::Key_Return);
                press(Qt::Key_Return);
            },
            "cmbSerie", ""},
        {"Tab on from a list that does not drop", "cmbSerie", [] { press(Qt::Key_Tab); }, "txtDia", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        at(w->findChild<QWidget *>(QLatin1String(c.from)));
        c.keys();
        EXPECT_EQ(w->focusWidget()->objectName(), QLatin1String(c.lands));
        EXPECT_EQ(droppedList(), QLatin1String(c.drops));
        if (QWidget *popup = dropped())
            popup->close();
    }
}

// The program moving the keyboard into a list drops nothing: a field given
// the keyboard, a message answered on the road of a key, the window enabled
// again after its work, a reset after a save passing through the list.
TEST_F(ListsOnArrival, TheProgramMovingTheKeyboardDropsNoList)
{
    at(w->txtDia);
    w->CmbIva->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), w->CmbIva);
    EXPECT_EQ(droppedList(), QString());

    // A message on the way: the answer, not the key, left the keyboard there.
    at(w->txtDia);
    w->askOnDay = true;
    press(Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Falta el tipo")});
    EXPECT_EQ(QApplication::focusWidget(), w->CmbIva);
    EXPECT_EQ(droppedList(), QString());
    w->askOnDay = false;

    // The window disabled while it works and enabled again with the keyboard in the list.
    {
        const KeptField kept(*w);
        w->setEnabled(false);
        w->setEnabled(true);
    }
    EXPECT_EQ(QApplication::focusWidget(), w->CmbIva);
    EXPECT_EQ(droppedList(), QString());

    // The save key in the list: the reset passes the keyboard through it to the day.
    press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->saves, 1);
    EXPECT_EQ(QApplication::focusWidget(), w->txtDia);
    EXPECT_EQ(droppedList(), QString());
    QTest::keyClicks(w->txtDia, QStringLiteral("15"));
    EXPECT_EQ(w->txtDia->text(), QStringLiteral("15"));
}

// The keys typed into a dropped list: those it moves or searches by stay in
// it; any other closes it on the line shown and reaches its box, the
// window's "+" saving with the choice made. And a dropped list the program
// takes the keyboard away from closes.
TEST_F(ListsOnArrival, ADroppedListHandsOnTheKeysItHasNoUseFor)
{
    at(w->txtDia);
    w->CmbIva->setCurrentIndex(0);
    press(Qt::Key_Return);
    ASSERT_EQ(droppedList(), QStringLiteral("CmbIva"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(droppedList(), QStringLiteral("CmbIva"));
    press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(w->saves, 1);
    EXPECT_EQ(w->CmbIva->currentText(), QStringLiteral("21"));
    EXPECT_EQ(droppedList(), QString());
    EXPECT_EQ(QApplication::focusWidget(), w->txtDia);

    // Escape closes it as it was.
    at(w->txtBase);
    press(Qt::Key_Up);
    ASSERT_EQ(droppedList(), QStringLiteral("CmbIva"));
    press(Qt::Key_Up);
    press(Qt::Key_Escape);
    EXPECT_EQ(droppedList(), QString());
    EXPECT_EQ(w->CmbIva->currentText(), QStringLiteral("21"));
    EXPECT_EQ(QApplication::focusWidget(), w->CmbIva);

    // Down by a key, then the keyboard given to the day by the program.
    at(w->txtBase);
    press(Qt::Key_Return);
    ASSERT_EQ(droppedList(), QStringLiteral("ListEntitats"));
    w->txtDia->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(droppedList(), QString());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    EXPECT_EQ(w->txtDia->text(), QStringLiteral("3"));
}

} // namespace
