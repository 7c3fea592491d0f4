// Painting, fonts and printers need an application object; one for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtApplication : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "report_tests";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication *m_app = nullptr;
};

[[maybe_unused]] testing::Environment *const qtApplication = testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace
