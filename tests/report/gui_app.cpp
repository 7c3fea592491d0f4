// Fonts and painting need an application object; one for the whole run. The
// engine's tests have no widgets, so a QGuiApplication is enough.
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class GuiApplication : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "report_engine_tests";
        static char *argv[] = {name, nullptr};
        m_app = new QGuiApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QGuiApplication *m_app = nullptr;
};

[[maybe_unused]] testing::Environment *const guiApplication = testing::AddGlobalTestEnvironment(new GuiApplication);

} // namespace
