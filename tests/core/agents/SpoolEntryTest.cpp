#include "core/agents/SpoolEntry.h"

#include "platform/PosixFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(SpoolEntryTest, OldestFirstThenByNameAndOnlyFinishedFiles)
{
    const TemporaryFolder folder("brimlet-spool");
    const struct {
        const char *name;
        double time;
    } files[] = {
        {"tmp.Ab12Cd", 100}, // still being written
        {"b.json", 200}, {"perm-zzzzzz.json", 150}, {"a.json", 200}, {"perm-aaaaaa.json", 300},
        {"notes.JSON", 50}, // the suffix is case-sensitive
    };
    for (const auto &file : files) {
        TemporaryFolder::setModificationTime(folder.write(file.name, "{}"), 1768467600 + file.time);
    }
    PosixFileSystem fileSystem;
    std::vector<std::string> names;
    for (const auto &entry : SpoolEntry::list(fileSystem, folder.path())) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.path, folder / entry.name);
    }
    EXPECT_EQ(names,
        (std::vector<std::string>{"perm-zzzzzz.json", "a.json", "b.json", "perm-aaaaaa.json"}));
    EXPECT_TRUE(SpoolEntry::list(fileSystem, folder / "missing").empty());
}

} // namespace
} // namespace brimlet
