// An Alt key that names no command of the main window's menus nor of the
// window types nothing, in every entry window: Alt+G once typed "g" into the
// received invoice's supplier.
#include "real_display_fixture.h"

#include "platform/forms/form_testing.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/menus.h"

#include <QApplication>
#include <QLineEdit>

#include <functional>

namespace {

using forms::test::child;

class AltKeys : public apptest::ProgramTest { };

TEST_F(AltKeys, AnAltKeyThatNamesNoCommandTypesNothingInAnyEntryWindow)
{
    testsupport::CompanyOptions o;
    o.treasury = true;
    openYear(o);
    // What a window needs typed before its field takes keys: the received
    // invoice's group chosen, then its day and month.
    const auto typed = [](const char *keys) {
        return [keys] {
            for (const QString &k : QString::fromLatin1(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (k == QLatin1String("Enter"))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else
                    QTest::keyClicks(QApplication::focusWidget(), k);
            }
        };
    };
    const struct {
        void (*open)();
        const char *window, *field;
        std::function<void()> before;
    } windows[] = {
        {shell::Obre_Vendes, "FormVendes", "txtClient", {}},
        {shell::Obre_Compres, "FormCompres", "txtProveidor", typed("Enter 12 Enter 3 Enter")},
        {[] { shell::registeredWindow(QStringLiteral("FormSuplidos"))->showForm(); }, "FormSuplidos", "txtClient", {}},
        {shell::Obre_TesoreriaOtros, "FrmTesoreriaOtros", "txtConcepte", {}},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.window);
        forms::Form &form = openWindow(w.open, w.window);
        if (w.before)
            w.before();
        auto *field = child<QLineEdit>(&form, w.field);
        ASSERT_TRUE(field->isEnabled());
        field->setFocus(Qt::OtherFocusReason);
        field->clear();
        QTest::keyClick(field, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(field->text(), QString());
        // The key without Alt types.
        QTest::keyClick(field, Qt::Key_G);
        EXPECT_EQ(field->text().toLower(), QStringLiteral("g"));
        field->clear();
    }
}

} // namespace
