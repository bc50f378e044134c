/*
 * Holds permission requests in order of addition and times each one out at receivedAt plus kWait.
 * takeExpired hands the expired ones back to the caller, pending drops them without returning
 * them, and nextExpiry gives the earliest expiry among those still held.
 */
#include "core/agents/ClaudePermissions.h"

#include <algorithm>

namespace brimlet {
namespace {

Date expiryOf(const ClaudePermissionRequest &request)
{
    return request.receivedAt + toDateDuration(ClaudePermissions::kWait);
}

} // namespace

bool ClaudePermissions::isOver(Date receivedAt, Date now)
{
    // Written as "not before", so the wait ends exactly at the deadline: a request received at
    // 10.0 s is pending at 29.9 s and over at 30.0 s.
    return !(now < receivedAt + toDateDuration(kWait));
}

void ClaudePermissions::add(ClaudePermissionRequest request)
{
    // Adding the same id again keeps the first copy and its receivedAt, so its deadline does not
    // move.
    if (!holds(request.id)) {
        m_requests.push_back(std::move(request));
    }
}

void ClaudePermissions::remove(std::string_view id)
{
    std::erase_if(m_requests, [&](const auto &request) { return request.id == id; });
}

bool ClaudePermissions::holds(std::string_view id) const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
        [&](const auto &request) { return request.id == id; });
}

std::vector<ClaudePermissionRequest> ClaudePermissions::takeExpired(Date now)
{
    std::vector<ClaudePermissionRequest> expired;
    std::erase_if(m_requests, [&](const auto &request) {
        if (!isOver(request.receivedAt, now)) {
            return false;
        }
        // Copied before erase_if removes it, so the returned list keeps the order of addition.
        expired.push_back(request);
        return true;
    });
    return expired;
}

std::vector<ClaudePermissionRequest> ClaudePermissions::pending(Date now)
{
    std::erase_if(m_requests, [&](const auto &request) { return isOver(request.receivedAt, now); });
    std::vector<ClaudePermissionRequest> result = m_requests;
    std::stable_sort(result.begin(), result.end(),
        [](const auto &a, const auto &b) { return a.receivedAt < b.receivedAt; });
    return result;
}

std::optional<Date> ClaudePermissions::nextExpiry() const
{
    std::optional<Date> earliest;
    // Expired requests not yet dropped are counted too, so the result can lie in the past.
    for (const auto &request : m_requests) {
        const Date expiry = expiryOf(request);
        if (!earliest || expiry < *earliest) {
            earliest = expiry;
        }
    }
    return earliest;
}

} // namespace brimlet
