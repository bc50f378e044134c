#include "core/settings/DesktopEntry.h"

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

} // namespace brimlet
