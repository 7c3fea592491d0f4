// The exchange window's export page: refusals, a run, a failure, the pages.
#include "exchange/frmImportar.h"
#include "exchange/import.h"

#include "platform/dao/database.h"
#include "platform/dao/folder_use.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"
#include "platform/strings/interface_settings.h"
#include "platform/strings/strings.h"
#include "platform/text/cp1252.h"
#include "platform/text/paths.h"
#include "registers/frmclients.h"
#include "shell/common/help.h"
#include "shell/common/window_registry.h"
#include "shell/companies/carried_years.h"
#include "shell/companies/company_hold.h"
#include "shell/settings/settings_files.h"
#include "store/carried_currencies.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using exchange::frmImportar;
using forms::test::child;
using forms::test::MsgBoxRecorder;
using strings::str;

namespace {

// Fixture for the tests of the window: it builds a company of the year 2008 with the one customer
// "Peña", then opens the form, so an export has a row to write. Message boxes go to the recorder,
// which tests read with texts() and messages() and feed in advance with answer(). The file dialog
// is replaced through choose().
class ExchangeWindow : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        // Qt allows no widget before a QApplication exists, so this precedes everything that may
        // build one. The form is fetched last, once the company and its customer are on disk.
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        testsupport::Customer c;
        c.nom = QStringLiteral("Peña");
        testsupport::addCustomer(testCompany.yearDir(), c);
        // Only the address is kept. A test in which the window closes itself must fetch the form
        // again before it ends, since TearDown unloads through this pointer.
        w = &forms::form<frmImportar>();
    }
    void TearDown() override
    {
        // The answerer installed by choose() outlives that call, so it is removed here. Otherwise
        // a later test's file dialog would still be answered with this test's name.
        forms::installFileDialogAnswerer({});
        // The window goes before the company's files do, so nothing of the form is left working on
        // a folder that is being removed.
        w->unloadForm();
        CompanyTest::TearDown();
    }
    // The file dialog answers name (or cancels with nullopt) and the export page takes it.
    void choose(std::optional<QString> name, QPushButton *button = nullptr)
    {
        // The answerer is in place before the click because the click opens the dialog at once.
        // The name is captured by copy, as the answerer stays installed after choose() has
        // returned and its parameter is gone.
        forms::installFileDialogAnswerer([name](const forms::CommonDialog &, bool) { return name; });
        (button ? button : child<QPushButton>(w, "btnBuscaExp"))->click();
    }
    QString target(const char *name) const { return QString::fromStdString((testCompany.root() / name).string()); }

    frmImportar *w = nullptr;
    MsgBoxRecorder messages;
};

// A file that cannot be opened gives the same empty array as an empty file. Callers therefore
// compare with content that is not empty, so that a missing file fails the check.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ExchangeWindow, OpensWithEverythingChosenAndTheImportPageIdle)
{
    EXPECT_EQ(w->windowTitle(), str(6600));
    EXPECT_EQ(child<QLabel>(w, "lblExercici")->text(), str(6634) + QStringLiteral("2008"));
    EXPECT_TRUE(child<QRadioButton>(w, "OpExportaTodo")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "OpChkClientes")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(w, "OpImportaTodo")->isEnabled());
    // Neither import option is preselected while no file has been read; it is the header of a
    // chosen file that enables and selects them.
    EXPECT_FALSE(child<QRadioButton>(w, "OpImportaTodo")->isChecked()
        || child<QRadioButton>(w, "OpImportaParcial")->isChecked());
    child<QRadioButton>(w, "OpExportaParcial")->click();
    EXPECT_TRUE(child<QCheckBox>(w, "OpChkCuentas")->isEnabled());
    // The tick is set so that going back to the full export has something to undo: the box must
    // come back both disabled and unticked, or a hidden tick would survive the switch.
    child<QCheckBox>(w, "OpChkCuentas")->click();
    child<QRadioButton>(w, "OpExportaTodo")->click();
    EXPECT_FALSE(child<QCheckBox>(w, "OpChkCuentas")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(w, "OpChkCuentas")->isChecked());
}

// Both refusals must come before the target is opened for writing, hence the check after each that
// no file was made. The first is on the name: "2008.DAT" has the open year, 2008, as its base
// name. The second is a partial export with no box ticked.
TEST_F(ExchangeWindow, RefusesANameAfterTheYearAndAnEmptyChoiceBeforeAnyFileExists)
{
    choose(target("2008.DAT"));
    child<QPushButton>(w, "btn_Exporta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6996)});
    EXPECT_FALSE(QFile::exists(target("2008.DAT")));

    messages.clear();
    choose(target("datos.dat"));
    child<QRadioButton>(w, "OpExportaParcial")->click();
    child<QPushButton>(w, "btn_Exporta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6891)});
    EXPECT_FALSE(QFile::exists(target("datos.dat")));
}

TEST_F(ExchangeWindow, ExportsAndEndsWithTheProcessFinished)
{
    choose(target("datos.dat"));
    child<QPushButton>(w, "btn_Exporta")->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6611)});
    const QByteArray bytes = readFile(target("datos.dat"));
    // The record is the tag 5CLI, the number padded to 11 characters ("1" and ten spaces) and then
    // the name, with ñ as the single byte F1 of code page 1252. The literal is split after \xf1
    // because a hex escape takes every hex digit that follows, and the "a" of "Peña" is one.
    EXPECT_TRUE(bytes.contains("\r\n5CLI1          Pe\xf1"
                               "a "));
    // An assertion rather than an expectation, because the next lines dereference item(0) and the
    // current item, which are null in an empty list.
    ASSERT_GE(child<forms::ListBox>(w, "List_exporta")->count(), 4);
    EXPECT_EQ(child<forms::ListBox>(w, "List_exporta")->item(0)->text(), QStringLiteral("CLI: 1 1 Peña"));
    // The last row is the current one, so the list ends on the closing text and not on the first
    // record exported.
    EXPECT_EQ(
        child<forms::ListBox>(w, "List_exporta")->currentRow(), child<forms::ListBox>(w, "List_exporta")->count() - 1);
    EXPECT_EQ(child<forms::ListBox>(w, "List_exporta")->currentItem()->text(), str(6611));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExchangeWindow, AFailedExportKeepsTheOlderFileAndTheWindowUsable)
{
    // Each temporary stream closes at the end of its statement, so the broken database and the
    // older target are complete on disk before the export starts. FrasIN.mdb holds plain text,
    // which makes the run fail when it comes to that file.
    std::ofstream(testCompany.yearFile("FrasIN.mdb"), std::ios::binary) << "not a database";
    std::ofstream(target("datos.dat").toStdString(), std::ios::binary) << "older";
    choose(target("datos.dat"));
    child<QPushButton>(w, "btn_Exporta")->click();
    // Stops the test if no box came up: texts().value(0) copes with an empty list, but
    // messages()[0] below does not.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts().value(0).startsWith(str(6604)));
    EXPECT_TRUE(messages.texts().value(0).contains(QStringLiteral("FrasIN.mdb")));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    // The older bytes are still there after the failure, so the target must not be truncated or
    // replaced until the export has gone through.
    EXPECT_EQ(readFile(target("datos.dat")), QByteArray("older"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExchangeWindow, APageSwitchEmptiesBothPathsAndTheDialogKeepsItsLastName)
{
    choose(target("uno.dat"));
    EXPECT_EQ(child<QLineEdit>(w, "txtDirExporta")->text(), target("uno.dat"));
    child<forms::TabStrip>(w, "TabStrip1")->setSelectedItem(2);
    EXPECT_TRUE(child<QLineEdit>(w, "txtDirExporta")->text().isEmpty());
    choose(target("dos.dat"), child<QPushButton>(w, "btnBuscaImp"));
    EXPECT_EQ(child<QLineEdit>(w, "txtDirImporta")->text(), target("dos.dat"));
    child<forms::TabStrip>(w, "TabStrip1")->setSelectedItem(1);
    EXPECT_TRUE(child<QLineEdit>(w, "txtDirImporta")->text().isEmpty());
    choose(std::nullopt); // a cancel puts the last name back
    // "dos.dat" was chosen with the import page's button and yet comes back on the export page:
    // both buttons share one dialog, and its last name survives the page switch that empties the
    // two boxes.
    EXPECT_EQ(child<QLineEdit>(w, "txtDirExporta")->text(), target("dos.dat"));
}

TEST_F(ExchangeWindow, F1AndTheToolbarOpenItsHelpAndTheToolbarHidesIt)
{
    QStringList opened;
    // The opener writes to the local list by reference, so it has to be uninstalled before the
    // test ends and the list is destroyed. While installed it stands in for opening a browser.
    shell::installUrlOpener([&](const QUrl &url, int) { opened << url.toString(); });
    // A full key stroke is sent, press and release, to a field inside the window and not to the
    // window itself, so the key has to be caught on its way from the child.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(child<QLineEdit>(w, "txtDirExporta"), &down);
    QApplication::sendEvent(child<QLineEdit>(w, "txtDirExporta"), &up);
    for (QAction *a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->data().toString() == QLatin1String("Ayuda"))
            a->trigger();
    shell::installUrlOpener({});
    // One address comes from F1 and one from the toolbar. Exactly two also shows that the press
    // and the release together open the page once, not twice.
    ASSERT_EQ(opened.size(), 2);
    for (const QString &url : opened)
        EXPECT_TRUE(url.endsWith(shell::helpPage(QStringLiteral("importa")))) << url.toStdString();
    EXPECT_FALSE(child<QLabel>(w, "lblInfoFac1")->isVisibleTo(w)); // no billing documents in this company
    for (QAction *a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->data().toString() == QLatin1String("Ocultar"))
            a->trigger();
    EXPECT_FALSE(w->isLoaded());
    w = &forms::form<frmImportar>(); // for the tear-down
}

// ---- the import page

namespace {

// A stand-in for the windows a year has open while the import runs.
class StandIn : public forms::Form {
public:
    bool refuse = false;

protected:
    // Cancel is a reference the caller reads back: true keeps the form loaded. The flag is read at
    // each attempt, so a test can let a form refuse during the import and later set refuse to
    // false to close it.
    void onQueryUnload(bool &Cancel, forms::UnloadMode) override { Cancel = refuse; }
};
class MainStandIn : public StandIn {
public:
    MainStandIn() { setObjectName(QStringLiteral("FormMDI")); }
};
class WorkStandIn : public StandIn {
public:
    WorkStandIn() { setObjectName(QStringLiteral("frmclients")); }
};
class StubbornStandIn : public StandIn {
public:
    StubbornStandIn()
    {
        setObjectName(QStringLiteral("FormVendes"));
        // Refuses from the moment it is built, so the import meets the refusal without the test
        // setting anything. Whoever loads it must clear the flag before unloading it.
        refuse = true;
    }
};
class SelectionStandIn : public StandIn {
public:
    SelectionStandIn() { setObjectName(QStringLiteral("FormSeleccio")); }
};

const char *const partialSuppliers
    = "INF 31/12/2008   23:05:09\r\nINF Otra INF S.L.\r\nINF C:\\Velmora\\Kestlo\\LLibres\\87654321\\2008\\\r\n"
      "INF 87654321X\r\nINF V5.0\r\nCNT PAR\r\nDAT ---\r\nDAT PRO\r\nDAT ---\r\n";

// The same window turned to its import page. chooseFile() writes the bytes and picks them through
// the dialog, entries() reads the header list the window made of them, and suppliers() reads the
// stored outcome.
class ImportPage : public ExchangeWindow {
protected:
    void SetUp() override
    {
        ExchangeWindow::SetUp();
        child<forms::TabStrip>(w, "TabStrip1")->setSelectedItem(2);
    }
    // The file written and chosen on the import page.
    void chooseFile(const QByteArray &bytes)
    {
        // The file is written and closed before it is chosen, because the window reads the header
        // as soon as the dialog returns, not when the import is started.
        std::ofstream(target("import.dat").toStdString(), std::ios::binary) << bytes.toStdString();
        choose(target("import.dat"), child<QPushButton>(w, "btnBuscaImp"));
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < child<forms::ListBox>(w, "ListArchivo")->count(); ++i)
            out << child<forms::ListBox>(w, "ListArchivo")->item(i)->text();
        return out;
    }
    // Opens the year's database anew on each call, so the count is what is stored at that moment
    // and not something a kept connection or the window holds.
    qint64 suppliers() const
    {
        return dao::Database::open(testCompany.yearFile("gest.mdb"))
            .scalar(QStringLiteral("SELECT count(*) FROM Proveidors"))
            .toLong();
    }
    forms::test::ModalScript modals;
};

} // namespace

TEST_F(ImportPage, TheHeaderIsListedAndPresetsTheOptions)
{
    const QByteArray whole = partialSuppliers;
    // One row per header: the number of lines listed, then the state expected of the two options
    // and of the three boxes. CNT ALL enables both options and does not select the partial one;
    // CNT PAR selects it and enables the boxes, even when no DAT line names a kind.
    struct Case {
        const char *name;
        QByteArray bytes;
        int entries;
        bool todoEnabled, parcialEnabled, parcialSelected, boxesEnabled;
    } cases[] = {
        {"a partial file", whole, 5, false, true, true, true},
        {"a file of everything", "INF a\r\nINF b\r\nINF c\r\nINF d\r\nINF V5.0\r\nCNT ALL\r\n", 5, true, true, false,
            false},
        {"three lines", "INF a\r\nINF b\r\nINF c\r\n", 3, false, false, false, false},
        {"CNT PAR and no kind",
            "INF a\r\nINF b\r\nINF c\r\nINF d\r\nINF V5.0\r\nCNT PAR\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n", 5, false,
            true, true, true},
    };
    // The cases share one window, so each also checks that the state left by the file before is
    // undone. The three-line file, for one, follows a file that had enabled both options and must
    // leave them disabled.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooseFile(c.bytes);
        EXPECT_EQ(child<forms::ListBox>(w, "ListArchivo")->count(), c.entries);
        EXPECT_EQ(child<QRadioButton>(w, "OpImportaTodo")->isEnabled(), c.todoEnabled);
        EXPECT_EQ(child<QRadioButton>(w, "OpImportaParcial")->isEnabled(), c.parcialEnabled);
        EXPECT_EQ(child<QRadioButton>(w, "OpImportaParcial")->isChecked(), c.parcialSelected);
        for (QCheckBox *b : {child<QCheckBox>(w, "OpChkClientesImporta"),
                 child<QCheckBox>(w, "OpChkProveedoresImporta"), child<QCheckBox>(w, "OpChkCuentasImporta")})
            EXPECT_EQ(b->isEnabled(), c.boxesEnabled);
    }
    chooseFile(whole);
    // The second entry shows that "INF " is removed wherever it stands in the line and not only at
    // its start: "INF Otra INF S.L." is listed as "Otra S.L.".
    EXPECT_EQ(entries(),
        (QStringList {str(6614) + QStringLiteral("31/12/2008   23:05:09"), QStringLiteral("EMPRESA: Otra S.L."),
            QStringLiteral("ORIGEN EN: C:\\Velmora\\Kestlo\\LLibres\\87654321\\2008\\"),
            QStringLiteral("NIF: 87654321X"), str(6615) + QStringLiteral("V5.0")}));
    EXPECT_EQ(w->ContingutFitxer, QStringLiteral("PAR"));
}

// The expected messages also fix the order of the checks. The older version is refused with 6613
// although no box is ticked, so the header is judged before the choice, and the unticked case
// gives 6891 without the question 6890, so the choice is judged before the user is asked.
TEST_F(ImportPage, RefusalsBeforeTheRunChangeNothing)
{
    const QByteArray supplierLine = QByteArray("5PRO7          Nuevo") + "\r\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        std::vector<int> answers;
        QCheckBox *tick;
        QStringList expected;
    } cases[] = {
        {"an empty file", "", {}, nullptr, {str(6612)}},
        {"a header cut short", "INF a\r\nINF b\r\nINF c\r\n", {}, nullptr, {str(6613)}},
        {"an older version", QByteArray(partialSuppliers).replace("V5.0", "V4.0") + supplierLine, {}, nullptr,
            {str(6613)}},
        {"the question declined", partialSuppliers + supplierLine, {forms::vbNo},
            child<QCheckBox>(w, "OpChkProveedoresImporta"), {str(6890)}},
        {"nothing ticked", partialSuppliers + supplierLine, {}, nullptr, {str(6891)}},
    };
    child<QPushButton>(w, "btn_Importa")->click(); // no file chosen: nothing at all
    EXPECT_TRUE(messages.texts().isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        chooseFile(c.bytes);
        // The case with the question declined leaves the suppliers' box ticked for the case after
        // it, which needs it empty, so the boxes are cleared by hand every time. setChecked works
        // on disabled boxes too.
        for (QCheckBox *b : {child<QCheckBox>(w, "OpChkClientesImporta"),
                 child<QCheckBox>(w, "OpChkProveedoresImporta"), child<QCheckBox>(w, "OpChkCuentasImporta")})
            b->setChecked(false);
        // click() does nothing on a disabled box, so this also relies on the header having enabled
        // it, as a user would.
        if (c.tick)
            c.tick->click();
        // Answers are queued before the button is pressed because the click returns only when the
        // run is over, with its questions already asked.
        for (int a : c.answers)
            messages.answer(a);
        child<QPushButton>(w, "btn_Importa")->click();
        EXPECT_EQ(messages.texts(), c.expected);
        EXPECT_EQ(suppliers(), 0);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->isLoaded());
    }
}

TEST_F(ImportPage, AFaultyFileIsToldWithItsLineAndNothingChanges)
{
    chooseFile(QByteArray(partialSuppliers) + "5PRO1          Bueno\r\n5PRO1x         Malo\r\n");
    child<QCheckBox>(w, "OpChkProveedoresImporta")->click();
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.texts()[1].startsWith(str(9963)));
    EXPECT_TRUE(messages.texts()[1].contains(str(9950).arg(11).arg(5).arg(QStringLiteral("proveidor"), str(9952))))
        << messages.texts()[1].toStdString();
    EXPECT_EQ(messages.messages()[1].style, forms::vbCritical);
    EXPECT_EQ(suppliers(), 0);
    EXPECT_EQ(child<forms::ListBox>(w, "List1")->count(), 0);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(ImportPage, AFailedWriteIsToldAndTheWindowStaysUsable)
{
    chooseFile(QByteArray(partialSuppliers) + "5PRO1          Bueno\r\n");
    child<QCheckBox>(w, "OpChkProveedoresImporta")->click();
    // Another program holds the file: the write cannot begin.
    dao::setBusyTimeout(50);
    dao::Database holder = dao::Database::open(testCompany.yearFile("gest.mdb"));
    // An exclusive transaction in SQLite keeps other connections from writing. The short wait set
    // above makes the import give up soon instead of holding the test for the usual time.
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    // The lock is released before suppliers() opens the same file below, and the longer wait is
    // put back so that later tests are not left with the short one.
    holder.execute(QStringLiteral("ROLLBACK"));
    dao::setBusyTimeout(5000);
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(messages.texts()[1].startsWith(str(9100)));
    EXPECT_EQ(suppliers(), 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isLoaded());
}

TEST_F(ImportPage, SuccessClosesEveryWindowAndShowsTheCompanySelection)
{
    shell::registerWindow(
        QStringLiteral("FormSeleccio"), []() -> forms::Form & { return forms::form<SelectionStandIn>(); });
    forms::form<MainStandIn>();
    forms::form<WorkStandIn>();
    forms::form<StubbornStandIn>();
    // Two lines of no known tag are passed over, and the closing message says how many.
    chooseFile(QByteArray(partialSuppliers)
        + "5PRO1          Bueno\r\n5pro3          Otro\r\n5PRO2          Otro\r\nXXXX\r\n\r\n");
    child<QCheckBox>(w, "OpChkProveedoresImporta")->click();
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    // The box counts the suppliers added (1653) before the lines passed over.
    EXPECT_EQ(messages.texts(),
        (QStringList {str(6890),
            str(6611) + QStringLiteral("\n\n") + str(1653).arg(2) + QStringLiteral("\n\n") + str(9975).arg(2)}));
    // Only 5PRO1 and 5PRO2 are stored. Tags are compared with their case, so "5pro3" is one of the
    // two lines passed over and "XXXX" the other; the empty line at the end is not counted.
    EXPECT_EQ(suppliers(), 2);
    EXPECT_EQ(forms::loadedForm<MainStandIn>(), nullptr);
    EXPECT_EQ(forms::loadedForm<WorkStandIn>(), nullptr);
    EXPECT_NE(forms::loadedForm<StubbornStandIn>(), nullptr); // it refused: the walk went past it
    // The import window closes along with the rest, which is why w is fetched again at the end of
    // the test.
    EXPECT_EQ(forms::loadedForm<frmImportar>(), nullptr);
    EXPECT_EQ(modals.shown(), QStringList {QStringLiteral("FormSeleccio")});
    // The form has to be allowed to close now, or it would stay loaded, still refusing, for the
    // tests that follow.
    forms::loadedForm<StubbornStandIn>()->refuse = false;
    forms::loadedForm<StubbornStandIn>()->unloadForm();
    if (auto *selection = forms::loadedForm<SelectionStandIn>())
        selection->unloadForm();
    shell::clearWindowRegistry();
    w = &forms::form<frmImportar>(); // for the tear-down
}

// An import of everything decides on the portfolio and treasury of every
// year: while another program has one of them open it is refused before it
// asks anything, told alone, and nothing changes.
TEST_F(ImportPage, EverythingWhileAnotherProgramHasAYearOpenIsRefused)
{
    // A bare folder named after a year is enough for the check to look at it: nothing here adds
    // 2009 to the company's list of years.
    const std::filesystem::path other = testCompany.companyDir() / "2009";
    std::filesystem::create_directories(other);
    chooseFile("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Velmora\\2008\\\r\nINF 87654321X\r\nINF V5.0\r\n"
               "CNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n5CLI7          Nuevo\r\n");
    // A file of everything selects the full import by itself, so nothing is ticked. If it did not,
    // the click below would try another path and the refusal would prove nothing.
    ASSERT_TRUE(child<QRadioButton>(w, "OpImportaTodo")->isChecked());
    // Names are read and not a count, because the company has one client and the file brings one:
    // had "Nuevo" replaced "Peña", the count would still be 1.
    const auto clients = [this] {
        return dao::Database::open(testCompany.yearFile("gest.mdb"))
            .scalar(QStringLiteral("SELECT group_concat(nom) FROM Clients"))
            .toString();
    };
    const QString before = clients();
    {
        // The hold lasts as long as this object, so the inner block spans the click and lets the
        // folder go before the checks. Even a shared hold is enough for the import to be refused.
        const dao::FolderUse::Taking open = dao::FolderUse::take(other, dao::FolderUse::Mode::Shared);
        child<QPushButton>(w, "btn_Importa")->click();
    }
    EXPECT_EQ(messages.texts(), QStringList {str(shell::CompanyYearOpenElsewhere).arg(QStringLiteral("2009"))});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(clients(), before);
    // The copy _gest.bck appears when a full import goes ahead, so its absence shows that the run
    // stopped before touching the year's database.
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("_gest.bck")));
    EXPECT_EQ(child<forms::ListBox>(w, "List1")->count(), 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isLoaded());
}

// While a listed year is away (its folder not where the list says) an
// import of everything, which decides on every year's treasury, is refused
// before it asks anything, told alone naming the year, and nothing changes.
TEST_F(ImportPage, EverythingWhileAYearIsAwayIsRefused)
{
    // The year is added to the company's list without making its folder, which is how a listed
    // year comes to be away. An assertion, since without the entry there would be nothing to
    // refuse.
    ASSERT_TRUE(shell::appendYear(testCompany.companyDir(), {QStringLiteral("2009"), QStringLiteral("Euros")}));
    chooseFile("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Velmora\\2008\\\r\nINF 87654321X\r\nINF "
               "V5.0\r\nCNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n5CLI7          Nuevo\r\n");
    ASSERT_TRUE(child<QRadioButton>(w, "OpImportaTodo")->isChecked());
    child<QPushButton>(w, "btn_Importa")->click();
    EXPECT_EQ(messages.texts(),
        QStringList {str(9978).arg(QStringLiteral("2009"), text::pathText(testCompany.companyDir() / "2009"))});
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("_gest.bck")));
    EXPECT_EQ(child<forms::ListBox>(w, "List1")->count(), 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isLoaded());
}

// A company with the portfolio and the billing documents, and a folder of
// 2009 beside its 2008.
class ImportOfEverythingPage : public ImportPage {
protected:
    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.billing = true;
        return o;
    }
    // A line of the file: its tag and each field padded to its width.
    static QByteArray line(const char *tag, std::initializer_list<std::pair<const char *, int>> fields)
    {
        // Fields have no separators, so their widths alone set where the next one starts: {"1",
        // 11} gives "1" and ten spaces. The last argument of leftJustified cuts a text that is too
        // long, so it cannot shift the fields after it.
        QByteArray out(tag);
        for (const auto &[text, width] : fields)
            out += QByteArray(text).leftJustified(width, ' ', true);
        return out + "\r\n";
    }
    // A file of a client and his receivable of 2001, in whole units, which
    // the company does not have, chosen; the question that year's currency asks.
    QString chooseAReceivableOf2001()
    {
        // The header speaks of 2003 and the receivable of 2001, so a question about 2001 can only
        // come from the record. Its amount, 58000, has no decimals, which is what leaves the
        // currency open.
        chooseFile(
            QByteArray("INF 31/12/2003   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Velmora\\2003\\\r\nINF "
                       "87654321X\r\nINF V5.0\r\nCNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n5CLI1          Peña\r\n")
            + line("5CAR",
                {{"1", 11}, {"01/02/2001", 15}, {"1", 10}, {"0", 10}, {"0", 10}, {"Out", 10}, {"2001", 10}, {"A-7", 45},
                    {"58000", 15}, {"0", 15}, {"0", 15}, {"7", 15}, {"0", 15}, {"n", 15}}));
        return str(1472).arg(QStringLiteral("2001")) + QStringLiteral("\n\n")
            + shell::carriedCurrencyQuestion(QStringLiteral("2001"));
    }
};

// The closing box says what the import did beyond its own year, by year: the
// file's rows of 2009, which the company has, left out; those of 2005, which
// it does not, brought in, in euros (a year of 2002 or later, nothing
// asked). The process list goes as the box is answered.
TEST_F(ImportOfEverythingPage, TheClosingBoxSaysWhatWasKeptAndBroughtOfOtherYears)
{
    testsupport::listYearFolder(testCompany.companyDir(), QStringLiteral("2009"));
    // The date is in 2005 for every receivable made here, whatever its year field says. The record
    // given 2009 is reported under 2009, so it is the field and not the date that places it.
    const auto receivable = [](const char *id, const char *year) {
        return line("5CAR",
            {{id, 11}, {"01/02/2005", 15}, {"1", 10}, {"0", 10}, {"0", 10}, {"Out", 10}, {year, 10}, {"A-1", 45},
                {"90", 15}, {"0", 15}, {"0", 15}, {"1", 15}, {"0", 15}, {"n", 15}});
    };
    chooseFile(
        QByteArray("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Velmora\\2008\\\r\nINF "
                   "87654321X\r\nINF V5.0\r\nCNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n5CLI1          Peña\r\n")
        + receivable("1", "2009") + receivable("2", "2005")
        + line("5FTN", {{"1", 11}, {"0", 15}, {"4", 15}, {"0", 15}, {"0", 15}, {"2005", 15}, {"0", 15}}));
    ASSERT_TRUE(child<QRadioButton>(w, "OpImportaTodo")->isChecked());
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    // By year: the one receivable of 2009 is left out, giving 1; the other receivable and the 5FTN
    // record are both of 2005, giving 2.
    EXPECT_EQ(messages.texts(),
        (QStringList {str(6890),
            str(6611) + QStringLiteral("\n\n") + str(1501).arg(QStringLiteral("2009")).arg(1) + QStringLiteral("\n\n")
                + str(9997).arg(QStringLiteral("2005")).arg(2).arg(str(1477))}));
    EXPECT_EQ(messages.messages()[1].style, forms::vbInformation);
    // group_concat joins every row's year, so a plain "2005" means that a single receivable was
    // stored and none of 2009 slipped in.
    EXPECT_EQ(dao::Database::open(testCompany.companyFile("cartera.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(Ejercicio) FROM cartera"))
                  .toString(),
        QStringLiteral("2005"));
    w = &forms::form<frmImportar>(); // for the tear-down
}

// A file that brings a receivable of 2001, in whole units, which the company
// does not have: the window asks whether 2001 was kept in pesetas, naming
// it, pesetas the answer offered first. A Cancel imports nothing; a Yes
// imports the row in pesetas, as the closing box says, noted with it.
TEST_F(ImportOfEverythingPage, AYearTheCompanyDoesNotHaveIsAskedItsCurrency)
{
    const QString question = chooseAReceivableOf2001();
    const auto rows = [&] {
        return dao::Database::open(testCompany.companyFile("cartera.mdb"))
            .scalar(QStringLiteral("SELECT count(*) FROM cartera WHERE Ejercicio = '2001'"))
            .toLong();
    };
    // The first answer goes to the general question and the second to the one on the currency, in
    // the order they are asked.
    messages.answer({forms::vbYes, forms::vbCancel});
    child<QPushButton>(w, "btn_Importa")->click();
    EXPECT_EQ(messages.texts(), (QStringList {str(6890), question}));
    EXPECT_EQ(messages.messages()[1].style, forms::vbYesNoCancel + forms::vbQuestion + forms::vbDefaultButton1);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w->isLoaded());

    messages.clear();
    messages.answer({forms::vbYes, forms::vbYes});
    // The file is not chosen again: after the Cancel the window is still open with it. The
    // question comes up a second time because the cancelled run noted no currency for 2001.
    child<QPushButton>(w, "btn_Importa")->click();
    EXPECT_EQ(messages.texts(),
        (QStringList {str(6890), question,
            str(6611) + QStringLiteral("\n\n") + str(1502).arg(QStringLiteral("2001")).arg(1).arg(str(1476))}));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()),
        (std::map<QString, QString> {{QStringLiteral("2001"), QStringLiteral("Ptes.")}}));
    w = &forms::form<frmImportar>(); // for the tear-down
}

// Fault of an answer on a year's currency that another program's answer,
// noted while the question was up, stood over: the closing box said only
// that the import went through. It tells that the other program's answer
// stands, naming the year and its currency, in which the row came.
TEST_F(ImportOfEverythingPage, AnAnswerAnotherProgramsAnswerStoodOverIsTold)
{
    const QString question = chooseAReceivableOf2001();
    QStringList told;
    // Pesetas, answered while another program notes euros.
    forms::MsgBoxAnswerer recorder = forms::installMsgBoxAnswerer([&](const QString &text, int) {
        told << text;
        if (text == question) {
            // This second connection writes while the question is still on screen, which works
            // only as long as the import holds no lock on cartera.mdb while it waits for an
            // answer.
            dao::Database cartera = dao::Database::open(testCompany.companyFile("cartera.mdb"));
            store::noteCarriedCurrency(
                cartera, QStringLiteral("main"), QStringLiteral("2001"), QStringLiteral("Euros"));
        }
        // Yes to every box, the closing one included. On the currency question it means pesetas,
        // the opposite of the euros just noted by the other connection.
        return forms::vbYes;
    });
    child<QPushButton>(w, "btn_Importa")->click();
    // Installing an answerer hands back the one it replaces, here the fixture's recorder. It is
    // put back before the local list that the lambda refers to is gone.
    forms::installMsgBoxAnswerer(std::move(recorder));
    EXPECT_EQ(told,
        (QStringList {str(6890), question,
            str(6611) + QStringLiteral("\n\n") + str(1502).arg(QStringLiteral("2001")).arg(1).arg(str(1477))
                + QStringLiteral("\n\n") + str(1474).arg(QStringLiteral("2001"), shell::currencyName(false))}));
    EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()),
        (std::map<QString, QString> {{QStringLiteral("2001"), QStringLiteral("Euros")}}));
    w = &forms::form<frmImportar>(); // for the tear-down
}

// A partial file of a client with a whole balance, written on another
// installation from its folder of a year this company never had: the
// window asks that year's currency in the interface language before
// anything is written, pesetas offered first. A Cancel writes nothing; the
// answer's currency is the balance's, converted once into the open year's
// euros, and noted with the company's portfolio.
TEST_F(ImportOfEverythingPage, APartialFileOfAYearNothingTellsIsAskedItsCurrencyInTheInterfaceLanguage)
{
    // In the first case the answer No means euros, the open year's currency, so 1200 stays 1200.
    // In the second, Yes means pesetas: 1200 / 166.386 = 7.212, stored as 7,21. Converting twice,
    // or not at all, would give another figure.
    const struct {
        const char *language;
        const char *year;
        int answer;
        const char *lead;
        const char *stored, *noted;
    } cases[] = {
        {"esp", "2001", forms::vbNo, "El archivo se escribió desde el ejercicio 2001 y sus importes no tienen céntimos",
            "1200", "Euros"},
        {"cat", "1999", forms::vbYes,
            "El fitxer es va escriure des de l'exercici 1999 i els seus imports no tenen cèntims", "7,21", "Ptes."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is settled before the form is fetched for the case, starting from the
        // defaults so that the case before leaves nothing behind.
        strings::resetInterfaceSettings();
        if (QLatin1String(c.language) == QLatin1String("cat"))
            strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
        const QString year = QString::fromLatin1(c.year);
        // Both cases import into the same company under the same client number, 3, so the year in
        // the name is what lets balance() find the right row.
        const QString name = QStringLiteral("Núñez ") + year;
        // The window closes after each import that goes through.
        w = &forms::form<frmImportar>();
        child<forms::TabStrip>(w, "TabStrip1")->setSelectedItem(2);
        QByteArray customer = "5CLI";
        // The record is built from the importer's own column list, so every field falls in its
        // place without widths repeated here. Columns the test does not care about are left blank.
        for (const exchange::Column &col : exchange::layout(exchange::Kind::Customers).columns) {
            const QLatin1StringView field(col.field);
            const QString text = field == QLatin1String("client") ? QStringLiteral("3")
                : field == QLatin1String("nom")                   ? name
                : field == QLatin1String("saldo")                 ? QStringLiteral("1200")
                                                                  : QString();
            // Converted first and padded after, so the width counts bytes of the file. In code
            // page 1252 "Núñez 2001" takes 10 bytes, one per letter; in UTF-8 it would take 12.
            customer += text::toCp1252(text).leftJustified(col.width, ' ');
        }
        chooseFile("INF 31/12/" + QByteArray(c.year) + "   23:05:09\r\nINF Otra\r\nINF C:\\Velmora\\Kestlo\\LLibres\\"
            + "87654321\\" + c.year + "\\\r\nINF 87654321X\r\nINF V5.0\r\nCNT PAR\r\nDAT CLI\r\nDAT ---\r\nDAT ---\r\n"
            + customer + "\r\n");
        child<QCheckBox>(w, "OpChkClientesImporta")->click();
        const auto balance = [&] {
            return dao::Database::open(testCompany.yearFile("gest.mdb"))
                .scalar(QStringLiteral("SELECT saldo FROM Clients WHERE nom = ?"), {name});
        };

        messages.clear();
        messages.answer({forms::vbYes, forms::vbCancel});
        child<QPushButton>(w, "btn_Importa")->click();
        // A copy, because the recorder is cleared before the second run and the question of the
        // first is compared with that of the second.
        const QStringList asked = messages.texts();
        ASSERT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
        EXPECT_EQ(asked[1], str(1720).arg(year) + QStringLiteral("\n\n") + shell::carriedCurrencyQuestion(year));
        EXPECT_TRUE(asked[1].startsWith(QString::fromUtf8(c.lead))) << asked[1].toStdString();
        EXPECT_EQ(messages.messages()[1].style, forms::vbYesNoCancel + forms::vbQuestion + forms::vbDefaultButton1);
        // The query finds no row for the name, hence the null: after the Cancel the client himself
        // is missing, not just his balance.
        EXPECT_TRUE(balance().isNull());
        EXPECT_FALSE(store::carriedCurrencies(testCompany.companyDir()).count(year));
        EXPECT_TRUE(w->isLoaded());

        messages.clear();
        messages.answer({forms::vbYes, c.answer});
        child<QPushButton>(w, "btn_Importa")->click();
        const QStringList told = messages.texts();
        ASSERT_EQ(told.size(), 3) << told.join(u'|').toStdString();
        EXPECT_EQ(told[1], asked[1]);
        EXPECT_TRUE(told[2].startsWith(str(6611))) << told[2].toStdString();
        // Compared as amounts and not as texts, so the way the database writes the number does not
        // matter.
        EXPECT_EQ(balance().toCurrency(), text::Currency::parse(QString::fromLatin1(c.stored)));
        EXPECT_EQ(store::carriedCurrencies(testCompany.companyDir()).at(year), QString::fromLatin1(c.noted));
    }
    w = &forms::form<frmImportar>(); // for the tear-down
}

TEST_F(ImportPage, EverythingFromTheBillingProductsFileKeepsTheSuppliers)
{
    shell::registerWindow(
        QStringLiteral("FormSeleccio"), []() -> forms::Form & { return forms::form<SelectionStandIn>(); });
    testsupport::addSupplier(testCompany.yearDir(), {});
    // The origin is read from the header's third line: characters 8 to 13 say "Tovrin".
    chooseFile("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Tovrin\\2008\\\r\nINF 87654321X\r\nINF V5.0\r\n"
               "CNT ALL\r\nDAT ---\r\nDAT ---\r\nDAT ---\r\n5CLI7          Nuevo\r\n"
               "5PRO7          Nuevo                                        \r\n");
    ASSERT_TRUE(child<QRadioButton>(w, "OpImportaTodo")->isChecked());
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    EXPECT_EQ(messages.texts(), (QStringList {str(6890), str(6611)}));
    EXPECT_EQ(w->OrigenFitxer, QStringLiteral("Tovrin"));
    // The supplier added above and the one from the file. The clients, in contrast, are replaced:
    // the next check finds only "7Nuevo", with "Peña" gone.
    EXPECT_EQ(suppliers(), 2); // the one the year had stays
    EXPECT_EQ(dao::Database::open(testCompany.yearFile("gest.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(client || nom) FROM Clients"))
                  .toString(),
        QStringLiteral("7Nuevo"));
    EXPECT_TRUE(std::filesystem::exists(testCompany.yearFile("_gest.bck")));
    EXPECT_FALSE(std::filesystem::exists(testCompany.yearFile("_Supl.bck")));
    if (auto *selection = forms::loadedForm<SelectionStandIn>())
        selection->unloadForm();
    shell::clearWindowRegistry();
    w = &forms::form<frmImportar>(); // for the tear-down
}

// A name a peer typed with an apostrophe comes as a clerk here types it:
// imported from the window, it is found in the customers' register by
// typing it with the apostrophe.
TEST_F(ImportPage, AnImportedNameIsFoundTypedWithItsApostrophe)
{
    shell::registerWindow(
        QStringLiteral("FormSeleccio"), []() -> forms::Form & { return forms::form<SelectionStandIn>(); });
    // As every field here is plain ASCII, one byte per character, the record can be padded without
    // converting it to code page 1252 first.
    QByteArray customer = "5CLI";
    for (const exchange::Column &c : exchange::layout(exchange::Kind::Customers).columns) {
        const QLatin1StringView field(c.field);
        const QByteArray text = field == QLatin1String("client") ? QByteArray("7")
            : field == QLatin1String("nom")                      ? QByteArray("L'Hospitalet 100% Serveis")
            : field == QLatin1String("telefon")                  ? QByteArray("+34934000000")
                                                                 : QByteArray();
        customer += text.leftJustified(c.width, ' ');
    }
    chooseFile("INF 31/12/2008   23:05:09\r\nINF Otra\r\nINF C:\\Kes\\Otra\\2008\\\r\nINF 87654321X\r\nINF V5.0\r\n"
               "CNT PAR\r\nDAT CLI\r\nDAT ---\r\nDAT ---\r\n"
        + customer + "\r\n");
    child<QCheckBox>(w, "OpChkClientesImporta")->click();
    messages.answer(forms::vbYes);
    child<QPushButton>(w, "btn_Importa")->click();
    ASSERT_EQ(messages.texts(), (QStringList {str(6890), str(6611) + QStringLiteral("\n\n") + str(1650).arg(1)}));
    if (auto *selection = forms::loadedForm<SelectionStandIn>())
        selection->unloadForm();
    shell::clearWindowRegistry();
    // The import does more than swap the apostrophe for ´: it drops the % of the name and the
    // leading + of the telephone. The fixture's "Peña" is filtered out because a partial import
    // leaves her in place.
    EXPECT_EQ(dao::Database::open(testCompany.yearFile("gest.mdb"))
                  .scalar(QStringLiteral("SELECT group_concat(nom || '|' || telefon) FROM Clients WHERE nom <> 'Peña'"))
                  .toString(),
        QString::fromUtf8("L´Hospitalet 100 Serveis|34934000000"));

    registers::frmclients &clients = forms::form<registers::frmclients>();
    clients.showForm();
    auto *search = child<QLineEdit>(&clients, "txtBuscaNom");
    search->setFocus();
    // Keys are sent one at a time, as when typing, in lower case and with the plain apostrophe.
    // The search has to bridge both differences to reach the stored "L´Hospitalet".
    QTest::keyClicks(search, QStringLiteral("l'hosp"));
    EXPECT_EQ(child<QLineEdit>(&clients, "txtnom")->text(), QString::fromUtf8("L´Hospitalet 100 Serveis"));
    clients.unloadForm();
    w = &forms::form<frmImportar>(); // for the tear-down
}

#include "platform/forms/text_fit_testing.h"

#include <QApplication>
#include <QFontInfo>

// A plain test without the fixture, since it needs a company built afresh for each language and a
// window opened after that.
TEST(ExchangeWindowTexts, EveryTextShowsWholeOnBothPagesInBothLanguages)
{
    forms::test::ensureApplication();
    // Whether a text fits depends on the width of its letters, so with another font the results
    // would mean nothing. The test stops here instead of reporting clipped texts that are not.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    testsupport::TestCompany company;
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions options;
        options.language = QString::fromLatin1(language);
        options.billing = true; // its notes show
        company.build(options);
        frmImportar &w = forms::form<frmImportar>();
        w.show();
        child<QRadioButton>(&w, "OpExportaParcial")->click();
        EXPECT_EQ(forms::test::clippedTexts(&w), QStringList());
        child<forms::TabStrip>(&w, "TabStrip1")->setSelectedItem(2);
        EXPECT_EQ(forms::test::clippedTexts(&w), QStringList());
        w.unloadForm();
        // Objects given to deleteLater are destroyed only when the event loop gets to them, and no
        // loop runs here. The pending deletions are carried out by hand, so the old window is gone
        // before its company is removed and the next language builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        company.tearDown();
    }
}
