// An entry saved, reopened and saved again in the received-invoice and the
// disbursement window changes nothing the user did not change: accented
// names, a year kept in pesetas, two parties of one name, and numbers and
// rates longer than their boxes take when typed.
#include "window_fixture.h"

#include "platform/dao/recordset.h"
#include "purchases/FormSuplidos.h"
#include "purchases/purchases.h"
#include "shell/common/amounts.h"
#include "shell/common/list_fill.h"
#include "shell/common/lookups.h"
#include "shell/common/routine_registry.h"
#include "shell/common/window_registry.h"

#include <QRadioButton>

using purchases::FormCompres;
using purchases::FormSuplidos;

namespace purchasestest {
namespace {

using forms::test::child;

using text::Currency;

enum class Window { Invoice, Disbursement, Provision };

struct RoundTripCase {
    const char *name;
    Window window;
    bool pesetas;
    const char *party; // as the register keeps it
    bool namesake; // another party of the same name comes first in the list
    const char *account; // the invoice's expense account
    const char *number; // the invoice number, or the disbursement's description
    const char *tipus; // the invoice's withholding rate
    bool stored; // written before, longer than its box lets anyone type
    const char *total; // as typed (or stored)
    const char *shown; // the total as the reopened window shows it
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class RoundTrip : public WindowTest, public testing::WithParamInterface<RoundTripCase> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        purchases::registerWindows();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        shell::clearWindowRegistry();
        shell::clearRoutineRegistry();
    }

    const RoundTripCase &c() const { return GetParam(); }
    bool invoice() const { return c().window == Window::Invoice; }
    QString upperParty() const { return QString::fromUtf8(c().party).toUpper(); }

    // The company, the party (after its namesake) and the account.
    void buildYear()
    {
        testsupport::CompanyOptions o;
        if (c().pesetas)
            o.newYear.currency = QStringLiteral("Ptes.");
        build(o);
        const QString name = QString::fromUtf8(c().party);
        const auto add = [&](const char *nif) {
            if (c().window == Window::Provision)
                return testsupport::addCustomer(yearDir, {.nom = name, .NIF = QLatin1String(nif)});
            return testsupport::addSupplier(yearDir, {.nom = name, .nif = QLatin1String(nif)});
        };
        if (c().namesake)
            add("11111111H");
        partyKey = add("22222222J");
        if (invoice())
            addAccount("Serveis", QString::fromUtf8(c().account));
    }

    // Written by another road: what no box lets the user type.
    void storeEntry()
    {
        const Currency total = Currency::parse(QLatin1String(c().total));
        if (invoice()) {
            testsupport::ReceivedInvoice inv;
            inv.Ordre = 1;
            inv.data = text::Date(2008, 3, 15);
            inv.Proveidor = partyKey;
            inv.NomProveidor = upperParty();
            inv.descripcio = QString::fromUtf8(c().number);
            inv.TOTAL = total;
            inv.BaseIRPF = Currency::fromUnits(100);
            inv.TipusIRPF = Currency::parse(QLatin1String(c().tipus));
            inv.Retencio = inv.TipusIRPF;
            inv.Grup = 62;
            inv.NomGrup = QStringLiteral("Servicios");
            inv.NomCompte = QString::fromUtf8(c().account);
            testsupport::addReceivedInvoice(yearDir, inv);
        } else {
            testsupport::Disbursement d;
            d.Ordre = 1;
            d.data = text::Date(2008, 3, 12);
            d.Proveidor = partyKey;
            d.NomProveidor = upperParty();
            d.TOTAL = total;
            d.descripcio = QString::fromUtf8(c().number);
            d.Tipus = c().window == Window::Provision ? QStringLiteral("P") : QStringLiteral("S");
            testsupport::addDisbursement(yearDir, d);
        }
    }

    // Another window used meanwhile, then this one again: its lists are read again.
    static void activateAgain(forms::Form &w)
    {
        closePopups();
        OtherWindow &other = forms::form<OtherWindow>();
        other.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hideForm();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        closePopups();
    }
    static void press(QWidget &w, Qt::Key k)
    {
        closePopups();
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, k);
    }
    // Text typed key by key; a letter outside ASCII as the keyboard sends it, by its text.
    static void typeText(QWidget &w, const QString &text)
    {
        closePopups();
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(w.focusWidget(), static_cast<char>(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, w.focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void enter(QWidget &w, const QString &text = {})
    {
        typeText(w, text);
        press(w, Qt::Key_Return);
    }
    // The party's name typed; of two of one name the second line is taken.
    void chooseParty(QWidget &w)
    {
        typeText(w, QString::fromUtf8(c().party).toLower());
        if (c().namesake)
            press(w, Qt::Key_Down);
        press(w, Qt::Key_Return);
    }

    // The invoice typed with Enter from the day to the save.
    void typeInvoice(FormCompres &w)
    {
        child<forms::ComboBox>(&w, "ComboOP")->setListIndex(1);
        startEntry(w);
        enter(w, QStringLiteral("15"));
        enter(w, QStringLiteral("3"));
        chooseParty(w);
        enter(w, QString::fromUtf8(c().account).toLower());
        enter(w, QString::fromUtf8(c().number));
        enter(w, QLatin1String(c().total));
        for (int field = 0; field < 4; ++field) // the rate, the withholding's three fields
            enter(w);
        for (int guard = 0; guard < 4 && rows() == 0; ++guard)
            enter(w); // through the shown bases: the last saves
    }
    void typeDisbursement(FormSuplidos &w)
    {
        if (c().window == Window::Provision)
            child<QRadioButton>(&w, "OpProvision")->setChecked(true);
        focus(child<QLineEdit>(&w, "txtDia"));
        enter(w, QStringLiteral("12"));
        enter(w, QStringLiteral("3"));
        chooseParty(w);
        enter(w, QString::fromUtf8(c().number));
        enter(w, QLatin1String(c().total)); // saves: the treasury is off
    }

    QString table() const { return invoice() ? QStringLiteral("FrasIN") : QStringLiteral("Suplidos"); }
    std::filesystem::path file() const { return yearDir / (invoice() ? "FrasIN.mdb" : "Supl.mdb"); }
    qint64 rows() const
    {
        dao::Database db = dao::Database::open(file());
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table())).toLong();
    }
    // The stored entry is the one typed: its total, number, party and (for an
    // invoice) account and withholding rate.
    void expectStored(const char *when) const
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(rows(), 1);
        dao::Database db = dao::Database::open(file());
        dao::Recordset r = db.openRecordset(QStringLiteral("SELECT * FROM %1").arg(table()));
        EXPECT_EQ(r.field(QStringLiteral("TOTAL")).toCurrency(), Currency::parse(QLatin1String(c().total)));
        EXPECT_EQ(r.field(QStringLiteral("descripcio")).toString(), QString::fromUtf8(c().number));
        const qint32 party = static_cast<qint32>(r.field(QStringLiteral("Proveidor")).toLong());
        EXPECT_EQ(party, partyKey);
        EXPECT_EQ(r.field(QStringLiteral("NomProveidor")).toString(), upperParty());
        const QString nif = c().window == Window::Provision ? shell::NIF_Client(party, yearDir)
                                                            : shell::NIF_Proveidor(party, yearDir);
        EXPECT_EQ(nif, QStringLiteral("22222222J"));
        if (invoice()) {
            EXPECT_EQ(r.field(QStringLiteral("NomCompte")).toString(), QString::fromUtf8(c().account));
            EXPECT_EQ(r.field(QStringLiteral("TipusIRPF")).toCurrency(), Currency::parse(QLatin1String(c().tipus)));
        }
    }

    qint32 partyKey = 0;
};

TEST_P(RoundTrip, ReopenedAndSavedAgainItKeepsWhatItWas)
{
    buildYear();
    if (c().stored)
        storeEntry();
    if (invoice()) {
        FormCompres &w = open();
        if (!c().stored) {
            typeInvoice(w);
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
            expectStored("typed");
        }
        purchases::Modifica_FraIN(QStringLiteral("1"));
        activateAgain(w);
        EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QLatin1String(c().shown));
        EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QString::fromUtf8(c().number));
        EXPECT_EQ(
            shell::amountOrZero(child<QLineEdit>(&w, "txtTipus")->text()), Currency::parse(QLatin1String(c().tipus)));
        EXPECT_EQ(shell::chosenKey(child<forms::ListBox>(&w, "ListProv")), partyKey);
        showVatPanel(w);
        save(w);
        EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    } else {
        shell::app().ui.PantallesMaximitzades = true;
        FormSuplidos &w = forms::form<FormSuplidos>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        if (!c().stored) {
            typeDisbursement(w);
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
            expectStored("typed");
        }
        ASSERT_TRUE(purchases::Modifica_Suplit(QStringLiteral("1")));
        activateAgain(w);
        EXPECT_EQ(child<QLineEdit>(&w, "txtTotal")->text(), QLatin1String(c().shown));
        EXPECT_EQ(child<QLineEdit>(&w, "txtdescripcio")->text(), QString::fromUtf8(c().number));
        EXPECT_EQ(shell::chosenKey(child<forms::ListBox>(&w, "ListClients")), partyKey);
        save(w);
        EXPECT_TRUE(child<forms::Label>(&w, "lblOrdre")->caption().isEmpty());
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    expectStored("saved again");
}

INSTANTIATE_TEST_SUITE_P(Purchases, RoundTrip,
    testing::Values(RoundTripCase {"AccentedSupplierAndAccount", Window::Invoice, false, "Peña Hermanos", false,
                        "Energía eléctrica", "F-1", "0", false, "121,5", "121,50"},
        RoundTripCase {"AccentedClient", Window::Provision, false, "Construcciones García SL", false, nullptr, "R-1",
            nullptr, false, "75", "75,00"},
        RoundTripCase {
            "InvoiceInPesetas", Window::Invoice, true, "Acme", false, "Luz", "F-2", "0", false, "1234", "1.234"},
        RoundTripCase {"DisbursementInPesetas", Window::Disbursement, true, "Almacenes Sur", false, nullptr, "S-1",
            nullptr, false, "1234", "1.234"},
        RoundTripCase {
            "TwoSuppliersOfOneName", Window::Invoice, false, "Acme", true, "Luz", "F-3", "0", false, "50", "50,00"},
        RoundTripCase {"TwoClientsOfOneName", Window::Provision, false, "Bodegas Roca", true, nullptr, "P-1", nullptr,
            false, "30", "30,00"},
        // The number fills the whole column; the rate shows as 12,75 in a box typed to four characters.
        RoundTripCase {"NumberAndRateKeptWhole", Window::Invoice, false, "Acme", false, "Luz",
            "FRA-2024-0000015/RECT-A01", "12,75", true, "87,25", "87,25"},
        // A rate is no amount: a peseta year keeps its decimals.
        RoundTripCase {
            "RateKeptInPesetas", Window::Invoice, true, "Acme", false, "Luz", "F-4", "12,75", true, "1234", "1.234"},
        RoundTripCase {"DescriptionKeptWhole", Window::Disbursement, false, "Almacenes Sur", false, nullptr,
            "Factura 2024-0015/Abono", nullptr, true, "10", "10,00"}),
    [](const testing::TestParamInfo<RoundTripCase> &p) { return std::string(p.param.name); });

} // namespace
} // namespace purchasestest
