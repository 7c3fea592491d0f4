#include "real_display_fixture.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "tests/support/real_display.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <execinfo.h>

namespace {

using forms::test::child;

class RealLists : public apptest::ProgramTest { };

class Spy : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            qWarning("spy %s %s reason %d focus %s", qPrintable(o->objectName()), e->type() == QEvent::FocusIn ? "in" : "out",
                static_cast<QFocusEvent *>(e)->reason(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
        if (e->type() == QEvent::Show) {
            qWarning("spy show %s", o->metaObject()->className());
            void *frames[64];
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, 2);
        }
        return false;
    }
};

TEST_F(RealLists, Explore)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    openYear(o);
    addClient(QStringLiteral("CLIENTE ALFA"));
    forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
    fillEntry(w, QStringLiteral("121,00"));
    auto *rate = child<forms::ComboBox>(&w, "CmbIva");
    auto *total = child<QLineEdit>(&w, "txtTotal");
    total->setFocus();
    QTest::qWait(200);
    testsupport::pressKey(QStringLiteral("Return"));
    QTest::qWait(300);
    qWarning("after Return: focus %s popup %d idx %d", qPrintable(named(QApplication::focusWidget())),
        rate->view()->isVisible(), rate->currentIndex());
    testsupport::pressKey(QStringLiteral("Down"));
    if (qEnvironmentVariableIsSet("VIA_CLICK")) {
        QAbstractItemView *v = rate->view();
        testsupport::clickAt(v->viewport(), v->visualRect(v->model()->index(2, 0)).center());
    } else if (qEnvironmentVariableIsSet("VIA_RETURN")) {
        testsupport::pressKey(QStringLiteral("Return"));
    }
    qWarning("after Down: focus %s popup %d idx %d", qPrintable(named(QApplication::focusWidget())),
        rate->view()->isVisible(), rate->currentIndex());
    Spy spy;
    rate->installEventFilter(&spy);
    rate->view()->window()->installEventFilter(&spy);
    testsupport::pressKey(QStringLiteral("KP_Add"));
    QTest::qWait(1000);
    qWarning("after +: focus %s popup %d idx %d day '%s' rows %lld", qPrintable(named(QApplication::focusWidget())),
        rate->view()->isVisible(), rate->currentIndex(), qPrintable(child<QLineEdit>(&w, "txtDia")->text()),
        storedRows("FrasOUT.mdb", "FrasOut"));
    testsupport::typeKeys(QStringLiteral("15"));
    QTest::qWait(300);
    qWarning("after 15: focus %s popup %d idx %d day '%s'", qPrintable(named(QApplication::focusWidget())),
        rate->view()->isVisible(), rate->currentIndex(), qPrintable(child<QLineEdit>(&w, "txtDia")->text()));
}

} // namespace
