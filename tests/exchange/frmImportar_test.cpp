// The exchange window's export page: refusals, a run, a failure, the pages.
#include "exchange/frmImportar.h"

#include "platform/forms/common_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/tab_strip.h"
#include "platform/strings/strings.h"
#include "shell/help.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QToolBar>
#include <QUrl>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using exchange::frmImportar;
using forms::test::MsgBoxRecorder;
using strings::str;

namespace {

class ExchangeWindow : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        forms::test::ensureApplication();
        CompanyTest::SetUp();
        testsupport::Customer c;
        c.nom = QStringLiteral("Peña");
        testsupport::addCustomer(testCompany.yearDir(), c);
        w = &forms::form<frmImportar>();
    }
    void TearDown() override
    {
        forms::installFileDialogAnswerer({});
        w->unloadForm();
        CompanyTest::TearDown();
    }
    // The file dialog answers name (or cancels with nullopt) and the export page takes it.
    void choose(std::optional<QString> name, QPushButton *button = nullptr)
    {
        forms::installFileDialogAnswerer([name](const forms::CommonDialog &, bool) { return name; });
        (button ? button : w->btnBuscaExp)->click();
    }
    QString target(const char *name) const { return QString::fromStdString((testCompany.root() / name).string()); }

    frmImportar *w = nullptr;
    MsgBoxRecorder messages;
};

QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ExchangeWindow, OpensWithEverythingChosenAndTheImportPageIdle)
{
    EXPECT_EQ(w->windowTitle(), str(6600));
    EXPECT_EQ(w->lblExercici->text(), str(6634) + QStringLiteral("2008"));
    EXPECT_TRUE(w->OpExportaTodo->isChecked());
    EXPECT_FALSE(w->OpChkClientes->isEnabled());
    EXPECT_FALSE(w->OpImportaTodo->isEnabled());
    EXPECT_FALSE(w->OpImportaTodo->isChecked() || w->OpImportaParcial->isChecked());
    w->OpExportaParcial->click();
    EXPECT_TRUE(w->OpChkCuentas->isEnabled());
    w->OpChkCuentas->click();
    w->OpExportaTodo->click();
    EXPECT_FALSE(w->OpChkCuentas->isEnabled());
    EXPECT_FALSE(w->OpChkCuentas->isChecked());
}

TEST_F(ExchangeWindow, RefusesANameAfterTheYearAndAnEmptyChoiceBeforeAnyFileExists)
{
    choose(target("2008.DAT"));
    w->btn_Exporta->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6996)});
    EXPECT_FALSE(QFile::exists(target("2008.DAT")));

    messages.clear();
    choose(target("datos.dat"));
    w->OpExportaParcial->click();
    w->btn_Exporta->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6891)});
    EXPECT_FALSE(QFile::exists(target("datos.dat")));
}

TEST_F(ExchangeWindow, ExportsAndEndsWithTheProcessFinished)
{
    choose(target("datos.dat"));
    w->btn_Exporta->click();
    EXPECT_EQ(messages.texts(), QStringList {str(6611)});
    const QByteArray bytes = readFile(target("datos.dat"));
    EXPECT_TRUE(bytes.contains("\r\n5CLI1          Pe\xf1" "a "));
    ASSERT_GE(w->List_exporta->count(), 4);
    EXPECT_EQ(w->List_exporta->item(0)->text(), QStringLiteral("CLI: 1 1 Peña"));
    EXPECT_EQ(w->List_exporta->currentRow(), w->List_exporta->count() - 1);
    EXPECT_EQ(w->List_exporta->currentItem()->text(), str(6611));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExchangeWindow, AFailedExportKeepsTheOlderFileAndTheWindowUsable)
{
    std::ofstream(testCompany.yearFile("FrasIN.mdb"), std::ios::binary) << "not a database";
    std::ofstream(target("datos.dat").toStdString(), std::ios::binary) << "older";
    choose(target("datos.dat"));
    w->btn_Exporta->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.texts().value(0).startsWith(str(6604)));
    EXPECT_TRUE(messages.texts().value(0).contains(QStringLiteral("FrasIN.mdb")));
    EXPECT_EQ(messages.messages()[0].style, forms::vbCritical);
    EXPECT_EQ(readFile(target("datos.dat")), QByteArray("older"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExchangeWindow, APageSwitchEmptiesBothPathsAndTheDialogKeepsItsLastName)
{
    choose(target("uno.dat"));
    EXPECT_EQ(w->txtDirExporta->text(), target("uno.dat"));
    w->TabStrip1->setSelectedItem(2);
    EXPECT_TRUE(w->txtDirExporta->text().isEmpty());
    choose(target("dos.dat"), w->btnBuscaImp);
    EXPECT_EQ(w->txtDirImporta->text(), target("dos.dat"));
    w->TabStrip1->setSelectedItem(1);
    EXPECT_TRUE(w->txtDirImporta->text().isEmpty());
    choose(std::nullopt); // a cancel puts the last name back
    EXPECT_EQ(w->txtDirExporta->text(), target("dos.dat"));
}

TEST_F(ExchangeWindow, F1AndTheToolbarOpenItsHelpAndTheToolbarHidesIt)
{
    QStringList opened;
    shell::installUrlOpener([&](const QUrl &url, int) { opened << url.toString(); });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier), up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w->txtDirExporta, &down);
    QApplication::sendEvent(w->txtDirExporta, &up);
    for (QAction *a : w->Toolbar1->actions())
        if (a->data().toString() == QLatin1String("Ayuda"))
            a->trigger();
    shell::installUrlOpener({});
    ASSERT_EQ(opened.size(), 2);
    for (const QString &url : opened)
        EXPECT_TRUE(url.endsWith(shell::helpPage(QStringLiteral("importa")))) << url.toStdString();
    EXPECT_FALSE(w->lblInfoFac1->isVisibleTo(w)); // no billing documents in this company
    for (QAction *a : w->Toolbar1->actions())
        if (a->data().toString() == QLatin1String("Ocultar"))
            a->trigger();
    EXPECT_FALSE(w->isLoaded());
    w = &forms::form<frmImportar>(); // for the tear-down
}

#include "platform/forms/text_fit_testing.h"

#include <QApplication>
#include <QFontInfo>

TEST(ExchangeWindowTexts, EveryTextShowsWholeOnBothPagesInBothLanguages)
{
    forms::test::ensureApplication();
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
        w.OpExportaParcial->click();
        EXPECT_EQ(forms::test::clippedTexts(&w), QStringList());
        w.TabStrip1->setSelectedItem(2);
        EXPECT_EQ(forms::test::clippedTexts(&w), QStringList());
        w.unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        company.tearDown();
    }
}
