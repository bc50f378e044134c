#include "core/settings/DesktopEntry.h"

#include "core/text/Trimmed.h"

namespace brimlet {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

/// The argument as the Exec rules want it, before the file's own escapes.
std::string quotedArgument(std::string_view program)
{
    std::string argument;
    const bool quote = program.empty() || program.find_first_of(kReserved) != std::string::npos;
    if (quote) {
        argument += '"';
    }
    for (const char c : program) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        if (c == '%') {
            // A lone "%" would start a field code.
            argument += '%';
        }
        argument += c;
    }
    if (quote) {
        argument += '"';
    }
    return argument;
}

} // namespace

std::string desktopEntryExec(std::string_view program)
{
    std::string value;
    for (const char c : quotedArgument(program)) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string autostartEntry(std::string_view program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Brimlet\n"
           "Exec="
        + desktopEntryExec(program)
        + "\n"
          "Terminal=false\n";
}

std::string hiddenAutostartEntry(std::string_view program)
{
    return autostartEntry(program) + "Hidden=true\n";
}

bool autostartEntryStarts(std::string_view text)
{
    bool inMainGroup = false;
    bool hidden = false;
    bool switchedOff = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        // Spaces around "=" are allowed; the last of repeated keys counts.
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Hidden") {
            hidden = value == "true";
        } else if (key == "X-GNOME-Autostart-enabled") {
            switchedOff = value == "false";
        }
    }
    return !hidden && !switchedOff;
}

} // namespace brimlet
