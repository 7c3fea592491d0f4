// Every treasury window, in both languages, with its lists holding the widest
// values their fields carry: names, concepts and invoice texts of forty
// capitals as real ones come, amounts of millions with their sign, balances
// of tens of millions. No caption, heading or cell may be cut, in any state
// the window shows them.
#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/date_picker.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_fit_testing.h"
#include "shell/common/list_fill.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/other_movements.h"
#include "treasury/staging.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace treasurytest;
using text::Currency;
using text::Date;

const QString kName = QStringLiteral("DISTRIBUCIONES FERNÁNDEZ-VILLAVERDE S.L.");
const QString kText = QStringLiteral("COMISIONES MANTENIMIENTO CUENTA OCT-2008");

// Takes a plain number with a point for the decimals, as in -9999999.99; the entry window is typed
// into as -9.999.999,99 instead.
Currency amount(const char *typed)
{
    return Currency::parse(QString::fromLatin1(typed));
}

// The keys of the company's widest rows.
struct Widest {
    qint32 client = 0, supplier = 0, bank = 0, other = 0;
};

// Parties and accounts go in first, since the portfolio rows and movements below refer to them by
// key. Runs on a freshly built company, once per language.
Widest addWidestRows(const testsupport::TestCompany &company)
{
    const std::filesystem::path year = company.yearDir();
    Widest w;
    testsupport::Customer c;
    c.nom = kName;
    w.client = testsupport::addCustomer(year, c);
    testsupport::Supplier s;
    s.nom = kName;
    w.supplier = testsupport::addSupplier(year, s);
    {
        dao::Database db = dao::Database::open(company.yearFile("tesorer.mdb"));
        db.execute(
            QStringLiteral("INSERT INTO entidades (entidad, Saldo) VALUES (?, ?)"), {kName, amount("-99999999.99")});
        // The key is read back as the highest in the table, which holds as long as keys only grow
        // and nothing else inserts in between.
        w.bank = static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Id) FROM entidades")).toLong());
    }
    {
        dao::Database db = dao::Database::open(company.yearFile("Comptes.mdb"));
        db.execute(QStringLiteral("INSERT INTO Otras (Grup, NomGrup, NomCompte) VALUES (170, 'Otras', ?)"), {kName});
        w.other = static_cast<qint32>(db.scalar(QStringLiteral("SELECT max(Compte) FROM Otras")).toLong());
    }
    // Receivables and payables, one of each staged; the statement's money in
    // and out by a client and a supplier, ending at its lowest balance.
    for (const bool receivable : {true, false}) {
        testsupport::PortfolioRow row;
        row.data = Date(2008, 10, 10);
        row.Vencimiento = Date(2008, 12, 10);
        // A receivable is marked Out and carries a client, a payable In and a supplier: the marker
        // and the party column must change together.
        row.In_Out = receivable ? QStringLiteral("Out") : QStringLiteral("In");
        (receivable ? row.cliente : row.proveedor) = receivable ? w.client : w.supplier;
        row.Factura = kText;
        row.Total = amount("-9999999.99");
        testsupport::addPortfolioRow(year, row);
        // The same row goes in twice: the first copy stays unstaged, the second is staged by its
        // key, so each side has both kinds to measure.
        const qint32 staged = testsupport::addPortfolioRow(year, row);
        treasury::stageRow(company.yearContext(), staged, Currency());
    }
    // The client's movement fills D and the supplier's H with the same amount, so the pair cancels
    // out: a balance of -99999999.99 goes to -90000000.00 and back.
    for (const bool in : {true, false}) {
        testsupport::Movement m;
        m.data = Date(2008, 10, 10);
        m.entidad = w.bank;
        (in ? m.cliente : m.proveedor) = in ? w.client : w.supplier;
        m.concepto = kText;
        (in ? m.D : m.H) = amount("9999999.99");
        testsupport::addMovement(year, m);
    }
    treasury::OtherMovement m;
    m.data = Date(2008, 10, 10);
    m.concepto = kText;
    m.Importe = amount("-9999999.99");
    m.cta_entra_tesoreria = w.bank;
    m.cta_sale_otra = w.other;
    treasury::saveOtherMovement(company.yearContext(), m, std::nullopt);
    return w;
}

// The window shown, each of its states reached in turn and measured.
template <class T> QStringList cutTexts(const std::vector<std::pair<const char *, std::function<void(T &)>>> &states)
{
    // The states run in order on this one window, so each starts from where the one before left
    // it.
    T &w = forms::form<T>();
    w.showForm();
    QCoreApplication::processEvents();
    QStringList out;
    for (const auto &[name, reach] : states) {
        if (reach)
            reach(w);
        // Layout work asked for by the state may still be queued; measuring before it runs would
        // read the old sizes.
        QCoreApplication::processEvents();
        for (const QString &cut : forms::test::clippedTexts(&w))
            out << QLatin1String(name) + QStringLiteral(": ") + cut;
    }
    w.unloadForm();
    // processEvents does not carry out deferred deletions, so they are sent here: the window is
    // gone before the next one opens or the company is rebuilt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

template <class T> QStringList cutTexts()
{
    return cutTexts<T>({{"as opened", nullptr}});
}

TEST(TreasuryWindowTexts, EveryTextShowsWholeInBothLanguages)
{
    forms::test::ensureApplication();
    // Text widths depend on the font, so with another one the cuts found would say nothing about
    // the layout: the test stops here.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    testsupport::TestCompany company;
    // The company is built anew for each language, so entries saved by the windows in the first
    // pass are not in the second.
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions options;
        options.language = QString::fromLatin1(language);
        options.treasury = true;
        company.build(options);
        const Widest widest = addWidestRows(company);
        // Stands before the first window opens, so that a message box at any step is recorded and
        // fails the check at the end of the pass.
        const forms::test::MsgBoxRecorder messages;

        EXPECT_EQ(cutTexts<treasury::FormCarteraCobrar>(), QStringList());
        EXPECT_EQ(cutTexts<treasury::FormCarteraPagar>(), QStringList());
        const auto payables = [](treasury::FormCarteraRecibos &w) { tabStripOf(w, "TabStrip1")->setSelectedItem(2); };
        EXPECT_EQ(
            cutTexts<treasury::FormCarteraRecibos>({{"receivables", nullptr}, {"payables", payables}}), QStringList());
        EXPECT_EQ(cutTexts<treasury::FormConsOtros>(), QStringList());
        // The entry window's log, once an entry is saved.
        const auto saveEntry = [&](treasury::FrmTesoreriaOtros &w) {
            pickerOf(w, "Fecha")->setValue(Date(2008, 10, 10));
            treasury::FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbSaleOtrasCuentas"), widest.other);
            treasury::FrmTesoreriaOtros::chooseByKey(comboOf(w, "cmbEntraTesoreria"), widest.bank);
            editOf(w, "txtConcepte")->setText(kText);
            editOf(w, "txtImporte")->setText(QStringLiteral("-9.999.999,99"));
            w.Contabilizar();
            // A failed ASSERT leaves only this lambda; the window is still measured afterwards,
            // with the failure recorded.
            ASSERT_EQ(gridOf(w, "ListRegistres")->rowCount(), 2);
        };
        // Must come before the statement: the entry saved here is the second of the two other
        // movements counted there.
        EXPECT_EQ(cutTexts<treasury::FrmTesoreriaOtros>({{"an entry saved", saveEntry}}), QStringList());
        // The bank's statement: the opening balance, the two movements and the
        // two other movements; then a movement's entry in the panel.
        const auto statement = [&](treasury::FormConsEXTRACTO &w) {
            comboOf(w, "CmbTesoreria")->setCurrentIndex(shell::indexOfKey(comboOf(w, "CmbTesoreria"), widest.bank));
            w.Busca_Registres(QStringLiteral("Buscar"));
            // Six rows: the heading, the opening balance, two movements, and two other movements,
            // one from addWidestRows and one saved by the entry window.
            ASSERT_EQ(gridOf(w, "DbGrid1")->rowCount(), 6);
        };
        const auto entryPanel = [](treasury::FormConsEXTRACTO &w) {
            // Needs the statement state first. Row 0 is the heading and row 1 the opening balance,
            // so row 2 is the first entry.
            gridOf(w, "DbGrid1")->setCurrentCell(2, 0);
            commandOf(w, "masinfo")->trigger();
            ASSERT_TRUE(frameOf(w, "MesFrame")->isVisible());
        };
        EXPECT_EQ(
            cutTexts<treasury::FormConsEXTRACTO>({{"the statement", statement}, {"a movement's entry", entryPanel}}),
            QStringList());
        EXPECT_EQ(messages.texts(), QStringList());
        company.tearDown();
    }
}

} // namespace
