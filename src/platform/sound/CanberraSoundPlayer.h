#pragma once

#include "core/SoundPlaying.h"

#include <optional>
#include <string>
#include <string_view>

struct ca_context;

namespace brimlet {

/// Plays named sounds from the desktop's sound theme through libcanberra.
///
/// Stored names ("Glass", "Ping", ...) are mapped to theme events in one table; the sound server
/// plays them asynchronously, so playing never waits. No sound server or theme means silence.
class CanberraSoundPlayer final : public SoundPlaying
{
public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;

    void play(std::string_view name) override;

    /// The theme event for a stored name: one from the table, else the name itself when it is a
    /// plain event id (lower-case letters, digits and "-"), since the text reaches a file lookup.
    /// None for "None" and anything else.
    static std::optional<std::string> themeEvent(std::string_view name);

private:
    ca_context *m_context = nullptr;
};

} // namespace brimlet
