// The lines of a help source, one at a time, for both of its forms.
#ifndef ZEL_HELP_SOURCE_LINES_H
#define ZEL_HELP_SOURCE_LINES_H

#include <string_view>

namespace zel::help {

// Takes the next line off source (without its line feed and a carriage
// return before it); false when source is used up.
inline bool nextLine(std::string_view& source, std::string_view& line) {
    if (source.empty()) return false;
    size_t nl = source.find('\n');
    line = source.substr(0, nl);
    source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace zel::help

#endif
