#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudePermissionRequest.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brimlet {

/// The permission requests a monitor holds for the island, each pending for a limited time.
class ClaudePermissions
{
public:
    /// How long a request stays pending after it was received; the permission scripts wait
    /// about as long before handing the question back to the terminal.
    static constexpr Seconds kWait{20.0};

    /// Whether the wait of a request received at \p receivedAt is over at \p now.
    static bool isOver(Date receivedAt, Date now);

    /// Adds \p request unless one with the same id is held (whatever its other fields).
    void add(ClaudePermissionRequest request);
    /// Removes every request with \p id; nothing happens when there is none.
    void remove(std::string_view id);
    /// Whether a request with \p id is held, pending or expired.
    bool holds(std::string_view id) const;
    /// Removes the requests whose wait is over at \p now and returns them, in the order of
    /// addition.
    std::vector<ClaudePermissionRequest> takeExpired(Date now);
    /// The requests still pending at \p now (received less than kWait before it), oldest first;
    /// requests received at the same time keep their order of addition. Expired requests are
    /// dropped from the list here, since they are never returned again.
    std::vector<ClaudePermissionRequest> pending(Date now);
    /// When the first held request expires; nothing when none is held.
    std::optional<Date> nextExpiry() const;

    /// Everything held, in the order of addition, expired requests not yet dropped included.
    const std::vector<ClaudePermissionRequest> &requests() const { return m_requests; }

private:
    std::vector<ClaudePermissionRequest> m_requests;
};

} // namespace brimlet
