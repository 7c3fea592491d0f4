// Routines reached by name: the texts they are given, a name not registered
// yet, and a fresh start.
#include "shell/common/routine_registry.h"

#include "platform/forms/status_panels.h"
#include "platform/strings/interface_settings.h"
#include "shell/common/routine_names.h"

#include <gtest/gtest.h>

namespace {

using forms::StatusPanels;

QString statusText()
{
    return forms::statusPanels().text(StatusPanels::Status);
}

// The registry, the language and the status panels outlive a test. Clearing the registry
// afterwards matters most: the routines registered here capture the test's local variables by
// reference and must not be called once it has returned.
class RoutineRegistry : public testing::Test {
protected:
    void SetUp() override { shell::clearRoutineRegistry(); }
    void TearDown() override
    {
        shell::clearRoutineRegistry();
        strings::resetInterfaceSettings();
        forms::statusPanels().clear();
    }
};

TEST_F(RoutineRegistry, ARoutineIsReachedByItsNameWithItsTexts)
{
    QStringList seen;
    shell::registerRoutine(
        shell::routine::ModificaFraOut, [&](const QString &n) { seen << QStringLiteral("FraOut ") + n; });
    shell::registerRoutine(shell::routine::ModificaDocument,
        [&](const QStringList &t) { seen << QStringLiteral("Document ") + t.join(u'|'); });
    // Put there so that the last check can tell that calls which find their routine leave the
    // status text alone.
    forms::statusPanels().setText(StatusPanels::Status, QStringLiteral("Procesando..."));

    EXPECT_TRUE(shell::callRoutine(shell::routine::ModificaFraOut, QStringLiteral("12")));
    // Four texts reach the routine, empty ones included; joined with a bar they read |7||, so none
    // is dropped.
    EXPECT_TRUE(shell::callRoutine(shell::routine::ModificaDocument, {QString(), QStringLiteral("7"), {}, {}}));
    // A routine taking one text, called with an empty list, still runs and gets an empty text.
    EXPECT_TRUE(shell::callRoutine(shell::routine::ModificaFraOut, QStringList {}));
    // Registered again, the newer one answers.
    shell::registerRoutine(
        shell::routine::ModificaFraOut, [&](const QString &n) { seen << QStringLiteral("again ") + n; });
    EXPECT_TRUE(shell::callRoutine(shell::routine::ModificaFraOut, QStringLiteral("13")));

    EXPECT_EQ(seen,
        (QStringList {QStringLiteral("FraOut 12"), QStringLiteral("Document |7||"), QStringLiteral("FraOut "),
            QStringLiteral("again 13")}));
    EXPECT_EQ(statusText(), QStringLiteral("Procesando..."));
}

TEST_F(RoutineRegistry, ANameNotRegisteredYetRunsNothingAndSaysSo)
{
    int runs = 0;
    shell::registerRoutine(shell::routine::FraOutACartera, [&](const QString &) { ++runs; });
    EXPECT_TRUE(shell::isRoutineRegistered(shell::routine::FraOutACartera));
    EXPECT_FALSE(shell::isRoutineRegistered(shell::routine::FraINACartera));

    // A miss returns false and writes its message to the status panel.
    EXPECT_FALSE(shell::callRoutine(shell::routine::FraINACartera, QStringLiteral("4")));
    EXPECT_EQ(statusText(), QString::fromUtf8("Esta opción todavía no está disponible."));
    strings::interfaceSettings() = {QStringLiteral("cat"), 10000};
    // The language changed between the two misses, so the message is picked when the call is made.
    EXPECT_FALSE(shell::callRoutine(QStringLiteral("fraout_a_cartera"), QStringLiteral("4"))); // names as written
    EXPECT_EQ(statusText(), QString::fromUtf8("Aquesta opció encara no està disponible."));

    shell::clearRoutineRegistry();
    EXPECT_FALSE(shell::callRoutine(shell::routine::FraOutACartera, QStringLiteral("4")));
    // Checked last so that it covers both the misses and the call made after the registry was
    // cleared.
    EXPECT_EQ(runs, 0);
}

} // namespace
