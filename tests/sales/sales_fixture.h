// For the sales window's tests: a company and its open year made by the
// shared fixture with the switches a test asks for, rows added straight into
// its files, the window shown as its opening routine shows it, every message
// answered and recorded, the help pages recorded.
#pragma once

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "sales/FormVendes.h"
#include "shell/common/entry_log.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/settings/report_setup.h"
#include "tests/sales/formvendes_testing.h"
#include "tests/support/controls.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/tab_strip.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace salestest {

namespace fs = std::filesystem;

using namespace testsupport::controls;

template <class Index = int> forms::Label *labelOf(const QObject &w, const char *name, Index index = -1)
{
    return control<forms::Label>(w, name, index);
}
inline QGroupBox *frameOf(const QObject &w, const char *name)
{
    return control<QGroupBox>(w, name);
}
// The receipt's concept lines 0 to 4: "txt_rebut_concepte", then "txt_rebut_concepte2" to "5".
inline QLineEdit *conceptLineOf(const QObject &w, std::size_t k)
{
    const std::string name = k == 0 ? std::string("txt_rebut_concepte") : "txt_rebut_concepte" + std::to_string(k + 1);
    return editOf(w, name.c_str());
}

class SalesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
        forms::statusPanels().clear();
    }

    void TearDown() override
    {
        closeWindow();
        shell::installUrlOpener({});
        shell::receipts() = {};
        forms::statusPanels().clear();
        company.tearDown();
    }

    void build(const testsupport::CompanyOptions &o = {}) { company.build(o); }

    // Shows the window's one instance as the menu does, in the main-window mode.
    sales::FormVendes &open()
    {
        shell::app().ui.PantallesMaximitzades = true;
        sales::FormVendes &w = forms::form<sales::FormVendes>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    void closeWindow()
    {
        other = nullptr;
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another window of the program takes the activation and gives it back,
    // as the user does going to a register window and coming back.
    // The other window stays loaded until the test ends.
    void activateAgain(sales::FormVendes &w)
    {
        if (!other)
            other = new forms::Form;
        other->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other));
        w.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    void exec(const char *file, const QString &sql, const dao::Params &params = {})
    {
        dao::Database db = dao::Database::open(company.yearFile(file));
        testsupport::writeByHand(db, sql, params);
    }
    void addClient(const QString &nom)
    {
        testsupport::Customer c;
        c.nom = nom;
        testsupport::addCustomer(company.yearDir(), c);
    }
    void addSalesType(const QString &name)
    {
        exec("Comptes.mdb",
            QStringLiteral("INSERT INTO Ingresos (Grup, NomGrup, NomCompte) VALUES (70, 'Ingresos', ?)"), {name});
    }
    void addBank(const QString &name)
    {
        exec("tesorer.mdb", QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, ?)"), {name});
    }

    static QStringList lines(const forms::ListBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->lineText(i);
        return out;
    }
    static QStringList items(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyPress(QApplication::focusWidget(), k, mods);
        QTest::keyRelease(QApplication::focusWidget(), k, mods);
    }
    // The billing panel's add button takes the focus: the entry fields lose
    // their highlight and nothing else happens.
    static void resetFocusHighlight(sales::FormVendes &w) { w.events(buttonOf(w, "btnFacturacionAlta")).gotFocus(); }
    // The typed total left with that line of the rate list chosen: broken
    // down at its rate (index 1 is the year's first rate).
    static void leaveTotal(sales::FormVendes &w, int rateIndex)
    {
        comboOf(w, "CmbIva")->setCurrentIndex(rateIndex);
        bool cancel = false;
        w.events(editOf(w, "txtTotal")).validate(cancel);
    }
    // The client field's text changes: the list typed ahead, the amounts totalled again.
    static void clientChanged(sales::FormVendes &w) { w.events(editOf(w, "txtClient")).change(); }
    // The log holds the modify row of invoice `number`, as a save writes it,
    // and the user clicks it: the window reopens that invoice as its own.
    static void reopenFromLog(sales::FormVendes &w, qint32 number)
    {
        forms::FlexGrid *log = gridOf(w, "ListRegistres");
        shell::Escriu_Diari(*log, QString(), QStringLiteral("modificar"), QString(), number);
        clickCell(log, log->rowCount() - 1, 0);
    }
    static QString statusText() { return forms::statusPanels().text(forms::StatusPanels::Status); }

    testsupport::TestCompany company;
    forms::Form *other = nullptr;
    forms::test::MsgBoxRecorder messages;
    QStringList helpPages;
};

} // namespace salestest
