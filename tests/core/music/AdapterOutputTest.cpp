/*
 * Tests two parts of the adapter's output. One is choosing which of several players to report. The
 * other is turning successive payloads into whole or diff lines, which AdapterState reads back to
 * the same track.
 */
#include "core/music/AdapterOutput.h"

#include "core/music/NowPlaying.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(AdapterOutputTest, PicksThePlayerThatLastStartedElseTheLastPlaying)
{
    // After the name, a player's values are compared by rank. Among playing players the larger
    // third value wins: b's 7 over a's 5. With none playing, the larger fourth value wins: a's 9
    // over b's 8. With both of those at zero, the larger fifth value wins.
    const struct {
        const char *name;
        std::vector<AdapterPlayer> players;
        std::optional<std::string> current;
    } rows[] = {
        {"no players", {}, std::nullopt},
        {"latest start among the playing",
            {{"a", true, 5, 9, 1}, {"b", true, 7, 8, 2}, {"c", false, 8, 10, 3}}, "b"},
        {"none playing: the last seen playing", {{"a", false, 5, 9, 1}, {"b", false, 7, 8, 2}},
            "a"},
        {"never played: the newest", {{"a", false, 0, 0, 1}, {"b", false, 0, 0, 2}}, "b"},
        {"a paused player beats one that never played",
            {{"a", false, 0, 0, 5}, {"b", false, 2, 3, 1}}, "b"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(currentAdapterPlayer(row.players), row.current);
    }
}

TEST(AdapterOutputTest, WritesWholeAndDiffLinesThatReadBackToThePayload)
{
    const nlohmann::json first = {{"title", "One"}, {"artist", "A"}, {"playing", true}};
    const nlohmann::json second = {{"title", "One"}, {"playing", false}, {"album", "B"}};

    const auto whole = adapterOutputLine(std::nullopt, first);
    ASSERT_TRUE(whole);
    EXPECT_EQ(
        nlohmann::json::parse(*whole), (nlohmann::json{{"type", "data"}, {"payload", first}}));

    // The diff carries only the keys that changed, plus null for artist, which the second payload
    // dropped; title is the same and is left out.
    const auto diff = adapterOutputLine(first, second);
    ASSERT_TRUE(diff);
    EXPECT_EQ(nlohmann::json::parse(*diff),
        (nlohmann::json{{"type", "data"}, {"diff", true},
            {"payload", {{"playing", false}, {"album", "B"}, {"artist", nullptr}}}}));
    // An unchanged payload produces no line.
    EXPECT_FALSE(adapterOutputLine(second, second));

    // What a reader accumulates equals what was written.
    AdapterState state;
    ASSERT_TRUE(state.apply(*whole));
    ASSERT_TRUE(state.apply(*diff));
    // The null artist from the diff reads back as an empty artist.
    EXPECT_EQ(state.nowPlaying(Date{})->artist, "");
    EXPECT_EQ(state.nowPlaying(Date{})->album, "B");
    EXPECT_FALSE(state.nowPlaying(Date{})->isPlaying);
}

} // namespace
} // namespace brimlet
