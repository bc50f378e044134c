// The now-playing adapter's output: lines split from chunks are the lines of the whole output,
// each valid UTF-8; applying them never fails loudly, and the item read back has a time a Date
// holds and a position that is a number.

#include "FuzzSupport.h"

#include "core/music/AdapterLineBuffer.h"
#include "core/music/NowPlaying.h"
#include "core/text/Utf8.h"

#include <cmath>

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto pieces = fuzz::Pieces::of(fuzz::textOf(data, size));

    AdapterLineBuffer wholeBuffer;
    const auto whole = wholeBuffer.append(pieces.text);
    AdapterLineBuffer pieceBuffer;
    std::vector<std::string> lines;
    for (const auto piece : pieces.split()) {
        auto some = pieceBuffer.append(piece);
        lines.insert(lines.end(), some.begin(), some.end());
    }
    require(lines == whole, "lines split from chunks are the lines of the whole");

    AdapterState state;
    const Date fallback = fuzz::kNow;
    for (const auto &line : lines) {
        require(isValidUtf8(line), "a line is valid UTF-8");
        require(line.find('\n') == std::string::npos, "a line holds no line feed");
        state.apply(line);
        if (const auto playing = state.nowPlaying(fallback)) {
            require(fuzz::isWithinDateLimits(playing->readAt), "the read time is within limits");
            require(!playing->title.empty(), "an item has a title");
            const double position = playing->positionAt(fuzz::kNow);
            require(std::isfinite(position), "the position is a number");
        }
        state.artwork();
        state.bundleIdentifier();
    }
    return 0;
}
