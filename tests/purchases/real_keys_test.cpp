// The received-invoice and disbursement windows typed with Enter alone, from
// the day to the save, the keys going where a keyboard sends them: into a
// dropped-down list while one is open, else to the field with the focus. No
// list is closed for the typist. In a euro year and a shop's, with the
// treasury on and off; the entry saved and found in the log. Then once on a
// real X display (a virtual one, under a window manager), the keys sent
// through the X server.
#include "window_fixture.h"

#include "platform/dao/recordset.h"
#include "platform/forms/flex_grid.h"
#include "purchases/FormSuplidos.h"
#include "purchases/purchases.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/menus.h"
#include "tests/support/real_display.h"

#include <QMdiArea>

#include <functional>

using purchases::FormCompres;
using purchases::FormSuplidos;

namespace purchasestest {
namespace {

using forms::test::child;
using text::Currency;

// Where the keys go: the keyboard's own road offscreen, or the X server's.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual void press(Qt::Key key) = 0;
    virtual void type(const QString &text) = 0;
};

// A key as the keyboard gives it: to the dropped-down list while one is
// open (it holds the keyboard), else to the focused field of the active window.
class QtKeyboard : public Keyboard {
public:
    void press(Qt::Key key) override { QTest::keyClick(target(), key); }
    void type(const QString &text) override
    {
        for (const QChar c : text)
            QTest::keyClicks(target(), QString(c));
    }

private:
    static QWidget *target()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : QApplication::activeWindow();
    }
};

// The keys sent through the X server (xdotool), as a typist's keyboard sends them.
class XKeyboard : public Keyboard {
public:
    void press(Qt::Key key) override
    {
        const char *name = key == Qt::Key_Return ? "Return"
            : key == Qt::Key_Down                ? "Down"
            : key == Qt::Key_F4                  ? "F4"
                                                 : nullptr;
        ASSERT_TRUE(name);
        testsupport::pressKey(QLatin1String(name));
    }
    void type(const QString &text) override { testsupport::typeKeys(text); }
};

// The main window the working windows open in, as children of its area.
class MainWindow : public forms::Form {
public:
    MainWindow()
        : area(new QMdiArea(this))
    {
        resize(1200, 800);
        area->setGeometry(rect());
    }
    QMdiArea *area;
};

struct Mode {
    const char *name;
    bool shop, treasury;
};
const Mode kModes[] = {{"euro year, treasury off", false, false}, {"euro year, treasury on", false, true},
    {"shop year, treasury off", true, false}, {"shop year, treasury on", true, true}};

class RealKeysTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        purchases::registerWindows();
    }
    void TearDown() override
    {
        forms::setMdiArea(nullptr);
        WindowTest::TearDown();
        shell::clearWindowRegistry();
        shell::clearRoutineRegistry();
    }

    void buildYear(const Mode &m)
    {
        testsupport::CompanyOptions o;
        o.treasury = m.treasury;
        o.newYear.shop = m.shop;
        build(o);
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Acme Peña")});
        testsupport::addSupplier(yearDir, {.nom = QStringLiteral("Gestoría Pla")});
        testsupport::addCustomer(yearDir, {.nom = QStringLiteral("Bodegas Roca")});
        exec(yearDir / "Comptes.mdb",
            QStringLiteral("INSERT INTO Compres (Grup, NomGrup, NomCompte) VALUES (60, 'Compras', 'Luz')"));
        if (m.treasury)
            addBank(QStringLiteral("Caja Rural"));
    }

    // The main window up, its area the one the working windows open in.
    static void showMainWindow()
    {
        MainWindow &main = forms::form<MainWindow>();
        main.showForm();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        forms::setMdiArea(main.area);
    }

    // The window as its opening routine shows it, in the main window; whatever
    // list it drops down stays down.
    template <class W> W &show()
    {
        shell::app().ui.PantallesMaximitzades = true;
        W &w = forms::form<W>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitFor([&w] { return forms::activeForm() == &w; }));
        QCoreApplication::processEvents();
        return w;
    }

    // The name of the control with the window's focus.
    static std::string focused(const forms::Form &w)
    {
        const QWidget *f = w.focusWidget();
        return f ? f->objectName().toStdString() : std::string("(none)");
    }

    qint64 count(const char *file, const char *table) const
    {
        dao::Database db = dao::Database::open(yearDir / file);
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLong();
    }
    static QStringList logTexts(forms::Form &w)
    {
        const auto *log = child<forms::FlexGrid>(&w, "ListRegistres");
        QStringList out;
        for (int r = 0; r < log->rowCount(); ++r)
            out << log->textMatrix(r, 0) + QLatin1Char('|') + log->textMatrix(r, 1);
        return out;
    }
    // Enter pressed until saved holds, a few times at most (one Enter a shown VAT slot).
    static void enterUntil(Keyboard &keys, const std::function<bool()> &saved, int most)
    {
        for (int i = 0; i < most && !saved(); ++i)
            keys.press(Qt::Key_Return);
    }

    // A received invoice from the group to the save: 121,72 at 21 % in a euro year.
    void typeInvoice(Keyboard &keys, const Mode &m)
    {
        shell::app().ui.PantallesMaximitzades = true;
        shell::Obre_Compres();
        FormCompres &w = forms::form<FormCompres>();
        ASSERT_TRUE(QTest::qWaitFor([&w] { return forms::activeForm() == &w; }));
        QCoreApplication::processEvents();
        keys.press(Qt::Key_Return); // the group the menu chose, "COMPRAS"
        ASSERT_EQ(focused(w), "txtDia");
        for (const char *text : {"15", "3", "ac", "lu"}) {
            keys.type(QLatin1String(text));
            keys.press(Qt::Key_Return);
        }
        ASSERT_EQ(focused(w), "txtdescripcio");
        keys.press(Qt::Key_Return); // the number given by the save
        ASSERT_EQ(focused(w), "txtTotal");
        keys.type(QStringLiteral("121,72"));
        keys.press(Qt::Key_Return);
        if (!m.shop) {
            ASSERT_EQ(focused(w), "CmbIva");
            keys.press(Qt::Key_Down); // 21 %, after "0"
            keys.press(Qt::Key_Return);
        }
        ASSERT_EQ(focused(w), "txtBaseIRPF");
        keys.press(Qt::Key_Return);
        keys.press(Qt::Key_Return); // the withholding rate
        ASSERT_EQ(focused(w), "txtRetencio");
        keys.press(Qt::Key_Return);
        const auto saved = [this] { return count("FrasIN.mdb", "FrasIN") > 0; };
        if (m.treasury) {
            ASSERT_EQ(focused(w), "ListEntitats");
            // Its list dropped down as it got the focus; closed (F4), the
            // bank is chosen on the combo itself: the change of choice drops
            // no list the typist did not open, so Enter goes on.
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            keys.press(Qt::Key_F4);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            const forms::ComboBox *bank = child<forms::ComboBox>(&w, "ListEntitats");
            for (const int line : {0, 1}) { // paid from the first bank, after the blank line
                keys.press(Qt::Key_Down);
                ASSERT_EQ(bank->listIndex(), line);
                ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            }
            keys.press(Qt::Key_Return);
            if (!m.shop) {
                ASSERT_EQ(focused(w), "txtBase1");
            }
        }
        // Through the shown slots; Enter in the last saves.
        enterUntil(keys, saved, 4);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(count("FrasIN.mdb", "FrasIN"), 1);
        // No list left dropped down that the typist did not open.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        dao::Recordset r = db.openRecordset(
            QStringLiteral("SELECT NomProveidor, NomCompte, Base1, Iva1, TOTAL, descripcio, data FROM FrasIN"));
        EXPECT_EQ(r.field(0).toString(), QStringLiteral("ACME PEÑA"));
        EXPECT_EQ(r.field(1).toString(), QStringLiteral("Luz")); // as the register keeps it
        EXPECT_EQ(r.field(2).toCurrency(), m.shop ? Currency() : Currency::parse(QStringLiteral("100,60")));
        EXPECT_EQ(r.field(3).toCurrency(), m.shop ? Currency() : Currency::parse(QStringLiteral("21,12")));
        EXPECT_EQ(r.field(4).toCurrency(), Currency::parse(QStringLiteral("121,72")));
        EXPECT_EQ(r.field(5).toString(), QStringLiteral("1"));
        EXPECT_EQ(r.field(6).toDate(), text::Date(2008, 3, 15));
        const QStringList log = logTexts(w);
        EXPECT_TRUE(log.contains(QStringLiteral("ACME PEÑA|"))) << log.join(QLatin1Char(';')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Descrip.: 1|"))) << log.join(QLatin1Char(';')).toStdString();
        // Ready for the next invoice.
        EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    }

    // A disbursement paid to Gestoría Pla, from the day to the save.
    void typeDisbursement(Keyboard &keys, const Mode &m)
    {
        const qint64 movements = m.treasury ? count("tesorer.mdb", "movimientos") : 0;
        FormSuplidos &w = show<FormSuplidos>();
        ASSERT_EQ(focused(w), "txtDia");
        for (const char *text : {"12", "3", "gest", "", "45,30"}) {
            keys.type(QLatin1String(text));
            keys.press(Qt::Key_Return);
        }
        if (m.treasury) {
            ASSERT_EQ(focused(w), "ListEntitats");
            keys.press(Qt::Key_Down); // the bank after the blank line
            keys.press(Qt::Key_Return);
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(count("Supl.mdb", "Suplidos"), 1);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        dao::Database db = dao::Database::open(yearDir / "Supl.mdb");
        dao::Recordset r = db.openRecordset(QStringLiteral("SELECT NomProveidor, TOTAL, descripcio FROM Suplidos"));
        EXPECT_EQ(r.field(0).toString(), QStringLiteral("GESTORÍA PLA"));
        EXPECT_EQ(r.field(1).toCurrency(), Currency::parse(QStringLiteral("45,30")));
        EXPECT_EQ(r.field(2).toString(), QStringLiteral("1"));
        if (m.treasury) {
            EXPECT_EQ(count("tesorer.mdb", "movimientos"), movements + 1);
        }
        const QStringList log = logTexts(w);
        EXPECT_TRUE(log.contains(QStringLiteral("GESTORÍA PLA|"))) << log.join(QLatin1Char(';')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Descrip.: 1|"))) << log.join(QLatin1Char(';')).toStdString();
        EXPECT_TRUE(child<QLineEdit>(&w, "txtDia")->text().isEmpty());
    }
};

TEST_F(RealKeysTest, AReceivedInvoiceTypedWithEnterAloneIsSavedAndLogged)
{
    for (const Mode &m : kModes) {
        SCOPED_TRACE(m.name);
        buildYear(m);
        showMainWindow();
        QtKeyboard keys;
        typeInvoice(keys, m);
        TearDown();
        SetUp();
    }
}

TEST_F(RealKeysTest, ADisbursementTypedWithEnterAloneIsSavedAndLogged)
{
    for (const Mode &m : kModes) {
        SCOPED_TRACE(m.name);
        buildYear(m);
        showMainWindow();
        QtKeyboard keys;
        typeDisbursement(keys, m);
        TearDown();
        SetUp();
    }
}

// On a real X display the list's popup takes the keyboard as the window
// system gives it: only there did a list dropped down again by a change of
// its choice meet the next Enter.
TEST_F(RealKeysTest, OnAnXDisplayTheKeysThroughTheServerSaveBoth)
{
    VELMORA_ON_REAL_DISPLAY();
    const Mode m {"euro year, treasury on", false, true};
    buildYear(m);
    showMainWindow();
    XKeyboard keys;
    typeInvoice(keys, m);
    if (HasFatalFailure())
        return;
    messages.clear();
    typeDisbursement(keys, m);
}

} // namespace
} // namespace purchasestest
