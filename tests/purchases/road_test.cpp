// The typing road of the received-invoice window: an invoice typed from the
// day to the save with Enter alone, the look-back to the first empty field,
// the filters while typing, the default month and the month lock.
#include "window_fixture.h"

#include "platform/dao/recordset.h"
#include "platform/forms/flex_grid.h"
#include "platform/strings/strings.h"
#include "purchases/purchases.h"
#include "shell/blockmes.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QLabel>

namespace purchasestest {
namespace {

using strings::str;

class RoadTest : public WindowTest {
protected:
    void buildYear(bool treasury)
    {
        testsupport::CompanyOptions o;
        o.treasury = treasury;
        build(o);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Acme");
        testsupport::addSupplier(yearDir, s);
        addAccount("Serveis", QStringLiteral("Luz"));
    }
    FormCompres &started()
    {
        FormCompres &w = open();
        w.ComboOP->setListIndex(1);
        startEntry(w);
        return w;
    }
    void lockAllBut(std::optional<int> open)
    {
        shell::blockmes &locks = forms::form<shell::blockmes>();
        for (int m = 1; m <= 12; ++m)
            locks.chkmesos[static_cast<std::size_t>(m)]->setChecked(!open || m != *open);
    }
    void enter(FormCompres &w, const QString &text = {})
    {
        if (!text.isEmpty())
            type(w, text);
        key(w, Qt::Key_Return);
    }
    qint64 invoices()
    {
        dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
        return db.scalar(QStringLiteral("SELECT count(*) FROM FrasIN")).toLong();
    }
};

TEST_F(RoadTest, AnInvoiceTypedWithEnterAloneIsStored)
{
    struct Mode {
        const char *name;
        bool treasury;
    };
    for (const Mode &mode : {Mode {"treasury off", false}, Mode {"treasury on", true}}) {
        SCOPED_TRACE(mode.name);
        buildYear(mode.treasury);
        FormCompres &w = started();
        ASSERT_EQ(w.focusWidget(), w.txtDia);
        enter(w, QStringLiteral("15"));
        EXPECT_EQ(w.focusWidget(), w.txtMes);
        enter(w, QStringLiteral("3"));
        EXPECT_EQ(w.focusWidget(), w.txtProveidor);
        enter(w, QStringLiteral("ac"));
        EXPECT_EQ(w.txtProveidor->text(), QStringLiteral("ACME"));
        EXPECT_EQ(w.focusWidget(), w.txtDespesa);
        enter(w, QStringLiteral("lu"));
        EXPECT_EQ(w.focusWidget(), w.txtdescripcio);
        enter(w);
        EXPECT_EQ(w.txtdescripcio->text(), QStringLiteral("-"));
        EXPECT_EQ(w.focusWidget(), w.txtTotal);
        w.txtTotal->clear();
        enter(w, QStringLiteral("121,72"));
        EXPECT_EQ(w.focusWidget(), w.CmbIva);
        key(w, Qt::Key_Down); // 21 %, after "0"
        EXPECT_EQ(w.CmbIva->currentText(), QStringLiteral("21"));
        enter(w);
        EXPECT_EQ(w.focusWidget(), w.txtBaseIRPF);
        // Broken down into parts that add up to the total as shown.
        EXPECT_EQ(w.txtBase[0]->text(), QStringLiteral("100,60"));
        EXPECT_EQ(w.txtIVA[0]->text(), QStringLiteral("21,12"));
        enter(w);
        EXPECT_EQ(w.focusWidget(), w.txtTipus);
        enter(w);
        EXPECT_EQ(w.focusWidget(), w.txtRetencio);
        enter(w);
        if (mode.treasury) {
            EXPECT_EQ(w.focusWidget(), w.ListEntitats);
            enter(w);
        }
        // Through the shown bases; Enter in the last saves.
        for (int guard = 0; guard < 4 && invoices() == 0; ++guard) {
            ASSERT_TRUE(qobject_cast<QLineEdit *>(w.focusWidget())) << guard;
            enter(w);
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(invoices(), 1);
        {
            dao::Database db = dao::Database::open(yearDir / "FrasIN.mdb");
            dao::Recordset r = db.openRecordset(QStringLiteral("SELECT Base1, Iva1, Exempta, TOTAL, descripcio FROM FrasIN"));
            EXPECT_EQ(r.field(0).toCurrency(), text::Currency::parse(QStringLiteral("100,60")));
            EXPECT_EQ(r.field(1).toCurrency(), text::Currency::parse(QStringLiteral("21,12")));
            EXPECT_EQ(r.field(2).toCurrency(), text::Currency());
            EXPECT_EQ(r.field(3).toCurrency(), text::Currency::parse(QStringLiteral("121,72")));
            EXPECT_EQ(r.field(4).toString(), QStringLiteral("1"));
        }
        EXPECT_TRUE(w.txtDia->text().isEmpty());
        // The log tells the number the save gave, not the "-" typed.
        QStringList logged;
        for (int row = 0; row < w.ListRegistres->rowCount(); ++row)
            logged << w.ListRegistres->textMatrix(row, 0);
        EXPECT_TRUE(logged.contains(QStringLiteral("Descrip.: 1"))) << logged.join(QLatin1Char('|')).toStdString();
        TearDown();
        SetUp();
    }
}

TEST_F(RoadTest, AReopenedInvoicePassesOverTheRateCombo)
{
    buildYear(false);
    testsupport::ReceivedInvoice inv;
    inv.Ordre = 3;
    inv.data = text::Date(2008, 3, 15);
    inv.NomProveidor = QStringLiteral("ACME");
    inv.rates[1] = {text::Currency::fromUnits(100), text::Currency::fromUnits(21), text::Currency::fromUnits(21)};
    inv.descripcio = QStringLiteral("F7");
    inv.Grup = 62;
    inv.NomCompte = QStringLiteral("LUZ");
    testsupport::addReceivedInvoice(yearDir, inv);
    FormCompres &w = open();
    purchases::Modifica_FraIN(QStringLiteral("3"));
    ASSERT_EQ(w.lblOrdre->caption(), QStringLiteral("3"));
    focus(w.txtTotal);
    enter(w);
    EXPECT_EQ(w.focusWidget(), w.txtBaseIRPF);
    enter(w);
    enter(w);
    enter(w);
    for (int guard = 0; guard < 4 && w.lblOrdre->caption() == QLatin1String("3"); ++guard)
        enter(w);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(invoices(), 1);
    EXPECT_TRUE(w.lblOrdre->caption().isEmpty());
}

TEST_F(RoadTest, EnteringAFieldLooksBackToTheFirstEmptyOne)
{
    buildYear(false);
    FormCompres &w = started();
    w.txtDia->setText(QStringLiteral("15"));
    w.txtMes->setText(QStringLiteral("3"));
    focus(w.txtTotal);
    EXPECT_EQ(w.focusWidget(), w.txtProveidor);
    w.txtDia->clear();
    w.txtMes->clear();
    const int before = beeps.count();
    focus(w.txtMes);
    EXPECT_EQ(w.focusWidget(), w.txtDia);
    EXPECT_EQ(beeps.count(), before + 1);
}

TEST_F(RoadTest, TypingFiltersAndEmptyFields)
{
    buildYear(false);
    FormCompres &w = started();
    type(w, QStringLiteral("123"));
    EXPECT_TRUE(w.txtDia->text().isEmpty());
    EXPECT_GE(beeps.count(), 1);
    typeHeader(w);
    w.Mostra_PanelIVA();
    focus(w.txtTipus);
    w.txtTipus->setText(QStringLiteral("15"));
    w.txtTipus->end(false);
    type(w, QStringLiteral("-"));
    EXPECT_EQ(w.txtTipus->text(), QStringLiteral("15"));
    QLineEdit *base = w.txtBase[1];
    focus(base);
    base->setText(QStringLiteral("10"));
    base->end(false);
    type(w, QStringLiteral("+"));
    EXPECT_EQ(base->text(), QStringLiteral("10"));
    focus(w.txtTotal);
    w.txtTotal->clear();
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtTotal);
    w.txtTotal->setText(QStringLiteral("121"));
    focus(w.txtBaseIRPF);
    w.txtBaseIRPF->clear();
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.txtBaseIRPF->text(), QStringLiteral("0"));
    EXPECT_EQ(w.focusWidget(), w.txtBaseIRPF);
}

TEST_F(RoadTest, TheOnlyOpenMonthIsFilledAndALockedMonthIsRefused)
{
    buildYear(false);
    lockAllBut(5);
    FormCompres &w = started();
    w.txtDia->setText(QStringLiteral("15"));
    w.txtMes->setText(QStringLiteral("3"));
    focus(w.txtMes);
    EXPECT_EQ(w.txtMes->text(), QStringLiteral("5"));
    lockAllBut(std::nullopt);
    w.txtMes->clear();
    focus(w.txtDia);
    w.txtDia->setText(QStringLiteral("15"));
    w.txtMes->setText(QStringLiteral("3"));
    focus(w.txtMes);
    key(w, Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList {str(622)});
    EXPECT_TRUE(w.txtDia->text().isEmpty());
    EXPECT_TRUE(w.txtMes->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), w.txtDia);
}

TEST_F(RoadTest, TheLastShownBaseSavesUnlessTheFourthHoldsAMinus)
{
    buildYear(false);
    FormCompres &w = started();
    typeHeader(w);
    w.txtTotal->setText(QStringLiteral("121"));
    w.Mostra_PanelIVA();
    w.txtBase[3]->show();
    w.txtBase[3]->setText(QStringLiteral("5"));
    w.txtBase[2]->hide(); // a slot whose rate is 0
    focus(w.txtBase[3]);
    key(w, Qt::Key_Up);
    EXPECT_EQ(w.focusWidget(), w.txtBase[1]);
    focus(w.txtIVA[1]);
    w.txtIVA[1]->setText(QStringLiteral("21"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtBase[3]);
    w.txtBase[3]->setText(QStringLiteral("-"));
    key(w, Qt::Key_Return);
    EXPECT_EQ(invoices(), 0);
}

} // namespace
} // namespace purchasestest
