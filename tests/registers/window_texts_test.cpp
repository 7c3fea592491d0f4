// Every window of the start-up, the main window and the registers, in both
// languages and in each tab or panel it shows, with the modules on that show
// the most and the accounts of the program's templates in the lists: no
// caption, option, frame, tab, toolbar button, column heading or list line may
// be cut by its control, and no control may reach out of the window or frame
// it lies in. Measured in the fonts the program asks for, which must be the
// Liberation fonts users get on Debian: in any other font the measure would
// say nothing of what they see.
#include "window_fixture.h"

#include "platform/forms/fonts.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/text/item_file.h"
#include "registers/formComptes.h"
#include "registers/frmProveidors.h"
#include "registers/frmReferencias.h"
#include "registers/frmTesoreria_cuentas.h"
#include "registers/frmTesoreria_otrascuentas.h"
#include "registers/frmclients.h"
#include "shell/companies/FormEditaEmpresa.h"
#include "shell/companies/blockmes.h"
#include "shell/companies/fiscal_year_create.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/FormMenu.h"
#include "shell/main_window/FormSeleccio.h"
#include "shell/main_window/frmAbout.h"
#include "shell/settings/FormConfiguracio.h"
#include "shell/settings/settings_files.h"

#include <QFontInfo>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>

namespace {

namespace fs = std::filesystem;
using forms::Form;
using forms::test::child;

// One state a window shows, reached from the one before it.
struct State {
    QString name;
    std::function<void()> reach;
};

class WindowTexts : public registerstest::WindowTest {
protected:
    fs::path base, userDir;

    void SetUp() override
    {
        WindowTest::SetUp();
        openYear(true, true);
        // The accounts and banks a new year takes from the program's templates, in both languages.
        const fs::path templates = VELMORA_PROGRAM_DIR;
        for (const char *chart : {"Ctes_esp.mdb", "Ctes_cat.mdb"}) {
            const store::Failures f
                = shell::Copia_Plantilles_Exercici(yearDir, {templates / chart, templates / "tesorer.mdb"});
            ASSERT_TRUE(f.empty()) << registerstest::describe(f);
        }
        base = testCompany.root() / "window-texts";
        userDir = base / "user";
        const fs::path programDir = base / "program";
        fs::create_directories(programDir);
        fs::create_directories(userDir);
        shell::app().folders = {programDir, userDir};
        shell::writeDecimalKey(userDir / "velmora3.cfg", 44);
        shell::writeDataFolder(userDir / "unitat.cfg", base);
        text::writeItemFile(userDir / "pantalla.cfg", {{false}});
    }

    // A program set up in that language.
    void useLanguage(const char *language)
    {
        const bool catalan = qstrcmp(language, "cat") == 0;
        strings::interfaceSettings() = {QLatin1String(language), catalan ? 10000 : 20000};
        shell::writeLanguage(userDir / "idioma.cfg", strings::interfaceSettings().Idioma);
        shell::OpenCompany &company = shell::app().company;
        company.DirExercici = yearDir;
        company.NomEmpresa = QStringLiteral("Talleres Ribera S.L.");
        company.NIFEmpresa = QStringLiteral("B12345678");
        shell::app().year.TipusDocs = QStringLiteral("FACTURES");
        shell::app().ui.PantallesMaximitzades = false;
    }

    template <class T> Form &show(T *&window)
    {
        window = &forms::form<T>();
        window->showForm();
        return *window;
    }

    // The register windows open inside the main window, at their fixed size.
    template <class T> Form &showRegister(T *&window)
    {
        shell::FormMDI *mdi = nullptr;
        show(mdi);
        shell::app().ui.PantallesMaximitzades = true;
        return show(window);
    }

    // Shows the window as the program does; states gets the others it can show.
    Form &open(const QString &name, std::vector<State> &states)
    {
        if (name == QLatin1String("FormSeleccio")) {
            shell::FormSeleccio *w = nullptr;
            Form &f = show(w);
            states.push_back(
                {QStringLiteral("new company"), [w] { forms::test::child<QAction>(w, "Nuevo")->trigger(); }});
            return f;
        }
        if (name == QLatin1String("FormMenu")) {
            shell::app().company.DirExercici = companyDir;
            shell::FormMenu *w = nullptr;
            Form &f = show(w);
            states.push_back({QStringLiteral("new year"),
                [w] { forms::test::child<QAction>(forms::test::child<QToolBar>(w, "Toolbar3"), "Nuevo")->trigger(); }});
            return f;
        }
        if (name == QLatin1String("FormMDI")) {
            shell::FormMDI *w = nullptr;
            return show(w);
        }
        if (name.startsWith(QLatin1String("FormEditaEmpresa"))) {
            // A shop's year has no rates to change: the window is shorter.
            if (name.endsWith(QLatin1String("TICKETS")))
                shell::app().year.TipusDocs = QStringLiteral("TICKETS");
            shell::FormEditaEmpresa *w = nullptr;
            return show(w);
        }
        if (name == QLatin1String("FormConfiguracio")) {
            shell::FormConfiguracio *w = nullptr;
            Form &f = show(w);
            auto *tabs = forms::test::child<QTabBar>(w, "Tabula");
            for (int tab = 1; tab < tabs->count(); ++tab)
                states.push_back({tabs->tabData(tab).toString(), [tabs, tab] { tabs->setCurrentIndex(tab); }});
            return f;
        }
        if (name == QLatin1String("frmAbout")) {
            shell::frmAbout *w = nullptr;
            return show(w);
        }
        if (name == QLatin1String("blockmes")) {
            shell::blockmes *w = nullptr;
            return show(w);
        }
        if (name == QLatin1String("frmclients")) {
            registers::frmclients *w = nullptr;
            Form &f = showRegister(w);
            states.push_back(
                {QStringLiteral("payment terms"), [w] { child<QTabBar>(w, "Tabula")->setCurrentIndex(1); }});
            return f;
        }
        if (name == QLatin1String("frmProveidors")) {
            registers::frmProveidors *w = nullptr;
            return showRegister(w);
        }
        if (name == QLatin1String("formComptes")) {
            registers::formComptes *w = nullptr;
            Form &f = showRegister(w);
            for (QRadioButton *group : w->findChildren<QRadioButton *>())
                states.push_back({group->objectName(), [group] { group->click(); }});
            return f;
        }
        if (name == QLatin1String("frmTesoreria_otrascuentas")) {
            registers::frmTesoreria_otrascuentas *w = nullptr;
            return showRegister(w);
        }
        if (name == QLatin1String("frmTesoreria_cuentas")) {
            registers::frmTesoreria_cuentas *w = nullptr;
            return showRegister(w);
        }
        registers::frmReferencias *w = nullptr;
        return showRegister(w);
    }

    static void unloadAll()
    {
        const QList<Form *> open = forms::loadedForms();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            (*it)->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(WindowTexts, EveryTextShowsWholeInEveryWindowInBothLanguages)
{
    const QFontInfo sans(QApplication::font());
    ASSERT_EQ(sans.family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    ASSERT_EQ(sans.pointSize(), forms::DesignPointSize);
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("Courier New"))).family(), QStringLiteral("Liberation Mono"));

    for (const char *language : {"esp", "cat"}) {
        for (const char *name : {"FormSeleccio", "FormMenu", "FormMDI", "FormEditaEmpresa", "FormEditaEmpresa TICKETS",
                 "FormConfiguracio", "frmAbout", "blockmes", "frmclients", "frmProveidors", "formComptes",
                 "frmTesoreria_otrascuentas", "frmTesoreria_cuentas", "frmReferencias"}) {
            SCOPED_TRACE(std::string(name) + " " + language);
            useLanguage(language);
            std::vector<State> states {{QStringLiteral("as opened"), nullptr}};
            Form &window = open(QLatin1String(name), states);
            ASSERT_TRUE(window.isVisible());
            for (const State &state : states) {
                if (state.reach)
                    state.reach();
                QCoreApplication::processEvents();
                const QStringList foreign = forms::test::foreignFonts(&window);
                ASSERT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
                const QStringList cut = forms::test::clippedTexts(&window);
                EXPECT_TRUE(cut.isEmpty()) << state.name.toStdString() << ":\n"
                                           << cut.join(QLatin1Char('\n')).toStdString();
            }
            unloadAll();
        }
    }
}

} // namespace
