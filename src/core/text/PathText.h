#pragma once

#include <string_view>

namespace brimlet {

/// The last component of a slash-separated path, ignoring trailing slashes: "proj" for
/// "/home/ann/proj/", "/" for "/", the text itself when it has no slash, empty for empty.
inline std::string_view lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    if (path == "/") {
        return path;
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace brimlet
