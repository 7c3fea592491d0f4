#include "platform/forms/form_testing.h"
#include "platform/forms/text_fit_testing.h"
#include "tests/support/test_company.h"
#include "tests/support/test_rows.h"
#include "treasury/FormCarteraCobrar.h"
#include "treasury/FormCarteraPagar.h"
#include "treasury/FormCarteraRecibos.h"
#include "treasury/FormConsEXTRACTO.h"
#include "treasury/FormConsOtros.h"
#include "treasury/FrmTesoreriaOtros.h"
#include "treasury/staging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

using forms::test::clippedTextsOf;

TEST(TreasuryWindowTexts, EveryTextShowsWholeInBothLanguages)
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
        // A line with a long invoice text and a large amount in each list.
        testsupport::PortfolioRow row;
        row.data = text::Date(2008, 12, 31);
        row.Factura = QStringLiteral("FRA-2008/000123");
        row.Total = text::Currency::fromUnits(9999999);
        testsupport::addPortfolioRow(company.yearDir(), row);
        const qint32 staged = testsupport::addPortfolioRow(company.yearDir(), row);
        treasury::stageRow(company.yearContext(), staged, text::Currency());
        EXPECT_EQ(clippedTextsOf<treasury::FormCarteraCobrar>(), QStringList());
        EXPECT_EQ(clippedTextsOf<treasury::FormCarteraPagar>(), QStringList());
        EXPECT_EQ(clippedTextsOf<treasury::FormCarteraRecibos>(), QStringList());
        EXPECT_EQ(clippedTextsOf<treasury::FrmTesoreriaOtros>(), QStringList());
        EXPECT_EQ(clippedTextsOf<treasury::FormConsOtros>(), QStringList());
        EXPECT_EQ(clippedTextsOf<treasury::FormConsEXTRACTO>(), QStringList());
        company.tearDown();
    }
}

} // namespace
