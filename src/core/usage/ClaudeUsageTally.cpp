/*
 * Turns one transcript line into a ClaudeUsageRecord without building a JSON document. parse()
 * first drops lines lacking the usage marker text, then streams the line through
 * AssistantLineReader. The reader keeps a stack of the containers it is inside and a pending slot
 * naming the field the next value fills; only keys of the top object, its message object and that
 * message's usage object set a slot. A record needs an assistant type, a readable timestamp,
 * message and usage objects, and a message id or uuid for its key.
 */
#include "core/usage/ClaudeUsageTally.h"

#include "core/json/JsonFields.h"
#include "core/usage/UsageTimestamp.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace brimlet {
namespace {

using nlohmann::json;

// A cheap text test: a line without this quoted key cannot carry usage, so it is skipped before
// any parsing.
constexpr std::string_view kUsageMarker = "\"usage\"";
// 2^63: the first double past the signed 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

/// Picks the few values an assistant line carries out of a SAX stream, so the large message
/// content is scanned but never built into a document. Duplicate keys behave as in a parsed
/// document: the last one stands.
class AssistantLineReader final
{
public:
    std::optional<std::string> type;
    std::optional<std::string> timestamp;
    std::optional<std::string> requestId;
    std::optional<std::string> uuid;
    bool hasMessage = false;
    std::optional<std::string> messageId;
    bool hasUsage = false;
    ClaudeTokenTotals counts;
    // Set when the outermost value opens as an object; parse() rejects lines where it stays false.
    bool topIsObject = false;

    bool null() { return scalar(); }
    // A boolean in a counter slot counts as 1 or 0.
    bool boolean(bool value) { return count(value ? 1 : 0); }
    bool number_integer(json::number_integer_t value) { return count(value); }
    bool number_unsigned(json::number_unsigned_t value)
    {
        // Unsigned values beyond INT64_MAX count as 0 rather than wrapping negative.
        return count(
            value > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value));
    }
    bool number_float(json::number_float_t value, const json::string_t &)
    {
        // Fractions are cut toward zero, so 12.9 counts 12 and -3.7 counts -3. NaN, infinities and
        // values outside [-2^63, 2^63) count 0, which keeps the cast defined.
        const double truncated = std::trunc(value);
        const bool fits =
            std::isfinite(truncated) && truncated < kTwoTo63 && truncated >= -kTwoTo63;
        return count(fits ? static_cast<std::int64_t>(truncated) : 0);
    }
    bool string(json::string_t &value)
    {
        // A text value at top level stops the parse.
        if (m_containers.empty()) {
            return false; // a top level that is not an object
        }
        switch (m_pending) {
        case Slot::Type:
            type = std::move(value);
            break;
        case Slot::Timestamp:
            timestamp = std::move(value);
            break;
        case Slot::RequestId:
            requestId = std::move(value);
            break;
        case Slot::Uuid:
            uuid = std::move(value);
            break;
        case Slot::MessageId:
            messageId = std::move(value);
            break;
        default:
            break;
        }
        // A string in a counter slot or the message slot fills nothing; the slot is cleared either
        // way.
        m_pending = Slot::None;
        return true;
    }
    bool binary(json::binary_t &) { return scalar(); }
    bool start_object(std::size_t)
    {
        Container kind = Container::Other;
        // The stack tells which object this is. The first object is the line itself; one under the
        // top's message key is the message, and one under the message's usage key is the usage.
        // All others, objects inside arrays included, are Other and their keys are ignored.
        if (m_containers.empty()) {
            kind = Container::Top;
            topIsObject = true;
        } else if (m_pending == Slot::Message) {
            kind = Container::Message;
            hasMessage = true;
        } else if (m_pending == Slot::Usage) {
            kind = Container::Usage;
            hasUsage = true;
        }
        m_pending = Slot::None;
        m_containers.push_back(kind);
        return true;
    }
    bool key(json::string_t &name)
    {
        // Each recognised key clears its field before the value arrives, so with duplicate keys
        // the last stands, and a last value of the wrong type leaves the field empty. A new
        // message key also discards everything read from an earlier message.
        m_pending = Slot::None;
        switch (m_containers.back()) {
        case Container::Top:
            if (name == "type") {
                type.reset();
                m_pending = Slot::Type;
            } else if (name == "timestamp") {
                timestamp.reset();
                m_pending = Slot::Timestamp;
            } else if (name == "requestId") {
                requestId.reset();
                m_pending = Slot::RequestId;
            } else if (name == "uuid") {
                uuid.reset();
                m_pending = Slot::Uuid;
            } else if (name == "message") {
                hasMessage = false;
                messageId.reset();
                hasUsage = false;
                counts = {};
                m_pending = Slot::Message;
            }
            break;
        case Container::Message:
            if (name == "id") {
                messageId.reset();
                m_pending = Slot::MessageId;
            } else if (name == "usage") {
                hasUsage = false;
                counts = {};
                m_pending = Slot::Usage;
            }
            break;
        case Container::Usage:
            if (name == "input_tokens") {
                // Counters reset to 0 here, so a null, text or array value counts as 0.
                counts.input = 0;
                m_pending = Slot::Input;
            } else if (name == "output_tokens") {
                counts.output = 0;
                m_pending = Slot::Output;
            } else if (name == "cache_creation_input_tokens") {
                counts.cacheWrite = 0;
                m_pending = Slot::CacheWrite;
            } else if (name == "cache_read_input_tokens") {
                counts.cacheRead = 0;
                m_pending = Slot::CacheRead;
            }
            break;
        case Container::Other:
        case Container::Array:
            break;
        }
        return true;
    }
    bool end_object()
    {
        m_containers.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        // A top-level array stops the parse.
        if (m_containers.empty()) {
            return false;
        }
        // Array elements fill no slot, so a counter given as an array stays 0.
        m_pending = Slot::None;
        m_containers.push_back(Container::Array);
        return true;
    }
    bool end_array()
    {
        m_containers.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &)
    {
        // Any syntax error stops the parse.
        return false;
    }

private:
    enum class Slot {
        None,
        Type,
        Timestamp,
        RequestId,
        Uuid,
        Message,
        MessageId,
        Usage,
        Input,
        Output,
        CacheWrite,
        CacheRead
    };
    enum class Container { Top, Message, Usage, Other, Array };

    bool scalar()
    {
        m_pending = Slot::None;
        // False only for a scalar at top level, which ends the parse.
        return !m_containers.empty();
    }
    bool count(std::int64_t value)
    {
        switch (m_pending) {
        case Slot::Input:
            counts.input = value;
            break;
        case Slot::Output:
            counts.output = value;
            break;
        case Slot::CacheWrite:
            counts.cacheWrite = value;
            break;
        case Slot::CacheRead:
            counts.cacheRead = value;
            break;
        default:
            break;
        }
        return scalar();
    }

    Slot m_pending = Slot::None;
    std::vector<Container> m_containers;
};

} // namespace

std::optional<ClaudeUsageRecord> ClaudeUsageRecord::parse(std::string_view line)
{
    if (line.find(kUsageMarker) == std::string_view::npos) {
        return std::nullopt;
    }
    AssistantLineReader reader;
    if (!json_fields::saxParse(line, reader) || !reader.topIsObject) {
        return std::nullopt;
    }
    // The type must be exactly "assistant"; an absent type compares unequal.
    if (reader.type != "assistant" || !reader.timestamp || !reader.hasMessage || !reader.hasUsage) {
        return std::nullopt;
    }
    const auto at = parseUsageTimestamp(*reader.timestamp);
    if (!at) {
        return std::nullopt;
    }
    ClaudeUsageRecord record;
    // The key is the message id joined with the request id, e.g. "m1|r1", or "m1|" without a
    // request id. Only without a message id does the uuid serve, and a line with neither gives no
    // record.
    if (reader.messageId) {
        record.key = *reader.messageId + "|" + reader.requestId.value_or(std::string());
    } else if (reader.uuid) {
        record.key = *reader.uuid;
    } else {
        return std::nullopt;
    }
    record.counts = reader.counts;
    record.at = *at;
    return record;
}

void ClaudeUsageTally::add(std::string_view line)
{
    // Lines that give no record are skipped without notice.
    if (const auto record = ClaudeUsageRecord::parse(line)) {
        add(*record);
    }
}

} // namespace brimlet
