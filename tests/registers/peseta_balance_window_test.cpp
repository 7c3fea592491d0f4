// The opening balance of the four registers that keep one, in a year kept in
// pesetas: shown as "1.234", it is saved again as 1234; typed with a
// fraction, it is refused, never rounded.
#include "window_fixture.h"

#include "platform/strings/strings.h"
#include "shell/common/amounts.h"

#include "registers/frmProveidors.h"
#include "registers/frmTesoreria_cuentas.h"
#include "registers/frmTesoreria_otrascuentas.h"
#include "registers/frmclients.h"

#include <functional>

using forms::test::child;
using namespace registers;
using registerstest::WindowTest;

namespace {

class PesetaBalances : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The point key types the decimal comma, as the program ships.
        shell::app().ui.SeparadorDecimal = 44;
    }
    // A new client of the customers window with her opening typed key by
    // key, the keyboard left in the opening.
    QLineEdit *newClient(const char *currency, const QString &nom, const QString &keys)
    {
        openYear(true, false, QString::fromLatin1(currency));
        frmclients &w = open<frmclients>(true, false);
        w.button(QStringLiteral("Alta"))->trigger();
        child<QLineEdit>(&w, "txtnom")->setText(nom);
        QLineEdit *saldo = child<QLineEdit>(&w, "txtsaldo");
        saldo->setFocus();
        type(keys);
        return saldo;
    }
    QStringList storedOpenings() const
    {
        return rows(yearFile("gest.mdb"), QStringLiteral("SELECT nom, saldo FROM Clients ORDER BY client"));
    }
};

TEST_F(PesetaBalances, AShownBalanceIsSavedAgainAsTheSamePesetas)
{
    openYear(true, false, QStringLiteral("Ptes."));
    testsupport::Customer customer;
    customer.nom = QStringLiteral("Peña");
    customer.saldo = text::Currency::fromUnits(1234);
    testsupport::addCustomer(yearDir, customer);
    testsupport::Supplier supplier;
    supplier.nom = QStringLiteral("Peña");
    supplier.saldo = text::Currency::fromUnits(1234);
    testsupport::addSupplier(yearDir, supplier);
    exec(yearFile("tesorer.mdb"), QStringLiteral("INSERT INTO entidades (entidad, Saldo, Grup) VALUES (?, ?, 572)"),
        {QStringLiteral("Banco"), text::Currency::fromUnits(1234)});
    exec(yearFile("Comptes.mdb"),
        QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte, Saldo, Tipus) VALUES (171, 'Deudas', ?, ?, 'P')"),
        {QStringLiteral("Aval"), text::Currency::fromUnits(1234)});

    // A window's list, its balance box and the balance stored afterwards.
    struct Shown {
        RegisterWindow *window;
        forms::ListBox *list;
        QLineEdit *balance;
    };
    struct Case {
        const char *what;
        std::function<Shown()> open;
        const char *line;
        const char *file;
        const char *stored;
    };
    const Case cases[] = {
        {"customers",
            [&] {
                auto &w = open<frmclients>(true, false);
                return Shown {&w, child<forms::ListBox>(&w, "ListClients"), child<QLineEdit>(&w, "txtsaldo")};
            },
            "PEÑA", "gest.mdb", "SELECT saldo FROM Clients"},
        {"suppliers",
            [&] {
                auto &w = open<frmProveidors>(true, false);
                return Shown {&w, child<forms::ListBox>(&w, "ListProv"), child<QLineEdit>(&w, "txtsaldo")};
            },
            "PEÑA", "gest.mdb", "SELECT saldo FROM Proveidors"},
        {"cash and bank accounts",
            [&] {
                auto &w = open<frmTesoreria_cuentas>(true, false);
                return Shown {&w, child<forms::ListBox>(&w, "ListCuentas"), child<QLineEdit>(&w, "txtsaldo")};
            },
            "BANCO", "tesorer.mdb", "SELECT Saldo FROM entidades WHERE entidad = 'Banco'"},
        {"other accounts",
            [&] {
                auto &w = open<frmTesoreria_otrascuentas>(true, false);
                return Shown {&w, child<forms::ListBox>(&w, "ListCuentas"), child<QLineEdit>(&w, "txtsaldo")};
            },
            "AVAL", "Comptes.mdb", "SELECT Saldo FROM Otras WHERE NomCompte = 'Aval'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Shown s = c.open();
        const int row = static_cast<int>(lines(s.list).indexOf(QString::fromUtf8(c.line)));
        ASSERT_GE(row, 0);
        clickLine(s.list, row);
        EXPECT_EQ(s.balance->text(), QStringLiteral("1.234"));
        s.window->button(QStringLiteral("Modificar"))->trigger();
        s.window->button(QStringLiteral("Grabar"))->trigger();
        EXPECT_EQ(messages.texts().value(0), QStringLiteral("Registros guardados: 1"));
        EXPECT_EQ(rows(yearFile(c.file), QString::fromLatin1(c.stored)), QStringList {QStringLiteral("1234")});
    }
}

// Fault: in a year kept in pesetas the clerk typed an opening of
// "205.400", as she writes two hundred and five thousand four hundred; the
// decimal key made it "205,400" and the register kept 205,4 pesetas, shown
// as 205, nothing said. Refused at Enter and at the save, naming the
// currency and the amount as it would be read, the keys kept in the field
// and nothing saved; typed whole it is saved as the pesetas typed.
TEST_F(PesetaBalances, AnOpeningTypedWithAFractionIsRefusedNamingThePesetasItWouldBe)
{
    QLineEdit *saldo = newClient("Ptes.", QStringLiteral("Núria Peña"), QStringLiteral("205.400"));
    const QString refused
        = strings::str(shell::FractionInWholeUnits).arg(QStringLiteral("205,400"), QStringLiteral("205,4"));
    key(Qt::Key_Return);
    keypadPlus();
    EXPECT_EQ(messages.texts(), (QStringList {refused, refused}));
    EXPECT_EQ(saldo->text(), QStringLiteral("205,400"));
    EXPECT_EQ(QApplication::focusWidget(), saldo);
    EXPECT_EQ(storedOpenings(), QStringList {});

    messages.clear();
    saldo->clear();
    type(QStringLiteral("205400"));
    key(Qt::Key_Return);
    EXPECT_EQ(saldo->text(), QStringLiteral("205.400"));
    keypadPlus();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Registros guardados: 1")});
    EXPECT_EQ(storedOpenings(), QStringList {QStringLiteral("Núria Peña|205400")});
}

// In euros the decimal key types the cents, as before.
TEST_F(PesetaBalances, AnOpeningTypedWithCentsInAEuroYearIsSavedAsTyped)
{
    newClient("Euros", QStringLiteral("Núria Peña"), QStringLiteral("205.40"));
    keypadPlus();
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Registros guardados: 1")});
    EXPECT_EQ(storedOpenings(), QStringList {QStringLiteral("Núria Peña|205.4")});
}

} // namespace
