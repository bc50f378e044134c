/*
 * Test helpers that read a fixture file into a string and build UUID-shaped thread ids from a time
 * and a serial number.
 */
#include "support/AgentFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace brimlet {

std::string agentFixture(std::string_view relativePath)
{
    const std::string path = std::string(BRIMLET_TEST_FIXTURES) + "/" + std::string(relativePath);
    std::ifstream stream(path, std::ios::binary);
    // A missing file is a non-fatal test failure, so the function still returns.
    EXPECT_TRUE(stream.good()) << "cannot read fixture " << path;
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

std::string codexThreadId(Date madeAt, unsigned serial)
{
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(madeAt.time_since_epoch()).count();
    char id[40];
    // Milliseconds split into high bits and low 16 bits, e.g. 0x12345678 gives "00001234-5678-";
    // serial fills the final twelve hex digits.
    std::snprintf(id, sizeof id, "%08llx-%04llx-7d1a-9a41-%012x",
        static_cast<unsigned long long>(milliseconds >> 16),
        static_cast<unsigned long long>(milliseconds & 0xffff), serial);
    return id;
}

} // namespace brimlet
