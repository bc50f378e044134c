#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace brimlet {
namespace {

/// One QApplication for the whole test program, made before the first test runs. Listing the
/// tests makes none, so the build can list them without a display.
class QtApplicationEnvironment final : public ::testing::Environment
{
public:
    /// \p argc and \p argv must outlive the environment, as main's do.
    QtApplicationEnvironment(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}

    void SetUp() override { m_application = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_application.reset(); }

private:
    int &m_argc;
    char **m_argv;
    std::unique_ptr<QApplication> m_application;
};

} // namespace
} // namespace brimlet

/// The main of every test program that runs Qt's event loop or draws.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new brimlet::QtApplicationEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
