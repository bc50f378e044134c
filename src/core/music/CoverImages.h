#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brimlet {

/// Encoded cover art that is known to decode as an image.
struct CoverImage {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

/// Turns bytes into cover images and downloads covers.
class CoverImages
{
public:
    CoverImages() = default;
    CoverImages(const CoverImages &) = delete;
    CoverImages &operator=(const CoverImages &) = delete;
    virtual ~CoverImages() = default;

    /// Null unless \p bytes form an image.
    virtual std::shared_ptr<const CoverImage> decode(const std::vector<std::uint8_t> &bytes) = 0;
    /// Downloads an https \p address and decodes it; \p done gets null on any failure (another
    /// scheme, a redirect away from https, a time-out, an oversized or undecodable body). \p done
    /// is called later on the main thread, never from inside this call.
    virtual void download(const std::string &address,
        std::function<void(std::shared_ptr<const CoverImage>)> done) = 0;
};

/// Covers for a player that must never show art or reach the network (a preview, a benchmark).
class NoCoverImages final : public CoverImages
{
public:
    std::shared_ptr<const CoverImage> decode(const std::vector<std::uint8_t> &) override
    {
        return nullptr;
    }
    void download(
        const std::string &, std::function<void(std::shared_ptr<const CoverImage>)>) override
    {
    }
};

} // namespace brimlet
