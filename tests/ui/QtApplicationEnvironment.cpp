#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace brimlet {
namespace {

/// One QApplication for the whole test program, made before the first test runs.
class QtApplicationEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "brimlet_ui_tests";
        static char *argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] const auto *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
} // namespace brimlet
