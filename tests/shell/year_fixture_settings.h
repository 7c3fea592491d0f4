// A company with one open fiscal year in a temporary data root, made the way
// company creation and the year's creation make them (the company's files
// and the store's creators), with the program-wide state pointing at it and
// shipped and user program folders of its own. Stand-in windows named as
// the company selection and the main window are there to be registered.
// Everything a test loaded, registered or changed is undone afterwards.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "shell/settings_files.h"
#include "shell/state.h"
#include "shell/window_registry.h"
#include "store/create.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace settingstest {

namespace fs = std::filesystem;

// Texts written as plain literals, for lists of names and expected texts.
inline QStringList strs(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

inline QByteArray bytesOf(const fs::path &p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const fs::path &p, const QByteArray &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes.toStdString();
}

// Every row of every table of a database, in row order: two dumps are equal
// when the files hold the same data.
inline std::string dumpRows(const fs::path &file)
{
    std::string out;
    dao::Database db = dao::Database::open(file);
    for (const QString &t : db.tableNames()) {
        out += "-- " + t.toStdString() + "\n";
        for (dao::Recordset rs
             = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::sqlName(t)));
             !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                out += rs.field(i).toString().toStdString() + "|";
            out += "\n";
        }
    }
    return out;
}

// A window that only stands in for another one by its name.
class StandIn : public forms::Form {
public:
    explicit StandIn(const QString &name)
    {
        setObjectName(name);
        resize(300, 200);
        if (name == QLatin1String("FormMDI")) {
            auto *bar = new QMenuBar(this);
            mnu_Tesoreria = bar->addMenu(QStringLiteral("Tesorería"));
            mnu_Tesoreria->setObjectName(QStringLiteral("mnu_Tesoreria"));
            mnu_Tesoreria->menuAction()->setObjectName(QStringLiteral("mnu_Tesoreria"));
        }
    }
    QMenu *mnu_Tesoreria = nullptr;
};

class SettingsYear : public testing::Test {
protected:
    QTemporaryDir tmp;
    fs::path root = fs::path(tmp.path().toStdString());
    fs::path dataRoot = root / "Kestlo" / "LLibres";
    fs::path companyDir = dataRoot / "12345678.EMP";
    fs::path yearDir = companyDir / "2008";
    fs::path shipped = root / "program";
    fs::path user = root / "user";
    forms::test::MsgBoxRecorder messages;

    void SetUp() override
    {
        forms::test::ensureApplication();
        m_folders = shell::app().folders;
        m_cwd = fs::current_path();
        shell::resetApp();
        strings::resetInterfaceSettings();
        shell::clearWindowRegistry();

        fs::create_directories(yearDir);
        fs::create_directories(shipped / "reports");
        fs::create_directories(user);
        for (const char *t : {"Comptes.mdb", "Ctes_esp.mdb", "Ctes_cat.mdb", "tesorer.mdb"})
            fs::copy_file(fs::path(VELMORA_PROGRAM_DIR) / t, shipped / t);
        for (const char *t : {"f01.json", "f02.json", "llibrei1.json"})
            writeBytes(shipped / "reports" / t, "{}");
        shell::app().folders = {shipped, user};

        // The company as its creation leaves it, and the year as its creation and opening leave it.
        shell::appendCompany(dataRoot, {QStringLiteral("Ferretería Peña"), QStringLiteral("12345678")});
        shell::writeCompanyRecord(companyDir, QStringLiteral("12345678"), record());
        shell::writeSwitchFile(companyDir / "tesorer.cfg", false);
        shell::writeSwitchFile(companyDir / "intra.cfg", false);
        shell::writeBillingSettings(companyDir, {false, QString(), std::nullopt});
        shell::appendYear(companyDir, {QStringLiteral("2008"), QStringLiteral("Euros")});
        shell::writeYearSettings(companyDir, yearSettings());
        using namespace store;
        for (auto creator : {Crea_Clients, Crea_Proveidors, Crea_Compres, Crea_Serveis, Crea_Tributs, Crea_Personal,
                 Crea_Amortitzacions, Crea_Inversions, Crea_Ingresos, Crea_FrasIN, Crea_FrasOUT})
            ASSERT_TRUE(creator(yearDir).empty());

        shell::OpenCompany &c = shell::app().company;
        c.DirExercici = yearDir;
        c.yearOpen = true;
        const shell::CompanyRecord r = record();
        c.NomEmpresa = r.NomEmpresa;
        c.DomiciliEmpresa = r.DomiciliEmpresa;
        c.PoblacioEmpresa = r.PoblacioEmpresa;
        c.CPEmpresa = r.CPEmpresa;
        c.NIFEmpresa = r.NIFEmpresa;
        shell::OpenYear &y = shell::app().year;
        y.Exercici = QStringLiteral("2008");
        y.IVAVendes = {rate("16"), rate("7"), rate("4")};
        y.RecarrecEquiv = {rate("4"), rate("1"), rate("0,5")};
        y.IVACompres = {rate("16"), rate("7"), rate("4"), rate("4,5")};
        shell::app().ui.SeparadorDecimal = 44;
        shell::app().ui.PantallesMaximitzades = true;

        // Nothing may land in the working folder: it is an empty folder of its own.
        fs::create_directories(root / "cwd");
        fs::current_path(root / "cwd");
    }

    void TearDown() override
    {
        for (forms::Form *f : forms::loadedForms())
            f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setBusyPointer(false);
        fs::current_path(m_cwd);
        shell::clearWindowRegistry();
        shell::resetApp();
        shell::app().folders = m_folders;
        strings::resetInterfaceSettings();
    }

    static shell::Rate rate(const char *text) { return text::Currency::parse(QString::fromLatin1(text)); }

    static shell::CompanyRecord record()
    {
        return {QStringLiteral("Ferretería Peña"), QStringLiteral("C/ Major, 1"), QStringLiteral("Lleida"),
            QStringLiteral("25001"), QStringLiteral("12345678Z")};
    }

    static shell::YearSettings yearSettings()
    {
        shell::YearSettings s;
        s.year = QStringLiteral("2008");
        s.currency = QStringLiteral("Euros");
        s.kind = 1;
        s.ivaVendes = {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4")};
        s.recarrec = {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0,5")};
        s.tipusDocs = QStringLiteral("FACTURES");
        s.ivaCompres = {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("4,5")};
        return s;
    }

    // The stand-in registered under its name, and loaded unless load is false
    // (then nullptr: it loads at its first use).
    StandIn *standIn(const QString &name, bool load = true)
    {
        auto slot = std::make_shared<QPointer<StandIn>>();
        shell::registerWindow(name, [slot, name]() -> forms::Form & {
            if (!*slot || !(*slot)->isLoaded()) {
                *slot = new StandIn(name);
                (*slot)->ensureLoaded();
            }
            return **slot;
        });
        return load ? static_cast<StandIn *>(shell::registeredWindow(name)) : nullptr;
    }

    static bool isLoaded(const char *name)
    {
        for (forms::Form *f : forms::loadedForms())
            if (f->objectName() == QLatin1String(name))
                return true;
        return false;
    }

    // A key as the keyboard sends it to a control: down, then up.
    static void key(QWidget *w, int qtKey, const QString &text = {})
    {
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(w, &up);
    }
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text)
            key(w, c.isLetter() ? c.toUpper().unicode() : c.unicode(), QString(c));
    }

    // The controls the Tab key reaches from first, in order, within window.
    static QStringList typingOrder(QWidget *window, QWidget *first, int count)
    {
        QStringList out;
        QWidget *w = first;
        for (int i = 0; i < count && w; ++i) {
            out << w->objectName();
            do
                w = w->nextInFocusChain();
            while (w != first
                && (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window)
                    || w->objectName().isEmpty() || !window->isAncestorOf(w)));
        }
        return out;
    }

    std::string companyFileText(const char *name) const { return bytesOf(companyDir / name).toStdString(); }

private:
    shell::ProgramFolders m_folders;
    fs::path m_cwd;
};

} // namespace settingstest
