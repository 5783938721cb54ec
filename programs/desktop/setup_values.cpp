/*
 * Finds one key's value by cutting the setup string at each ";" and comparing the text before the
 * first "=".
 */
#include "setup_values.h"

#include <cctype>

namespace deskshell {

std::string setupValue(const std::string& setup, const std::string& key) {
    std::string found;
    size_t at = 0;
    while (at < setup.size()) {
        size_t end = setup.find(';', at);
        if (end == std::string::npos) end = setup.size();
        std::string entry = setup.substr(at, end - at);
        size_t eq = entry.find('=');
        if (eq == key.size()) {
            bool same = true;
            for (size_t i = 0; i < eq && same; ++i)
                same = std::toupper(static_cast<unsigned char>(entry[i])) ==
                       std::toupper(static_cast<unsigned char>(key[i]));
            // The scan goes on after a match, so a later entry replaces it: "A=1;a=2" gives "2"
            // for key "A".
            if (same) found = entry.substr(eq + 1);
        }
        at = end + 1;
    }
    return found;
}

}  // namespace deskshell
