// The entry windows' lists that drop down as the keyboard reaches them, on a
// real display (tests/support/real_display.h): the keyboard brought to the
// list by keys (so it drops), a choice made, the window saved by each road it
// has (the numeric keypad's "+", the toolbar, Enter at the end of the road).
// Then no list is down, the keyboard is in the first field of the next entry,
// two digits typed land there, and the next entry's choices are as the
// window's reset leaves them. Fault: the issued-invoice window's rate list,
// passed through by the reset after a "+", dropped down again over the day
// and took the next keys (the day typed went into the list, the next rate
// became 10 % where it was 21 %).
#include "real_display_fixture.h"

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"
#include "platform/strings/strings.h"
#include "shell/common/state.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "tests/support/controls.h"
#include "tests/support/real_display.h"
#include "tests/support/test_rows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QToolBar>

#include <functional>
#include <vector>

namespace {

using forms::test::child;
using testsupport::controls::editOf;
using text::Currency;

// One key or text through the X server; what it leads to is waited for by the caller.
void xdo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
void key(const char *name)
{
    xdo({QStringLiteral("key"), QLatin1String(name)});
    QTest::qWait(50);
}
void type(const char *text)
{
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QLatin1String(text)});
    QTest::qWait(50);
}

// The list of a window that is down: its box's name, "" for none.
QString droppedList(const forms::Form &w)
{
    for (const QComboBox *combo : w.findChildren<QComboBox *>())
        if (combo->view() && combo->view()->isVisible())
            return combo->objectName();
    return QApplication::activePopupWidget() ? QStringLiteral("(a popup)") : QString();
}

// How a row saves, once its list was dropped by a key and a line highlighted in it.
enum class Road {
    PlusInTheList, // the keypad's "+" in the dropped list
    ReturnThenPlus, // Enter takes the line and moves on, then "+"
    ReturnThenToolbar, // Enter takes the line and moves on, then the toolbar's save
    EscapeDownToolbar, // Escape closes the list, Down chooses the bank on the box, the toolbar saves
    EnterToTheEnd, // Enter takes the line, and Enter on along the road to the save
    ReturnAddLineThenPlus, // a billing line's: Enter takes the rate, the line is added, then "+"
};

struct Row {
    std::string what;
    const char *window;
    std::function<void()> prepare; // the entry typed, the keyboard in the field before the list
    const char *list;
    const char *down; // the keys that choose in it, once dropped
    Road road;
    std::function<qint64()> saved; // rows written so far
    std::function<void(forms::Form &)> next; // the next entry's choices
    bool banked = false; // paid or collected through the bank chosen
    QStringList told = {}; // the messages on the way (the toolbar's tip)
};

class RealLists : public apptest::ProgramTest {
protected:
    forms::Form *window(const char *name)
    {
        forms::Form *w = forms::activeForm();
        return w && w->objectName() == QLatin1String(name) ? w : nullptr;
    }

    void run(const Row &r)
    {
        SCOPED_TRACE(r.what);
        r.prepare();
        if (HasFatalFailure())
            return;
        forms::Form *w = window(r.window);
        ASSERT_TRUE(w);
        auto *list = child<forms::ComboBox>(w, r.list);
        const qint64 before = r.saved();
        const qint64 movements = rows("tesorer.mdb", "movimientos");
        apptest::BoxAnswerer boxes;

        // Brought to the list by Enter: it drops.
        key("Return");
        ASSERT_TRUE(QTest::qWaitFor([&] { return droppedList(*w) == QLatin1String(r.list); }, 3000))
            << named(QApplication::focusWidget()).toStdString() << " down: " << droppedList(*w).toStdString();
        for (const QString &k : QString::fromLatin1(r.down).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            key(qPrintable(k));

        switch (r.road) {
        case Road::PlusInTheList:
            key("KP_Add");
            break;
        case Road::ReturnThenPlus:
            key("Return");
            key("KP_Add");
            break;
        case Road::ReturnThenToolbar:
        case Road::EscapeDownToolbar: {
            key(r.road == Road::EscapeDownToolbar ? "Escape" : "Return");
            if (r.road == Road::EscapeDownToolbar) {
                key("Down"); // the blank line
                key("Down"); // the bank
            }
            EXPECT_EQ(droppedList(*w), QString());
            auto *bar = child<QToolBar>(w, "Toolbar1");
            testsupport::clickAt(bar->widgetForAction(child<QAction>(bar, "Guardar")), QPoint(8, 8));
            break;
        }
        case Road::ReturnAddLineThenPlus:
            key("Return");
            EXPECT_EQ(droppedList(*w), QString());
            testsupport::clickAt(child<QWidget>(w, "btnFacturacionAlta"), QPoint(8, 8));
            key("KP_Add");
            break;
        case Road::EnterToTheEnd:
            // Through the bank list when the road passes it (its blank line: not collected).
            for (int i = 0; i < 10 && r.saved() == before && boxes.texts.isEmpty(); ++i)
                key("Return");
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.saved() == before + 1; }, 5000))
            << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The line the keys chose is the one saved.
        EXPECT_EQ(rows("tesorer.mdb", "movimientos"), movements + (r.banked ? 1 : 0));

        // Ready for the next entry: nothing down, the keyboard in the day, the next keys there.
        auto *day = child<QLineEdit>(w, "txtDia");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == day; }, 3000))
            << named(QApplication::focusWidget()).toStdString();
        QTest::qWait(150);
        EXPECT_EQ(droppedList(*w), QString());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(day->text().isEmpty());
        type("15");
        EXPECT_TRUE(QTest::qWaitFor([&] { return day->text() == QLatin1String("15"); }, 3000))
            << day->text().toStdString() << " " << named(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(droppedList(*w), QString());
        EXPECT_EQ(named(QApplication::focusWidget()), named(day));
        EXPECT_EQ(boxes.texts, r.told);
        // The rate chosen stays for the next entry, which the keys typed after the save never change.
        if (QLatin1String(r.list) == QLatin1String("CmbIva")) {
            EXPECT_EQ(list->currentIndex(), 1) << list->currentText().toStdString();
        }
        r.next(*w);
    }

    qint64 rows(const char *file, const char *table) const { return storedRows(file, table); }
};

TEST_F(RealLists, AfterASaveByAnyRoadNoListIsDownAndTheNextKeysLandInTheDay)
{
    VELMORA_ON_REAL_DISPLAY();
    testsupport::CompanyOptions o;
    o.treasury = true;
    o.billing = true; // the company's billing file made, the module off until the billing rows
    o.language = QStringLiteral("cat");
    openYear(o);
    shell::app().company.FacturacioActiva = false;
    const std::filesystem::path year = company.yearDir();
    addClient(QStringLiteral("GARCÍA E HIJOS"));
    testsupport::addSupplier(year, {.nom = QStringLiteral("PEÑA HERMANOS")});
    dao::Database::open(year / "tesorer.mdb")
        .execute(QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, 'BANCO RURAL')"));

    const auto line = [](forms::Form &w, const char *name) { return child<QLineEdit>(&w, name); };
    const auto combo = [](forms::Form &w, const char *name) { return child<forms::ComboBox>(&w, name); };
    // The total of a base of 100 at the rate line 1 of a window's rate list shows.
    const auto totalAtFirstRate = [&](forms::Form &w) {
        const Currency rate = Currency::parse(combo(w, "CmbIva")->itemText(1));
        return (Currency::fromUnits(100) + rate).formatAmount();
    };
    const auto focusOn = [](QWidget *field) {
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 3000));
    };

    // Each invoice numbered anew: a second of one number and total is asked about.
    int invoices = 0;
    // The issued-invoice window: the rate list after the total, the bank list
    // after the withholding.
    const auto sales = [&](const char *before) {
        return [&, before] {
            forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
            fillEntry(w, QStringLiteral("100,00"));
            line(w, "txtdescripcio")->setText(QString::number(++invoices));
            line(w, "txtTotal")->setText(totalAtFirstRate(w));
            combo(w, "CmbIva")->setCurrentIndex(0);
            focusOn(line(w, before));
        };
    };
    const auto salesSaved = [&] { return rows("FrasOUT.mdb", "FrasOut"); };
    const auto salesNext = [](forms::Form &w) {
        // The rate stays from one entry to the next; no bank is chosen.
        EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->currentIndex(), -1);
    };

    // The received-invoice window, its group taken by Enter as it opens.
    const auto purchases = [&](const char *before) {
        return [&, before] {
            forms::Form *w = window("FormCompres");
            if (!w) {
                w = &openWindow([] { key("F6"); }, "FormCompres");
                key("Return");
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == line(*w, "txtDia"); }, 3000));
            }
            line(*w, "txtDia")->setText(QStringLiteral("12"));
            line(*w, "txtMes")->setText(QStringLiteral("3"));
            line(*w, "txtProveidor")->setText(QStringLiteral("PEÑA HERMANOS"));
            auto *accounts = child<forms::ListBox>(w, "ListDespeses");
            accounts->setListIndex(0);
            line(*w, "txtDespesa")->setText(accounts->selectedText());
            line(*w, "txtdescripcio")->setText(QString::number(++invoices));
            line(*w, "txtTotal")->setText(totalAtFirstRate(*w));
            combo(*w, "CmbIva")->setCurrentIndex(0);
            focusOn(line(*w, before));
        };
    };
    const auto purchasesSaved = [&] { return rows("FrasIN.mdb", "FrasIN"); };
    const auto purchasesNext = [](forms::Form &w) {
        EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->currentIndex(), -1);
        EXPECT_EQ(child<forms::ComboBox>(&w, "ComboOP")->currentIndex(), 0);
    };

    // The disbursements window: the bank list after the total, where Enter saves.
    const auto disbursements = [&] {
        forms::Form *w = window("FormSuplidos");
        if (!w)
            w = &openWindow([] { key("ctrl+s"); }, "FormSuplidos");
        line(*w, "txtDia")->setText(QStringLiteral("12"));
        line(*w, "txtMes")->setText(QStringLiteral("3"));
        line(*w, "txtClient")->setText(QStringLiteral("PEÑA HERMANOS"));
        line(*w, "txtdescripcio")->setText(QStringLiteral("S-1"));
        line(*w, "txtTotal")->setText(QStringLiteral("45,30"));
        focusOn(line(*w, "txtTotal"));
    };
    const auto disbursementsSaved = [&] { return rows("Supl.mdb", "Suplidos"); };
    const auto disbursementsNext
        = [](forms::Form &w) { EXPECT_EQ(child<forms::ComboBox>(&w, "ListEntitats")->currentIndex(), -1); };

    // A save by the toolbar tells the user Enter is quicker: the keyboard given back after it drops nothing either.
    const QStringList tip {strings::str(6641)};
    const std::vector<Row> table = {
        {"sales rate, the keypad's + in the list", "FormVendes", sales("txtTotal"), "CmbIva", "Down",
            Road::PlusInTheList, salesSaved, salesNext},
        {"sales rate, Enter then +", "FormVendes", sales("txtTotal"), "CmbIva", "Down", Road::ReturnThenPlus,
            salesSaved, salesNext},
        {"sales rate, Enter then the toolbar", "FormVendes", sales("txtTotal"), "CmbIva", "Down",
            Road::ReturnThenToolbar, salesSaved, salesNext, false, tip},
        {"sales rate, Enter to the end of the road", "FormVendes", sales("txtTotal"), "CmbIva", "Down",
            Road::EnterToTheEnd, salesSaved, salesNext},
        {"sales bank, the keypad's + in the list", "FormVendes", sales("txtRetencio"), "ListEntitats", "Down Down",
            Road::PlusInTheList, salesSaved, salesNext, true},
        {"purchases rate, the keypad's + in the list", "FormCompres", purchases("txtTotal"), "CmbIva", "Down",
            Road::PlusInTheList, purchasesSaved, purchasesNext},
        {"purchases rate, Enter then the toolbar", "FormCompres", purchases("txtTotal"), "CmbIva", "Down",
            Road::ReturnThenToolbar, purchasesSaved, purchasesNext, false, tip},
        {"purchases bank, the keypad's + in the list", "FormCompres", purchases("txtRetencio"), "ListEntitats",
            "Down Down", Road::PlusInTheList, purchasesSaved, purchasesNext, true},
        {"purchases bank, Enter to the end of the road", "FormCompres", purchases("txtRetencio"), "ListEntitats",
            "Down Down", Road::EnterToTheEnd, purchasesSaved, purchasesNext, true},
        {"disbursements bank, the keypad's + in the list", "FormSuplidos", disbursements, "ListEntitats", "Down Down",
            Road::PlusInTheList, disbursementsSaved, disbursementsNext, true},
        {"disbursements bank, Enter in it", "FormSuplidos", disbursements, "ListEntitats", "Down Down",
            Road::EnterToTheEnd, disbursementsSaved, disbursementsNext, true},
        {"disbursements bank, Escape, Down on the box and the toolbar", "FormSuplidos", disbursements, "ListEntitats",
            "", Road::EscapeDownToolbar, disbursementsSaved, disbursementsNext, true},
    };
    const auto runAll = [&](const std::vector<Row> &rows) {
        for (const Row &r : rows) {
            run(r);
            if (QApplication::activeModalWidget()) {
                ADD_FAILURE() << r.what << ": a box stays up, the rows after it not run";
                return;
            }
        }
    };
    runAll(table);

    // The billing module on: the issued-invoice window loaded again with its
    // billing panel, whose line's rate list drops as Enter reaches it.
    for (forms::Form *w : forms::loadedForms())
        if (w->objectName() == QLatin1String("FormVendes"))
            w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::app().company.FacturacioActiva = true;
    const auto billingLine = [&](bool oneAdded) {
        return [&, oneAdded] {
            forms::Form &w = openWindow(shell::Obre_Vendes, "FormVendes");
            fillEntry(w, QStringLiteral("100,00"));
            line(w, "txtdescripcio")->setText(QString::number(++invoices));
            testsupport::controls::tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
            for (bool adding : {oneAdded, false}) {
                line(w, "txtFacturacionCantidad")->setText(QStringLiteral("1"));
                line(w, "txtFacturacionPrecio")->setText(QStringLiteral("100"));
                if (adding)
                    child<QAbstractButton>(&w, "btnFacturacionAlta")->click();
            }
            focusOn(line(w, "txtFacturacionDto"));
        };
    };
    // No rate of the saved line carried to the next: none, or the "0" a
    // line's amount, computed as the keyboard leaves the quantity, takes for none.
    const auto billingNext
        = [](forms::Form &w) { EXPECT_LE(child<forms::ComboBox>(&w, "txtFacturacionIVA")->currentIndex(), 0); };
    runAll({
        {"billing line rate, Enter, the line added, +", "FormVendes", billingLine(false), "txtFacturacionIVA", "Down",
            Road::ReturnAddLineThenPlus, salesSaved, billingNext},
        {"billing line rate, the keypad's + in the list", "FormVendes", billingLine(true), "txtFacturacionIVA", "Down",
            Road::PlusInTheList, salesSaved, billingNext},
    });
}

} // namespace
