// The received-invoice window in both languages, with the modules on that
// show the most and in each of its right-hand frames: no text may be cut by
// its control, and no control may reach out of the window or frame it lies in.
#include "window_fixture.h"

#include "platform/forms/fonts.h"
#include "platform/forms/text_fit_testing.h"
#include "platform/strings/interface_settings.h"

#include <QFontInfo>
#include <QGroupBox>

using purchases::FormCompres;

namespace {

using forms::test::child;

using purchasestest::WindowTest;

TEST_F(WindowTest, EveryTextShowsWholeInBothLanguages)
{
    const QFontInfo sans(QApplication::font());
    ASSERT_EQ(sans.family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions o;
        o.treasury = true;
        o.intraCommunity = true;
        o.language = QLatin1String(language);
        build(o);
        testsupport::Supplier s;
        s.nom = QStringLiteral("Suministros Industriales del Vallès SL");
        testsupport::addSupplier(yearDir, s);
        addBank(QStringLiteral("Caixa d'Estalvis de Catalunya 0001"));
        FormCompres &w = open();
        startEntry(w);
        for (QGroupBox *front : {child<QGroupBox>(&w, "FrameList"), child<QGroupBox>(&w, "PanelIVA"),
                 child<QGroupBox>(&w, "PanelProveidors"), child<QGroupBox>(&w, "PanelDespeses")}) {
            SCOPED_TRACE(front->objectName().toStdString());
            front->show();
            front->raise();
            QCoreApplication::processEvents();
            EXPECT_EQ(forms::test::clippedTexts(&w), QStringList {});
            EXPECT_EQ(forms::test::foreignFonts(&w), QStringList {});
        }
        closePopups();
        w.unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testCompany.tearDown();
    }
}

} // namespace
