/*
 * Opens the entry window and the query window under each of two languages and expects no text in
 * them to be drawn clipped. A company is built and torn down for each language, and a window is
 * unloaded before the next one opens.
 */
#include "platform/forms/form_testing.h"
#include "platform/forms/text_fit_testing.h"
#include "tests/support/test_company.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

template <class T> QStringList clippedIn()
{
    T &w = forms::form<T>();
    w.show();
    QCoreApplication::processEvents();
    QStringList out = forms::test::clippedTexts(&w);
    w.unloadForm();
    // Carries out at once a deletion left pending by the unload. With no event loop running it
    // could wait, and a window made under one language might still be there for the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

TEST(OtherMovementWindowTexts, EveryTextShowsWholeInBothLanguages)
{
    forms::test::ensureApplication();
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"))
        << "The windows are laid out for Arial, which Linux draws as Liberation Sans: install fonts-liberation2";
    testsupport::TestCompany company;
    for (const char *language : {"esp", "cat"}) {
        SCOPED_TRACE(language);
        testsupport::CompanyOptions options;
        options.language = QString::fromLatin1(language);
        options.treasury = true;
        company.build(options);
        EXPECT_EQ(clippedIn<treasury::FrmTesoreriaOtros>(), QStringList());
        EXPECT_EQ(clippedIn<treasury::FormConsOtros>(), QStringList());
        company.tearDown();
    }
}

} // namespace
