/*
 * Checks the rule that picks leftover now-playing adapter processes. A process is picked when it
 * runs the exact adapter executable in stream mode, belongs to the given user, is not init, and
 * has no parent known to be a Brimlet build. Each table row changes one field of a known orphan
 * and states whether isOrphanedAdapter selects it.
 */
#include "core/music/AdapterOrphans.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(AdapterOrphansTest, SelectsOnlyOurUsersStreamingAdapterWithoutALiveBrimlet)
{
    constexpr std::string_view kAdapter = "/opt/brimlet/bin/brimlet-nowplaying";
    const std::vector<std::string> kBrimlets{
        "/opt/brimlet/bin/brimlet", "/home/me/build/bin/brimlet"};
    constexpr unsigned kUser = 1000;
    // The baseline orphan has process 1 running systemd as its parent, so no Brimlet owns it. Its
    // executable matches the adapter path and its arguments ask for stream mode.
    const AdapterCandidate orphan{4242, 1, kUser, std::string(kAdapter),
        {std::string(kAdapter), "stream"}, "/usr/lib/systemd/systemd"};

    const struct {
        const char *name;
        AdapterCandidate process;
        bool selected;
    } rows[] = {
        {"handed to init", orphan, true},
        {"parent gone or unreadable",
            [&] {
                auto process = orphan;
                process.parentPid = 777;
                // An empty parent executable marks an unreadable parent, and that still counts as
                // orphaned. Only a parent known to be one of the Brimlet paths keeps the child.
                process.parentExecutable.clear();
                return process;
            }(),
            true},
        {"child of a running Brimlet",
            [&] {
                auto process = orphan;
                process.parentPid = 4000;
                process.parentExecutable = kBrimlets[0];
                return process;
            }(),
            false},
        {"child of the other Brimlet build",
            [&] {
                auto process = orphan;
                process.parentExecutable = kBrimlets[1];
                return process;
            }(),
            false},
        {"another user's",
            [&] {
                auto process = orphan;
                process.userID = 0;
                return process;
            }(),
            false},
        {"another program mentioning the adapter",
            [&] {
                auto process = orphan;
                // The executable decides, not the arguments: here the adapter path appears only as
                // an argument to another program.
                process.executable = "/usr/bin/less";
                process.arguments = {"less", std::string(kAdapter), "stream"};
                return process;
            }(),
            false},
        {"the adapter in send mode",
            [&] {
                auto process = orphan;
                process.arguments = {std::string(kAdapter), "send", "2"};
                return process;
            }(),
            false},
        {"a copy elsewhere",
            [&] {
                auto process = orphan;
                process.executable = "/tmp/brimlet-nowplaying";
                return process;
            }(),
            false},
        {"init itself",
            [&] {
                auto process = orphan;
                // Process 1 itself is not picked, even though every other field matches.
                process.pid = 1;
                return process;
            }(),
            false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isOrphanedAdapter(row.process, kAdapter, kBrimlets, kUser), row.selected);
    }
    // With an empty adapter path there is nothing to compare against, so the orphan is not
    // selected.
    EXPECT_FALSE(isOrphanedAdapter(orphan, "", kBrimlets, kUser));
}

} // namespace
} // namespace brimlet
