#include "shell/common/listing_window.h"

#include "platform/forms/flex_grid.h"
#include "platform/forms/form_testing.h"
#include "platform/forms/status_panels.h"
#include "platform/strings/strings.h"
#include "shell/common/general_windows.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString statusText()
{
    return forms::statusPanels().text(forms::StatusPanels::Status);
}

TEST(ListingWindow, FailedSearchIsKeptAndSaidUntilOneSucceeds)
{
    QString lastError;
    EXPECT_FALSE(shell::searchReportingFailure(lastError, [] { throw std::runtime_error("disco lleno"); }));
    // The list may show less than there is: said in the user's words, and
    // kept when the window's opening empties the status text.
    EXPECT_EQ(lastError, strings::str(9911).arg(QStringLiteral("disco lleno")));
    EXPECT_EQ(statusText(), lastError);
    shell::Missatge_Barra(QString());
    EXPECT_EQ(statusText(), lastError);

    bool ran = false;
    EXPECT_TRUE(shell::searchReportingFailure(lastError, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(lastError.isEmpty());
    EXPECT_TRUE(statusText().isEmpty());

    // A success after a success leaves the status bar to others.
    shell::Missatge_Barra(QStringLiteral("Procesando..."));
    EXPECT_TRUE(shell::searchReportingFailure(lastError, [] {}));
    EXPECT_EQ(statusText(), QStringLiteral("Procesando..."));
    shell::Missatge_Barra(QString());
}

TEST(ListingWindow, CurrentTextOnlyOnAListedRow)
{
    forms::test::ensureApplication();
    QWidget window;
    auto *grid = new forms::FlexGrid(&window);
    grid->setColumnCount(2);
    grid->setFixedRows(1);
    grid->setRowCount(1);
    shell::setHeading(grid, 0, QStringLiteral("ID"));
    grid->addItems({QStringLiteral(" 7 \tuno"), QStringLiteral("8\tdos")});

    grid->setCurrentCell(0, 0);
    EXPECT_EQ(shell::currentListedText(grid, 0), QString()); // the heading row
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(shell::currentListedText(grid, 0), QStringLiteral("7"));
    grid->setCurrentCell(2, 1);
    EXPECT_EQ(shell::currentListedText(grid, 1), QStringLiteral("dos"));
    grid->setVisible(false); // no results
    EXPECT_EQ(shell::currentListedText(grid, 1), QString());
}

} // namespace
