#include "support/AgentFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace brimlet {

std::string agentFixture(std::string_view relativePath)
{
    const std::string path = std::string(BRIMLET_TEST_FIXTURES) + "/" + std::string(relativePath);
    std::ifstream stream(path, std::ios::binary);
    EXPECT_TRUE(stream.good()) << "cannot read fixture " << path;
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

} // namespace brimlet
