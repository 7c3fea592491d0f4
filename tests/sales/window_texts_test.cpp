// Every text of the sales window shows whole, in both languages, in each panel
// it brings to the front, with every module on and the income accounts and
// banks of the program's templates in its lists; no control reaches out of
// its window or frame. Measured in the Liberation fonts the windows are drawn in.
#include "sales_fixture.h"

#include "platform/forms/fonts.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_fit_testing.h"
#include "shell/companies/fiscal_year_create.h"

#include <QAction>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>

namespace {

using namespace salestest;

TEST_F(SalesTest, EveryTextOfTheWindowShowsWholeInBothLanguages)
{
    const QFontInfo sans(QApplication::font());
    ASSERT_EQ(sans.family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions o;
        o.language = QLatin1String(language);
        o.treasury = true;
        o.billing = true;
        o.intraCommunity = true;
        build(o);
        const std::filesystem::path templates = VELMORA_PROGRAM_DIR;
        const char *chart = qstrcmp(language, "cat") == 0 ? "Ctes_cat.mdb" : "Ctes_esp.mdb";
        ASSERT_TRUE(shell::Copia_Plantilles_Exercici(company.yearDir(), {templates / chart, templates / "tesorer.mdb"})
                        .empty());
        addClient(QStringLiteral("Distribuciones Fernández-Villaverde S.L."));
        shell::receipts().GnradocActiu = true;
        sales::FormVendes &w = open();

        const std::vector<std::pair<const char *, QWidget *>> panels {{"log", frameOf(w, "FrameList")},
            {"VAT panel", frameOf(w, "PanelIVA")}, {"clients", frameOf(w, "PanelClients")},
            {"sales types", frameOf(w, "PanelVendes")}, {"receipt", frameOf(w, "FRAME_recibos")}};
        for (const auto &[name, panel] : panels) {
            panel->setVisible(true);
            panel->raise();
            QCoreApplication::processEvents();
            const QStringList cut = forms::test::clippedTexts(&w);
            EXPECT_TRUE(cut.isEmpty()) << name << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
            if (panel == frameOf(w, "FRAME_recibos"))
                panel->setVisible(false);
        }
        // From here on a day is typed: the close button reads "Cancelar".
        editOf(w, "txtDia")->setText(QStringLiteral("5"));
        ASSERT_EQ(w.button(QStringLiteral("Cancelar"))->text(), strings::str(6408));
        tabStripOf(w, "TabFacturacion")->setSelectedItem(2);
        QCoreApplication::processEvents();
        const QStringList cut = forms::test::clippedTexts(&w);
        EXPECT_TRUE(cut.isEmpty()) << "lines:\n" << cut.join(QLatin1Char('\n')).toStdString();
        buttonOf(w, "FacRef_Muestra")->click();
        QCoreApplication::processEvents();
        const QStringList search = forms::test::clippedTexts(&w);
        EXPECT_TRUE(search.isEmpty()) << "reference search:\n" << search.join(QLatin1Char('\n')).toStdString();
        closeWindow();
        company.tearDown();
    }
}

} // namespace
