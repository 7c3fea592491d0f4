// The received-invoice window typed into: what its load shows for the year's
// rates, document mode and modules, Esc and the close button in each state,
// the group chooser, the lists as the registers change, the amounts as the
// fields are left.
#include "window_fixture.h"

#include "platform/forms/colours.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "platform/strings/strings.h"
#include "purchases/purchase_lists.h"
#include "shell/FormMDI.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using forms::vbNo;
using forms::vbYes;
using purchasestest::WindowTest;
namespace fs = std::filesystem;
using strings::str;

namespace {

// ---- Load ----

struct LoadCase {
    const char *name;
    bool secondRateZero = false, tickets = false, treasury = false, intra = false, catalan = false;
    // What shows.
    bool slot2 = true, rateCombo = true, bank = false, classification = false;
    QStringList rateItems;
};

class Load : public WindowTest, public testing::WithParamInterface<LoadCase> { };

TEST_P(Load, ShowsWhatTheYearAndModulesAsk)
{
    const LoadCase &c = GetParam();
    testsupport::CompanyOptions o;
    o.treasury = c.treasury;
    o.intraCommunity = c.intra;
    o.newYear.shop = c.tickets;
    o.language = c.catalan ? QStringLiteral("cat") : QStringLiteral("esp");
    build(o);
    if (c.secondRateZero)
        shell::app().year.IVACompres[1] = {};
    // Without the treasury its file is never opened: a missing one is no failure.
    if (!c.treasury)
        fs::remove(yearDir / "tesorer.mdb");
    FormCompres &w = open();

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(w.txtBase[1]->isHidden(), !c.slot2);
    EXPECT_EQ(w.txtIVA[1]->isHidden(), !c.slot2);
    EXPECT_EQ(w.lblbase[1]->isHidden(), !c.slot2);
    EXPECT_EQ(w.lbliva[1]->isHidden(), !c.slot2);
    EXPECT_FALSE(w.txtBase[0]->isHidden());
    EXPECT_EQ(w.CmbIva->isHidden(), !c.rateCombo);
    EXPECT_EQ(w.lblcmbIVA->isHidden(), !c.rateCombo);
    EXPECT_EQ(lines(w.CmbIva), c.rateItems);
    EXPECT_EQ(w.CmbIva->listIndex(), -1);
    EXPECT_EQ(w.FrameTesoreria->isHidden(), !c.bank);
    EXPECT_EQ(w.FrmVencimiento->isHidden(), !c.bank);
    EXPECT_EQ(w.CmbClasificacion->isHidden(), !c.classification);
    EXPECT_EQ(w.lblClasificacion->isHidden(), !c.classification);
    EXPECT_EQ(w.LineClasificacion->isHidden(), !c.classification);
    EXPECT_EQ(lines(w.CmbClasificacion),
        (c.classification ? QStringList {str(6854), str(6855), str(6856)} : QStringList {}));

    // Captions from the string table in the interface language; some are fixed.
    EXPECT_EQ(w.windowTitle(), str(700));
    EXPECT_EQ(w.lblProveidor->text(), str(701));
    EXPECT_EQ(w.Label4->text(), str(708));
    EXPECT_EQ(w.FrameTesoreria->title(), str(6675));
    EXPECT_EQ(w.lblMes->text(), QStringLiteral("Mes"));
    EXPECT_EQ(w.lblbase[3]->text(), QStringLiteral("Base (D)"));
    EXPECT_EQ(lines(w.ComboOP),
        (QStringList {str(6623), str(6624), str(6625), str(6626), str(6627), str(6628)}));
    EXPECT_EQ(w.button(QStringLiteral("Cancelar"))->text(), str(308));

    // Choosing a group, the log in front with its title row.
    EXPECT_TRUE(w.PanelDades->isHidden());
    EXPECT_EQ(w.frontPanel(), w.FrameList);
    EXPECT_EQ(w.lblListRegistres->text(), str(614));
    EXPECT_EQ(w.ListRegistres->rowCount(), 1);
    EXPECT_TRUE(w.ListRegistres->textMatrix(0, 0).startsWith(str(621)));
    EXPECT_EQ(w.ListRegistres->textMatrix(0, 1), str(652));
    EXPECT_TRUE(w.ListRegistres->cell(0, 1).bold());
    EXPECT_EQ(w.ListRegistres->colWidth(1), 1350);
    EXPECT_EQ(w.lblFecha->text(), text::Date::today().toDisplay());
    EXPECT_EQ(w.DtVencimiento->value(), text::Date::today());
    EXPECT_EQ(w.OrigenApunt, QString());

    // The VAT panel asked for: the log stays in front in "TICKETS".
    w.Mostra_PanelIVA();
    EXPECT_EQ(w.frontPanel(), c.tickets ? static_cast<QWidget *>(w.FrameList) : w.PanelIVA);
}

const QStringList allRates {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"),
    QStringLiteral("4,5"), QStringLiteral("Otros")};

INSTANTIATE_TEST_SUITE_P(Years, Load,
    testing::Values(LoadCase {.name = "Plain", .rateItems = allRates},
        // The slot of a rate of 0 is never seen; the combo still offers "0" for it.
        LoadCase {.name = "SecondRateZero",
            .secondRateZero = true,
            .slot2 = false,
            .rateItems = {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("4"),
                QStringLiteral("4,5"), QStringLiteral("Otros")}},
        LoadCase {.name = "Tickets", .tickets = true, .rateCombo = false, .rateItems = {QStringLiteral("0")}},
        LoadCase {.name = "Treasury", .treasury = true, .bank = true, .rateItems = allRates},
        LoadCase {.name = "Classification", .intra = true, .classification = true, .rateItems = allRates},
        LoadCase {.name = "Catalan",
            .treasury = true,
            .intra = true,
            .catalan = true,
            .bank = true,
            .classification = true,
            .rateItems = {QStringLiteral("0"), QStringLiteral("21"), QStringLiteral("10"), QStringLiteral("4"),
                QStringLiteral("4,5"), QStringLiteral("Altres")}}),
    [](const testing::TestParamInfo<LoadCase> &p) { return std::string(p.param.name); });

TEST_F(WindowTest, TheCatalanCaptionsAreCatalan)
{
    testsupport::CompanyOptions o;
    o.language = QStringLiteral("cat");
    build(o);
    FormCompres &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("REGISTRE DE FACTURES REBUDES "));
    EXPECT_EQ(w.lblProveidor->text(), QStringLiteral("Proveïdor"));
    EXPECT_EQ(w.ComboOP->itemText(1), QStringLiteral("SERVEIS EXTERIORS"));
    EXPECT_EQ(w.lblDescripcio->text(), QStringLiteral("Nº Fra."));
}

TEST_F(WindowTest, InsideTheMainWindowTheClassicModeKeepsTheDesignSize)
{
    build();
    const fs::path program = testCompany.root() / "program-main-window";
    fs::create_directories(program);
    shell::app().folders = {program, program};
    shell::FormMDI &mdi = forms::form<shell::FormMDI>();
    mdi.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
    FormCompres &w = open();
    EXPECT_EQ(forms::twipsWidth(w.frameWidget()), 11460);
    EXPECT_EQ(forms::twipsHeight(w.frameWidget()), 7425);
    // A maximised window goes back to its size.
    w.frameWidget()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.frameWidget()->isMaximized());
    EXPECT_EQ(forms::twipsWidth(w.frameWidget()), 11460);
}

// ---- Esc and the close button ----

enum class State { ChoosingGroup, DayTyped, DayEmpty, FromLog, FromElsewhere };

struct CancelCase {
    const char *name;
    State state;
    bool escape; // Esc, else the toolbar's close button
    int answer; // to the question, when there is one
    bool asks, hidden, cleared;
};

class Cancel : public WindowTest, public testing::WithParamInterface<CancelCase> { };

TEST_P(Cancel, ClearsAsksOrHides)
{
    const CancelCase &c = GetParam();
    build();
    FormCompres &w = open();
    if (c.state != State::ChoosingGroup)
        startEntry(w);
    if (c.state == State::FromLog || c.state == State::FromElsewhere)
        w.lblOrdre->setCaption(QStringLiteral("7"));
    if (c.state == State::FromLog)
        w.OrigenApunt = QStringLiteral("aqui"); // as the log's modify cell leaves it
    if (c.state != State::ChoosingGroup && c.state != State::DayEmpty)
        w.txtDia->setText(QStringLiteral("5"));
    messages.answer(c.answer);

    if (c.escape)
        key(w, Qt::Key_Escape);
    else
        w.button(QStringLiteral("Cancelar"))->trigger();

    EXPECT_EQ(messages.texts(), c.asks ? QStringList {str(618) + str(25)} : QStringList {});
    EXPECT_EQ(w.isHidden(), c.hidden);
    EXPECT_EQ(w.txtDia->text().isEmpty(), c.cleared || c.state == State::ChoosingGroup || c.state == State::DayEmpty);
    EXPECT_EQ(w.lblOrdre->caption().isEmpty(), c.cleared || c.state == State::ChoosingGroup
            || c.state == State::DayTyped || c.state == State::DayEmpty);
    if (c.cleared) {
        EXPECT_TRUE(w.PanelDades->isHidden());
    }
    // An entry with its day still empty keeps its panel for the next activation.
    if (c.state == State::DayEmpty) {
        EXPECT_FALSE(w.PanelDades->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(States, Cancel,
    testing::Values(CancelCase {"EscChoosingGroup", State::ChoosingGroup, true, vbYes, false, true, true},
        CancelCase {"CloseChoosingGroup", State::ChoosingGroup, false, vbYes, false, true, true},
        CancelCase {"EscDayTypedYes", State::DayTyped, true, vbYes, true, false, true},
        CancelCase {"EscDayTypedNo", State::DayTyped, true, vbNo, true, false, false},
        CancelCase {"CloseDayTypedYes", State::DayTyped, false, vbYes, true, false, true},
        CancelCase {"EscDayEmpty", State::DayEmpty, true, vbYes, false, true, false},
        CancelCase {"CloseDayEmpty", State::DayEmpty, false, vbYes, false, true, false},
        CancelCase {"EscFromLog", State::FromLog, true, vbNo, true, false, false},
        CancelCase {"CloseFromLogYes", State::FromLog, false, vbYes, true, false, true},
        CancelCase {"EscFromElsewhere", State::FromElsewhere, true, vbYes, false, true, true},
        CancelCase {"CloseFromElsewhere", State::FromElsewhere, false, vbYes, false, true, true}),
    [](const testing::TestParamInfo<CancelCase> &p) { return std::string(p.param.name); });

// ---- The group chooser ----

TEST_F(WindowTest, WithNoGroupTheOkButtonAndTheComboChooseExternalServices)
{
    build();
    addAccount("Serveis", QStringLiteral("Luz"));
    FormCompres &w = open();
    w.ComboOP->setListIndex(-1);
    w.btnok->click();
    closePopups();
    EXPECT_EQ(w.ComboOP->listIndex(), 1);
    EXPECT_EQ(w.ComboOP->currentText(), str(6624));
    EXPECT_FALSE(w.PanelDades->isHidden());
    EXPECT_TRUE(w.PanelDades->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w.txtDia);
    EXPECT_EQ(w.lblproces->caption(), QStringLiteral("Nou Registre..."));
    EXPECT_EQ(forms::statusPanels().text(forms::StatusPanels::Status), str(709));
    EXPECT_EQ(w.OrigenApunt, QStringLiteral("aqui"));
    EXPECT_EQ(w.button(QStringLiteral("Cancelar"))->text(), str(6408));
    EXPECT_EQ(lines(w.ListDespeses), QStringList {QStringLiteral("LUZ")});

    w.Neteja();
    w.ComboOP->setListIndex(-1);
    focus(w.btnok);
    focus(w.ComboOP);
    EXPECT_EQ(w.ComboOP->listIndex(), 1);
}

TEST_F(WindowTest, EnterInTheDroppedGroupListStartsTheEntry)
{
    build();
    FormCompres &w = open();
    focus(w.btnok);
    w.ComboOP->setFocus(Qt::OtherFocusReason); // its list drops down
    QWidget *list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.ComboOP->listIndex(), 2);
    EXPECT_FALSE(w.PanelDades->isHidden());
    EXPECT_EQ(w.lblproces->caption(), QStringLiteral("Nou Registre..."));
}

TEST_F(WindowTest, EnterOnAReopenedEntryKeepsItsProgressText)
{
    build();
    FormCompres &w = open();
    w.lblproces->setCaption(QStringLiteral("Modificando apunte..."));
    w.txtTipus->setText(QStringLiteral("15"));
    focus(w.ComboOP);
    key(w, Qt::Key_Return);
    EXPECT_FALSE(w.PanelDades->isHidden());
    EXPECT_EQ(w.lblproces->caption(), QStringLiteral("Modificando apunte..."));
    EXPECT_EQ(w.txtTipus->text(), QStringLiteral("15"));
    EXPECT_EQ(w.OrigenApunt, QString());
    // An entry under way comes back on activation with its panel open.
    activateAgain(w);
    EXPECT_FALSE(w.PanelDades->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), w.txtDia);
}

// ---- Window keys and toolbar ----

TEST_F(WindowTest, KeysAndToolbar)
{
    build();
    FormCompres &w = open();
    startEntry(w);
    typeHeader(w, false);
    w.txtdescripcio->clear();
    focus(w.txtdescripcio);
    type(w, QStringLiteral("A+1"));
    EXPECT_EQ(w.txtdescripcio->text(), QStringLiteral("A1")); // the main keyboard's "+" is lost
    // The keypad "+" saves: the checks stop at the missing day.
    key(w, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(messages.texts(), QStringList {str(635)});
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.focusWidget(), w.txtDia);
    EXPECT_EQ(w.txtdescripcio->text(), QStringLiteral("A1"));
    key(w, Qt::Key_F1);
    w.button(QStringLiteral("Ayuda"))->trigger();
    EXPECT_EQ(helpPages, (QStringList {QStringLiteral("4_6.html"), QStringLiteral("4_6.html")}));
    w.button(QStringLiteral("Guardar"))->trigger();
    ASSERT_EQ(messages.messages().size(), 3u);
    EXPECT_EQ(messages.messages()[1].text, str(6641));
    EXPECT_EQ(messages.messages()[1].style, forms::vbOKOnly + forms::vbInformation);
    EXPECT_EQ(messages.messages()[2].text, str(635));
    EXPECT_FALSE(w.EnProces);
}

// ---- Lists ----

TEST_F(WindowTest, TheListsFollowWhatIsTypedAcrossActivations)
{
    build();
    testsupport::Supplier s;
    for (const char *name : {"Ferreteria Ros", "acme industrial", "Zeta"}) {
        s.nom = QLatin1String(name);
        testsupport::addSupplier(yearDir, s);
    }
    addAccount("Serveis", QStringLiteral("Luz"));
    addAccount("Serveis", QStringLiteral("Agua"));
    FormCompres &w = open();
    EXPECT_EQ(lines(w.ListProv),
        (QStringList {QStringLiteral("ACME INDUSTRIAL"), QStringLiteral("FERRETERIA ROS"), QStringLiteral("ZETA")}));
    startEntry(w);
    w.txtProveidor->setText(QStringLiteral("fer"));
    EXPECT_EQ(w.ListProv->selectedText(), QStringLiteral("FERRETERIA ROS"));
    w.ComboOP->setListIndex(1);
    w.txtDespesa->setText(QStringLiteral("lu"));
    EXPECT_EQ(w.ListDespeses->selectedText(), QStringLiteral("LUZ"));

    // Added meanwhile in the registers: there at the next activation, the typed names found again.
    s.nom = QStringLiteral("Abaco");
    testsupport::addSupplier(yearDir, s);
    addAccount("Serveis", QStringLiteral("Alquiler"));
    activateAgain(w);
    EXPECT_EQ(w.ListProv->count(), 4);
    EXPECT_EQ(w.ListProv->selectedText(), QStringLiteral("FERRETERIA ROS"));
    EXPECT_EQ(lines(w.ListDespeses), (QStringList {QStringLiteral("AGUA"), QStringLiteral("ALQUILER"), QStringLiteral("LUZ")}));
    EXPECT_EQ(w.ListDespeses->selectedText(), QStringLiteral("LUZ"));
    w.txtProveidor->setText(QStringLiteral("x"));
    EXPECT_EQ(w.ListProv->listIndex(), -1);

    // A supplier taken from its list.
    w.txtDia->setText(QStringLiteral("15"));
    w.txtMes->setText(QStringLiteral("3"));
    w.txtProveidor->setText(QStringLiteral("ze"));
    focus(w.ListProv);
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.txtProveidor->text(), QStringLiteral("ZETA"));
    EXPECT_TRUE(w.PanelProveidors->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), w.txtDespesa);
}

TEST_F(WindowTest, NoGroupReadsNoTableAndAnUnreadableOneIsReported)
{
    build();
    FormCompres &w = open();
    fs::remove(yearDir / "Comptes.mdb");
    w.ComboOP->setListIndex(-1);
    EXPECT_EQ(w.Taula_Grup(), QString());
    w.OMPLE_LLISTA_Despeses();
    EXPECT_TRUE(messages.texts().isEmpty());
    // A group chosen: its table cannot be read, the list stays empty and the user is told.
    w.ComboOP->setListIndex(2);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(w.ListDespeses->count(), 0);
    // Activation goes on quietly.
    activateAgain(w);
    EXPECT_EQ(messages.texts().size(), 1);
}

class BankList : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        testsupport::CompanyOptions o;
        o.treasury = true;
        build(o);
        exec(yearDir / "tesorer.mdb", QStringLiteral("DELETE FROM entidades"));
        for (const char *name : {"banco Sabadell", "Caixa", "Caixa", "Marca"})
            addBank(QLatin1String(name));
    }
    const QStringList all {QString(), QStringLiteral("banco Sabadell"), QStringLiteral("Caixa"),
        QStringLiteral("Caixa"), QStringLiteral("Marca")};
};

TEST_F(BankList, NamesAsStoredAndTheChoiceKeptByItsNumber)
{
    FormCompres &w = open();
    EXPECT_EQ(lines(w.ListEntitats), all);
    EXPECT_EQ(w.ListEntitats->listIndex(), -1);
    // The second of two accounts of one name stays the one chosen.
    w.ListEntitats->setListIndex(3);
    const qint32 chosen = w.ListEntitats->itemValue(3);
    EXPECT_NE(chosen, w.ListEntitats->itemValue(2));
    activateAgain(w);
    EXPECT_EQ(w.ListEntitats->listIndex(), 3);
    EXPECT_EQ(w.ListEntitats->itemValue(w.ListEntitats->listIndex()), chosen);
    // An account called "Marca" is an account like any other.
    w.ListEntitats->setListIndex(4);
    activateAgain(w);
    EXPECT_EQ(lines(w.ListEntitats), all);
    EXPECT_EQ(w.ListEntitats->currentText(), QStringLiteral("Marca"));
    w.Neteja();
    EXPECT_EQ(lines(w.ListEntitats), all);
    EXPECT_EQ(w.ListEntitats->listIndex(), -1);
}

TEST_F(BankList, APaymentFromThePortfolioShowsMarcaUntilTheWindowIsCleared)
{
    FormCompres &w = open();
    w.setPaidFromPortfolio();
    activateAgain(w);
    activateAgain(w);
    EXPECT_EQ(lines(w.ListEntitats), QStringList {QStringLiteral("Marca")});
    EXPECT_EQ(w.ListEntitats->listIndex(), 0);
    w.Neteja();
    EXPECT_FALSE(w.paidFromPortfolio());
    EXPECT_EQ(lines(w.ListEntitats), all);
    EXPECT_EQ(w.ListEntitats->listIndex(), -1);
}

TEST_F(BankList, AnUnreadableBankFileAtLoadIsReportedAndLeavesTheListEmpty)
{
    fs::remove(yearDir / "tesorer.mdb");
    FormCompres &w = open();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(str(9100)));
    EXPECT_EQ(w.ListEntitats->count(), 0);
    EXPECT_TRUE(w.isVisible()); // the window is usable
}

TEST_F(BankList, EnterOnTheBankBreaksTheTotalDownAndGoesToTheFirstSlotWithARate)
{
    shell::app().year.IVACompres[0] = {};
    FormCompres &w = open();
    startEntry(w);
    w.txtTotal->setText(QStringLiteral("110"));
    w.CmbIva->setListIndex(2); // 10, slot B
    focus(w.ListEntitats);
    key(w, Qt::Key_Return);
    EXPECT_EQ(w.txtBase[1]->text(), QStringLiteral("100,00"));
    EXPECT_EQ(w.frontPanel(), w.PanelIVA);
    EXPECT_EQ(QApplication::focusWidget(), w.txtBase[1]); // slot A has no rate
    // With no rate at all the focus stays on the bank.
    shell::app().year.IVACompres = {};
    focus(w.ListEntitats);
    key(w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.ListEntitats);
}

TEST_F(WindowTest, EnterOnTheRateWantsATotalFirst)
{
    build();
    FormCompres &w = open();
    startEntry(w);
    typeHeader(w);
    w.Mostra_PanelIVA();
    for (const char *total : {"0", "-", ""}) {
        SCOPED_TRACE(total);
        w.txtTotal->setText(QLatin1String(total));
        focus(w.CmbIva);
        const int before = beeps.count();
        key(w, Qt::Key_Return);
        EXPECT_EQ(beeps.count(), before + 1);
        EXPECT_EQ(QApplication::focusWidget(), w.txtTotal);
    }
    w.txtTotal->setText(QStringLiteral("121"));
    focus(w.CmbIva);
    key(w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.txtBaseIRPF);
}

// ---- Amounts as the fields are left ----

class Amounts : public WindowTest {
protected:
    FormCompres *w = nullptr;
    void SetUp() override
    {
        WindowTest::SetUp();
        build();
        w = &open();
        startEntry(*w);
        typeHeader(*w);
        w->Mostra_PanelIVA();
    }
    QStringList slotTexts() const
    {
        QStringList out;
        for (std::size_t i = 0; i < 4; ++i)
            out << w->txtBase[i]->text() + u'/' + w->txtIVA[i]->text();
        return out;
    }
};

TEST_F(Amounts, TheWithholdingFollowsEachKeyOfItsRate)
{
    w->txtBaseIRPF->setText(QStringLiteral("1.000,00"));
    focus(w->txtTipus);
    w->txtTipus->clear();
    type(*w, QStringLiteral("1"));
    EXPECT_EQ(w->txtRetencio->text(), QStringLiteral("10,00"));
    type(*w, QStringLiteral("5"));
    EXPECT_EQ(w->txtRetencio->text(), QStringLiteral("150,00"));
    // A withholding typed by hand is replaced by base x rate / 100 on leaving.
    focus(w->txtRetencio);
    w->txtRetencio->setText(QStringLiteral("3"));
    focus(w->txtTotal);
    EXPECT_EQ(w->txtRetencio->text(), QStringLiteral("150,00"));
    // Left blank, the withholding base keeps the focus.
    focus(w->txtBaseIRPF);
    w->txtBaseIRPF->clear();
    focus(w->txtTotal);
    EXPECT_EQ(QApplication::focusWidget(), w->txtBaseIRPF);
}

TEST_F(Amounts, LeavingTheTotalOrTheRateBreaksTheTotalDown)
{
    const QString z = QStringLiteral("0/0");
    focus(w->txtTotal);
    w->txtTotal->setText(QStringLiteral("121"));
    w->CmbIva->setListIndex(1);
    focus(w->txtBaseIRPF);
    EXPECT_EQ(w->txtTotal->text(), QStringLiteral("121,00"));
    EXPECT_EQ(slotTexts(), (QStringList {QStringLiteral("100,00/21,00"), z, z, z}));
    // A base typed over the breakdown gets its own quota.
    focus(w->txtBase[0]);
    type(*w, QStringLiteral("50"));
    focus(w->txtBase[1]);
    EXPECT_EQ(slotTexts()[0], QStringLiteral("50,00/10,50"));
    // "Otros" left becomes "0", and "0" empties every slot.
    focus(w->CmbIva);
    w->CmbIva->setListIndex(5);
    focus(w->txtBaseIRPF);
    EXPECT_EQ(w->CmbIva->listIndex(), 0);
    EXPECT_EQ(slotTexts(), (QStringList {z, z, z, z}));
}

TEST_F(Amounts, ABaseLeftGivesItsQuotaAndAReopenedEntryKeepsItsAmounts)
{
    focus(w->txtBase[2]);
    w->txtBase[2]->setText(QStringLiteral("50"));
    focus(w->txtBase[3]);
    EXPECT_EQ(w->txtBase[2]->text(), QStringLiteral("50,00"));
    EXPECT_EQ(w->txtIVA[2]->text(), QStringLiteral("2,00"));
    // A base left empty brings the VAT panel up and keeps the focus.
    w->txtBase[3]->clear();
    focus(w->txtBase[0]);
    EXPECT_EQ(QApplication::focusWidget(), w->txtBase[3]);
    EXPECT_EQ(w->frontPanel(), w->PanelIVA);
    w->txtBase[3]->setText(QStringLiteral("abc"));
    const int before = beeps.count();
    focus(w->txtBase[0]);
    EXPECT_EQ(beeps.count(), before + 1);

    // Reopened: the amounts stay as they are, the withholding is still recomputed.
    w->lblOrdre->setCaption(QStringLiteral("7"));
    w->txtBase[3]->setText(QStringLiteral("10"));
    w->txtIVA[3]->setText(QStringLiteral("1"));
    w->txtBaseIRPF->setText(QStringLiteral("100"));
    w->txtTipus->setText(QStringLiteral("15"));
    w->txtRetencio->setText(QStringLiteral("99"));
    w->txtTotal->setText(QStringLiteral("200"));
    w->CmbIva->setListIndex(1);
    focus(w->txtTotal);
    focus(w->txtBaseIRPF);
    focus(w->txtBase[3]);
    focus(w->txtBase[0]);
    EXPECT_EQ(slotTexts()[3], QStringLiteral("10,00/1,00"));
    EXPECT_EQ(slotTexts()[2], QStringLiteral("50,00/2,00"));
    EXPECT_EQ(w->txtRetencio->text(), QStringLiteral("15,00"));
}

TEST_F(Amounts, TheFieldWithTheFocusIsGreenWithItsCaptionBold)
{
    using forms::backColor;
    focus(w->txtTotal);
    EXPECT_EQ(backColor(w->txtTotal), forms::FocusBackColor);
    EXPECT_TRUE(w->lbltotal->font().bold());
    focus(w->txtTipus);
    EXPECT_EQ(backColor(w->txtTotal), forms::White);
    EXPECT_FALSE(w->lbltotal->font().bold());
    EXPECT_EQ(backColor(w->txtTipus), forms::FocusBackColor);
    EXPECT_TRUE(w->lblRetencio->font().bold()); // the caption of the three withholding fields
    focus(w->CmbIva);
    EXPECT_FALSE(w->lblRetencio->font().bold());
    EXPECT_TRUE(w->lblcmbIVA->font().bold());
    EXPECT_EQ(w->CmbIva->listIndex(), 0); // entered with no rate: "0"
    EXPECT_EQ(w->frontPanel(), w->PanelIVA);
    focus(w->txtIVA[0]);
    EXPECT_FALSE(w->lblcmbIVA->font().bold());
    EXPECT_EQ(backColor(w->txtIVA[0]), forms::FocusBackColor);
    // A quota keeps its colour when the others are painted white.
    w->NEGRETES();
    EXPECT_EQ(backColor(w->txtIVA[0]), forms::FocusBackColor);
}

} // namespace
