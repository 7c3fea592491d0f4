// For the received-invoice window's tests: a company and its open year made
// by the shared fixture, the window shown as its opening routine shows it,
// every message answered and recorded, every beep counted, the help pages
// recorded instead of opened.
#pragma once

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/keys.h"
#include "platform/forms/status_panels.h"
#include "purchases/FormCompres.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "tests/support/controls.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "tests/purchases/window_testing.h"
#include <gtest/gtest.h>

namespace purchasestest {

namespace fs = std::filesystem;

using purchases::FormCompres;

using forms::test::child;

// A window of another subsystem, to leave the one under test and come back.
class OtherWindow : public forms::Form {
public:
    OtherWindow() { resize(200, 100); }
};

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { forms::test::ensureApplication(); }

    void SetUp() override
    {
        shell::installUrlOpener([this](const QUrl &url, int) { helpPages << url.fileName(); });
        forms::statusPanels().clear();
    }

    void TearDown() override
    {
        closePopups();
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installUrlOpener({});
        forms::statusPanels().clear();
        testCompany.tearDown();
    }

    // The company and its open year; the year's accounts start empty.
    void build(testsupport::CompanyOptions o = {})
    {
        o.chartTemplates = false;
        testCompany.build(o);
        yearDir = testCompany.yearDir();
    }

    // Loads and shows the window in the classic window mode, as its opening routine does.
    FormCompres &open()
    {
        shell::app().ui.PantallesMaximitzades = true;
        FormCompres &w = forms::form<FormCompres>();
        w.showForm();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        closePopups();
        return w;
    }

    // Another window used meanwhile, then this one again: its activation runs.
    static void activateAgain(FormCompres &w)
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

    // A dropped-down list closed, as a click elsewhere closes it.
    static void closePopups()
    {
        while (QWidget *popup = QApplication::activePopupWidget()) {
            QWidget *owner = popup->parentWidget() ? popup->parentWidget()->window() : nullptr;
            popup->close();
            // The window system gives the activation back to the window the list belongs to.
            if (owner && owner->isVisible() && QApplication::activeWindow() != owner) {
                owner->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(owner));
            }
        }
    }

    // A key to the window's control with the focus, as the keyboard sends it.
    static void key(FormCompres &w, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        closePopups();
        QWidget *to = w.focusWidget() ? w.focusWidget() : &w;
        QTest::keyClick(to, k, mods);
    }
    static void type(FormCompres &w, const QString &text)
    {
        closePopups();
        QTest::keyClicks(w.focusWidget(), text);
    }
    static void focus(QWidget *control)
    {
        closePopups();
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    // Enter on the group: the data panel opens on a new entry.
    static void startEntry(FormCompres &w)
    {
        int enter = forms::vbKeyReturn;
        w.events(child<forms::ComboBox>(&w, "ComboOP")).keyPress(enter);
        closePopups();
    }
    // The keypad "+": the window saves the entry on screen.
    static void save(forms::Form &w)
    {
        int plus = forms::vbKeyAdd;
        w.events(&w).keyDown(plus, 0);
    }
    // The VAT panel brought up as entering the invoice's series brings it.
    static void showVatPanel(FormCompres &w) { w.events(child<forms::ComboBox>(&w, "cmbSerie")).gotFocus(); }
    // A received invoice of supplier ACME for LUZ typed in the first group, 121 = 100 + 21, the VAT panel up.
    static void typeAcmeInvoice(FormCompres &w)
    {
        child<forms::ComboBox>(&w, "ComboOP")->setListIndex(1);
        startEntry(w);
        child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
        child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
        child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("ACME"));
        child<QLineEdit>(&w, "txtDespesa")->setText(QStringLiteral("LUZ"));
        child<QLineEdit>(&w, "txtdescripcio")->setText(QStringLiteral("F1"));
        child<QLineEdit>(&w, "txtTotal")->setText(QStringLiteral("121"));
        child<QLineEdit>(&w, "txtBase1")->setText(QStringLiteral("100"));
        child<QLineEdit>(&w, "txtIVA1")->setText(QStringLiteral("21"));
        showVatPanel(w);
    }
    // Which of the four right-hand frames is seen: the one shown raised last.
    static QWidget *frontPanel(const FormCompres &w)
    {
        const QObjectList &stack = w.children();
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            auto *panel = qobject_cast<QWidget *>(*it);
            if (!panel || panel->isHidden())
                continue;
            for (const char *name : {"PanelIVA", "PanelProveidors", "PanelDespeses", "FrameList"})
                if (panel->objectName() == QLatin1String(name))
                    return panel;
        }
        return nullptr;
    }
    // A click on the log's cell.
    static void clickLog(forms::Form &w, int row, int col)
    {
        testsupport::controls::clickCell(child<forms::FlexGrid>(&w, "ListRegistres"), row, col);
    }

    // The fields before the amounts filled, so entering a later field is not
    // sent back to the first empty one; the day only when asked.
    static void typeHeader(FormCompres &w, bool withDay = true)
    {
        if (withDay)
            child<QLineEdit>(&w, "txtDia")->setText(QStringLiteral("15"));
        child<QLineEdit>(&w, "txtMes")->setText(QStringLiteral("3"));
        child<QLineEdit>(&w, "txtProveidor")->setText(QStringLiteral("ACME"));
        child<QLineEdit>(&w, "txtDespesa")->setText(QStringLiteral("LUZ"));
        child<QLineEdit>(&w, "txtdescripcio")->setText(QStringLiteral("F1"));
    }

    static void exec(const fs::path &file, const QString &sql, const dao::Params &params = {})
    {
        dao::Database db = dao::Database::open(file);
        testsupport::writeByHand(db, sql, params);
    }
    void addBank(const QString &name)
    {
        exec(yearDir / "tesorer.mdb", QStringLiteral("INSERT INTO entidades (Grup, entidad) VALUES (572, ?)"), {name});
    }
    void addAccount(const char *table, const QString &name)
    {
        exec(yearDir / "Comptes.mdb",
            QStringLiteral("INSERT INTO %1 (Grup, NomGrup, NomCompte) VALUES (62, 'Servicios', ?)")
                .arg(QLatin1String(table)),
            {name});
    }
    static QStringList lines(const forms::ComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    static QStringList lines(const forms::ListBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->lineText(i);
        return out;
    }

    testsupport::TestCompany testCompany;
    fs::path yearDir;
    forms::test::MsgBoxRecorder messages;
    forms::test::BeepRecorder beeps;
    QStringList helpPages;
};

} // namespace purchasestest
