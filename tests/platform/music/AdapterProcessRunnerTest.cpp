#include "platform/music/AdapterProcessRunner.h"

#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace brimlet {
namespace {

/// Adapters written as small shell scripts, to drive the runner through exact output.
class AdapterProcessRunnerTest : public ::testing::Test
{
protected:
    QString script(std::string_view name, std::string_view body)
    {
        const auto path = folder.write(name, "#!/bin/sh\n" + std::string(body) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return QString::fromStdString(path.string());
    }

    TemporaryFolder folder{"brimlet-adapter"};
    std::vector<std::string> lines;
    std::vector<int> exits;
    std::function<void(std::string)> collectLine = [this](std::string line) {
        lines.push_back(std::move(line));
    };
    std::function<void(int)> collectExit = [this](int status) { exits.push_back(status); };
};

TEST_F(AdapterProcessRunnerTest, DeliversLinesInOrderAcrossChunksAndReportsTheExit)
{
    AdapterProcessRunner runner(script("chunks",
        "test \"$1\" = stream || exit 9\n"
        "printf 'one\\ntw'; sleep 0.2\n"
        "printf 'o\\n\\377x\\nthr'; sleep 0.2\n"
        "printf 'ee\\nunfinished'; exit 3"));
    ASSERT_TRUE(runner.start(collectLine, collectExit));
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(waitFor([&] { return !exits.empty(); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "\xEF\xBF\xBDx", "three"}));
    EXPECT_EQ(exits, std::vector<int>{3});
    EXPECT_EQ(runner.processIdForTesting(), 0);
}

TEST_F(AdapterProcessRunnerTest, StoppedOrReplacedAdaptersReportNoExit)
{
    AdapterProcessRunner runner(script("sleeper", "echo started; exec sleep 30"));
    ASSERT_TRUE(runner.start(collectLine, collectExit));
    ASSERT_TRUE(waitFor([&] { return lines.size() == 1; }));
    const qint64 first = runner.processIdForTesting();

    ASSERT_TRUE(runner.start(collectLine, collectExit));
    const qint64 second = runner.processIdForTesting();
    EXPECT_NE(first, second);
    ASSERT_TRUE(waitFor([&] { return lines.size() == 2; }));

    runner.stop();
    EXPECT_EQ(runner.processIdForTesting(), 0);
    EXPECT_TRUE(waitFor([&] { return ::kill(static_cast<pid_t>(second), 0) != 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.empty());
}

TEST_F(AdapterProcessRunnerTest, SendsCommandsToTheRunningAdapterOrRunsItOnce)
{
    const auto marker = folder / "sent";
    AdapterProcessRunner runner(script("commands",
        "if [ \"$1\" = send ]; then echo \"once $2\" > '" + marker.string()
            + "'; exit 0; fi\n"
              "while read command; do echo \"got $command\"; done"));
    runner.send(4);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(marker); }));

    ASSERT_TRUE(runner.start(collectLine, collectExit));
    runner.send(2);
    runner.send(5);
    ASSERT_TRUE(waitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines, (std::vector<std::string>{"got send 2", "got send 5"}));
    runner.stop();
}

TEST_F(AdapterProcessRunnerTest, AMissingAdapterDoesNotStart)
{
    AdapterProcessRunner missing(QString::fromStdString((folder / "absent").string()));
    EXPECT_FALSE(missing.start(collectLine, collectExit));
    missing.send(2); // nothing to run, nothing happens

    const auto notExecutable = folder.write("plain", "echo hi\n");
    AdapterProcessRunner plain(QString::fromStdString(notExecutable.string()));
    EXPECT_FALSE(plain.start(collectLine, collectExit));
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.empty());
}

} // namespace
} // namespace brimlet
