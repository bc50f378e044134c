#pragma once

#include "core/Signal.h"
#include "core/music/AdapterProcess.h"
#include "core/music/CoverImages.h"
#include "core/music/NowPlaying.h"
#include "core/music/ScriptRunning.h"
#include "core/music/SpotifyApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brimlet {

// The music model's ports, driven by hand.

class FakeScriptRunner final : public ScriptRunning
{
public:
    struct Call {
        std::string script;
        std::function<void(ScriptResult)> done;
    };
    void run(const std::string &script, std::function<void(ScriptResult)> done) override
    {
        calls.push_back({script, std::move(done)});
    }
    void reply(std::size_t index, ScriptResult result) { calls.at(index).done(std::move(result)); }

    std::vector<Call> calls;
};

class FakeAdapterProcess final : public AdapterProcess
{
public:
    bool start(
        std::function<void(std::string)> lineHandler, std::function<void(int)> exitHandler) override
    {
        ++starts;
        if (!startSucceeds) {
            return false;
        }
        onLine = std::move(lineHandler);
        onExit = std::move(exitHandler);
        return true;
    }
    void stop() override { ++stops; }
    void send(int command) override { sent.push_back(command); }

    bool startSucceeds = true;
    int starts = 0;
    int stops = 0;
    std::vector<int> sent;
    std::function<void(std::string)> onLine;
    std::function<void(int)> onExit;
};

class FakeSpotifyApplication final : public SpotifyApplication
{
public:
    Connection observe(std::function<void(const SpotifyUserInfo &)> handler) override
    {
        ++observations;
        return reports.connect(std::move(handler));
    }
    void open() override { ++opened; }

    Signal<const SpotifyUserInfo &> reports;
    int observations = 0;
    int opened = 0;
};

/// Bytes starting with 'I' are an image.
class FakeCoverImages final : public CoverImages
{
public:
    struct Download {
        std::string address;
        std::function<void(std::shared_ptr<const CoverImage>)> done;
    };
    std::shared_ptr<const CoverImage> decode(const std::vector<std::uint8_t> &bytes) override
    {
        ++decodes;
        if (bytes.empty() || bytes[0] != 'I') {
            return nullptr;
        }
        return std::make_shared<const CoverImage>(CoverImage{bytes, 1, 1});
    }
    void download(const std::string &address,
        std::function<void(std::shared_ptr<const CoverImage>)> done) override
    {
        downloads.push_back({address, std::move(done)});
    }
    void finish(std::size_t index, std::string bytes)
    {
        downloads.at(index).done(decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }

    int decodes = 0;
    std::vector<Download> downloads;
};

} // namespace brimlet
