#include "platform/sound/CanberraSoundPlayer.h"

#include <canberra.h>

#include <algorithm>
#include <array>
#include <utility>

namespace brimlet {
namespace {

// Maps stored names to sound-theme event ids; names not listed may still pass as plain event ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kThemeEvents{{
    {"Glass", "complete"},
    {"Ping", "message-new-instant"},
    {"Hero", "alarm-clock-elapsed"},
    {"Submarine", "bell"},
}};

// Example: "bell" and "dialog-warning" pass; "Bell", "" or "../x" do not.
bool isPlainEventId(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer()
{
    // When no context can be made, m_context stays null and play does nothing.
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(
        m_context, CA_PROP_APPLICATION_NAME, "Brimlet", CA_PROP_APPLICATION_ID, "brimlet", nullptr);
}

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    if (m_context) {
        ca_context_destroy(m_context);
    }
}

std::optional<std::string> CanberraSoundPlayer::themeEvent(std::string_view name)
{
    // The table is searched first, so "Glass" becomes "complete" even though it is no plain event
    // id itself.
    for (const auto &[stored, event] : kThemeEvents) {
        if (name == stored) {
            return std::string(event);
        }
    }
    // "None" is turned down by name; any other name falls through to the plain-id check.
    if (name == "None" || !isPlainEventId(name)) {
        return std::nullopt;
    }
    return std::string(name);
}

void CanberraSoundPlayer::play(std::string_view name)
{
    const auto event = themeEvent(name);
    // Both cases are silent: no libcanberra context, or a name with no theme event.
    if (!m_context || !event) {
        return;
    }
    // A missing theme file or sound server only means silence.
    ca_context_play(m_context, 0, CA_PROP_EVENT_ID, event->c_str(), nullptr);
}

} // namespace brimlet
