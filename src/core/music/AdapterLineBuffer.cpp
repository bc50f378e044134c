/*
 * Splits a byte stream into complete lines and repairs each finished line's UTF-8. Only an
 * unfinished tail of at most kMaxLineBytes is kept. append walks each chunk one piece at a time,
 * each piece ending at a line feed. m_data holds a line that spans chunks, and m_discarding marks
 * that the rest of an oversized line is being skipped across chunks.
 */
#include "core/music/AdapterLineBuffer.h"

#include <algorithm>

namespace brimlet {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// Length of the valid UTF-8 sequence at the start of \p bytes, or 0 when it is not one.
std::size_t validSequenceLength(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // Bounds the second byte so that four-byte sequences cover only the code points UTF-8
        // allows.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is rejected. Its lead byte and each stray
    // continuation byte after it are then replaced one by one.
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string sanitizedUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = validSequenceLength(bytes);
        if (length == 0) {
            text.append(kReplacement);
            // Only one byte is skipped, so a valid sequence right after a bad byte is still kept.
            bytes.remove_prefix(1);
            continue;
        }
        text.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return text;
}

std::vector<std::string> AdapterLineBuffer::append(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const auto piece = bytes.substr(0, end);
        if (m_discarding) {
            if (end == std::string_view::npos) {
                // Still inside a dropped line and no line feed in this chunk, so the whole chunk
                // is skipped.
                return lines;
            }
            m_discarding = false;
        } else if (m_data.size() + piece.size() > kMaxLineBytes) {
            m_data.clear();
            m_discarding = end == std::string_view::npos;
        } else {
            m_data.append(piece);
            if (end == std::string_view::npos) {
                return lines;
            }
            // Only whole lines are sanitized, so a multibyte sequence split between chunks is
            // joined before it is checked.
            lines.push_back(sanitizedUtf8(m_data));
            m_data.clear();
        }
        if (end == std::string_view::npos) {
            return lines;
        }
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace brimlet
