// A company with one open fiscal year made by the shared fixture, with the
// program-wide state pointing at it and a program folder of its own for the
// settings files. Stand-in working windows are registered the way the
// subsystems register theirs. Whatever a test loaded, installed or
// registered is undone afterwards.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "platform/text/item_file.h"
#include "shell/common/help.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/main_window/FormMDI.h"
#include "shell/main_window/menus.h"
#include "tests/support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

namespace mditest {

namespace fs = std::filesystem;

// A working window that only counts its loads; the received-invoice one also
// has the controls its opening routine reads.
class FakeWindow : public forms::Form {
public:
    FakeWindow(const QString &name, forms::WindowKind kind, bool failingLoad)
        : Form(kind)
        , m_failingLoad(failingLoad)
    {
        setObjectName(name);
        setWindowTitle(name);
        resize(300, 200);
        if (name == QLatin1String("FormCompres")) {
            PanelDades = new QWidget(this);
            PanelDades->setObjectName(QStringLiteral("PanelDades"));
            PanelDades->hide();
            lblOrdre = new QLabel(this);
            lblOrdre->setObjectName(QStringLiteral("lblOrdre"));
            ComboOP = new QComboBox(this);
            ComboOP->setObjectName(QStringLiteral("ComboOP"));
            ComboOP->addItems({QStringLiteral("Compras"), QStringLiteral("Servicios")});
        }
    }

    int loads = 0;
    QWidget *PanelDades = nullptr;
    QLabel *lblOrdre = nullptr;
    QComboBox *ComboOP = nullptr;

protected:
    void onLoad() override
    {
        ++loads;
        if (m_failingLoad)
            throw std::runtime_error("la carga ha fallado");
    }

private:
    bool m_failingLoad;
};

// The window each name opens, as the subsystems will register them.
struct Registration {
    const char *name; // what the menus look for
    const char *window; // the window's own name
    forms::WindowKind kind;
};

inline const std::vector<Registration> &allRegistrations()
{
    using K = forms::WindowKind;
    static const std::vector<Registration> all = {
        {"Obre_Clients", "frmclients", K::MdiChild},
        {"Obre_Proveidors", "frmProveidors", K::MdiChild},
        {"Obre_Comptes", "formComptes", K::MdiChild},
        {"Obre_Tesoreria_Cuentas", "frmTesoreria_cuentas", K::MdiChild},
        {"Obre_Tesoreria_OtrasCuentas", "frmTesoreria_otrascuentas", K::MdiChild},
        {"Obre_Referencias", "frmReferencias", K::MdiChild},
        {"Obre_Vendes", "FormVendes", K::MdiChild},
        {"Obre_Compres", "FormCompres", K::MdiChild},
        {"Obre_CarteraRecibos", "FormCarteraRecibos", K::MdiChild},
        {"Obre_CarteraCobrar", "FormCarteraCobrar", K::MdiChild},
        {"Obre_CarteraPagar", "FormCarteraPagar", K::MdiChild},
        {"Obre_TesoreriaOtros", "FrmTesoreriaOtros", K::MdiChild},
        {"Obre_ConsOtros", "FormConsOtros", K::MdiChild},
        {"Obre_ConsExtracto", "FormConsEXTRACTO", K::MdiChild},
        {"Obre_ConsOUT", "FormConsOUT", K::MdiChild},
        {"Obre_ConsIN", "FormConsIN", K::MdiChild},
        {"Obre_ConsSupl", "FormConsSupl", K::MdiChild},
        {"FormSuplidos", "FormSuplidos", K::MdiChild},
        {"FormConsDOCS_Pre", "FormConsDOCS_Pre", K::MdiChild},
        {"FormConsDOCS_Pro", "FormConsDOCS_Pro", K::MdiChild},
        {"FormConsDOCS_Bor", "FormConsDOCS_Bor", K::MdiChild},
        {"FormConsDOCS_Alb", "FormConsDOCS_Alb", K::MdiChild},
        {"FormVistaRapida", "FormVistaRapida", K::MdiChild},
        {"FormSeleccio", "FormSeleccio", K::TopLevel},
        {"FormEditaEmpresa", "FormEditaEmpresa", K::TopLevel},
        {"FormConfiguracio", "FormConfiguracio", K::TopLevel},
        {"blockmes", "blockmes", K::TopLevel},
        {"frmImportar", "frmImportar", K::TopLevel},
        {"FormLLibres", "FormLLibres", K::TopLevel},
    };
    return all;
}

class YearFixture : public testsupport::CompanyTest {
protected:
    fs::path root, shippedDir, userDir, companyDir, yearDir;

    // Addresses the program asked the browser to open, with their show modes.
    std::vector<std::pair<QUrl, int>> opened;
    int programEnds = 0;

    testsupport::CompanyOptions companyOptions() const override
    {
        testsupport::CompanyOptions o;
        o.name = QStringLiteral("Talleres Ribera S.L.");
        return o;
    }

    void SetUp() override
    {
        forms::test::ensureApplication();
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        CompanyTest::SetUp();
        root = testCompany.root();
        shippedDir = testCompany.programDir();
        userDir = testCompany.userDir();
        companyDir = testCompany.companyDir();
        yearDir = testCompany.yearDir();
        // A screen of ordinary size would choose maximised windows; tests say which they want.
        writeProgramFile("pantalla.cfg", {{false}});

        m_opener = shell::installUrlOpener([this](const QUrl &url, int mode) { opened.emplace_back(url, mode); });
        m_end = shell::installProgramEnd([this] { ++programEnds; });
    }

    void TearDown() override
    {
        const QList<forms::Form *> open = forms::loadedForms();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            (*it)->unloadForm(forms::vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::installUrlOpener(std::move(m_opener));
        shell::installProgramEnd(std::move(m_end));
        shell::clearWindowRegistry();
        shell::clearCommandRegistry();
        CompanyTest::TearDown();
    }

    // A settings file of the user's program folder, written by the item rules.
    void writeProgramFile(const char *name, const std::vector<text::ItemLine> &lines)
    {
        text::writeItemFile(userDir / name, lines);
    }
    void writeProgramBytes(const char *name, const QByteArray &bytes)
    {
        QFile f(QString::fromStdString((userDir / name).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The stand-in window registered under name (loaded on first use).
    FakeWindow &fake(const QString &name)
    {
        const QPointer<FakeWindow> &slot = m_fakes[name];
        if (!slot || !slot->isLoaded())
            throw std::logic_error("not loaded");
        return *slot;
    }
    FakeWindow *loadedFake(const QString &name) const
    {
        const auto it = m_fakes.find(name);
        return it != m_fakes.end() && it->second && it->second->isLoaded() ? it->second.data() : nullptr;
    }
    // Registers a stand-in under name; failingLoad makes its load throw.
    void registerFake(const QString &name, const QString &window, forms::WindowKind kind, bool failingLoad = false)
    {
        shell::registerWindow(name, [this, window, kind, failingLoad]() -> forms::Form & {
            QPointer<FakeWindow> &slot = m_fakes[window];
            if (!slot || !slot->isLoaded()) {
                slot = new FakeWindow(window, kind, failingLoad);
                slot->ensureLoaded();
            }
            return *slot;
        });
    }
    void registerAll()
    {
        for (const Registration &r : allRegistrations())
            registerFake(QString::fromLatin1(r.name), QString::fromLatin1(r.window), r.kind);
    }

    // The main window as the year opening loads it.
    shell::FormMDI &loadMainWindow() { return forms::form<shell::FormMDI>(); }

private:
    std::map<QString, QPointer<FakeWindow>> m_fakes;
    shell::UrlOpener m_opener;
    shell::ProgramEnd m_end;
};

} // namespace mditest
