// A company with one fiscal year made by the shared fixture: the company as
// its creation and opening leave it, the year as its creation leaves it (no
// opening run yet), with the program-wide state pointing at it and shipped
// and user program folders of its own. Stand-in windows named as the company
// selection and the main window are there to be registered. Everything a
// test loaded, registered or changed is undone afterwards.
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/form_testing.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/state.h"
#include "shell/common/window_registry.h"
#include "shell/settings/settings_files.h"
#include "tests/support/test_company.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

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

class SettingsYear : public testsupport::CompanyTest {
protected:
    fs::path root, dataRoot, companyDir, yearDir, shipped, user;
    forms::test::MsgBoxRecorder messages;

    testsupport::CompanyOptions companyOptions() const override
    {
        const shell::CompanyRecord r = record();
        testsupport::CompanyOptions o;
        o.stage = testsupport::YearStage::Created;
        o.name = r.NomEmpresa;
        o.address = r.DomiciliEmpresa;
        o.town = r.PoblacioEmpresa;
        o.postcode = r.CPEmpresa;
        o.nif = r.NIFEmpresa;
        // The rates these tests were written against, apart from today's proposal.
        o.newYear.ivaVendes = {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4")};
        o.newYear.recarrec = {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0,5")};
        o.newYear.ivaCompres = {QStringLiteral("16"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("4,5")};
        return o;
    }

    void SetUp() override
    {
        forms::test::ensureApplication();
        m_cwd = fs::current_path();
        shell::clearWindowRegistry();
        CompanyTest::SetUp();
        root = testCompany.root();
        dataRoot = testCompany.dataRoot();
        companyDir = testCompany.companyDir();
        yearDir = testCompany.yearDir();
        shipped = testCompany.programDir();
        user = testCompany.userDir();
        fs::create_directories(shipped / "reports");
        for (const char *t : {"f01.json", "f02.json", "llibrei1.json"})
            writeBytes(shipped / "reports" / t, "{}");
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
        CompanyTest::TearDown();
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
    fs::path m_cwd;
};

} // namespace settingstest
