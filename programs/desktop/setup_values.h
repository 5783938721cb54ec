// The values of a desktop object's setup string ("KEY=VALUE;KEY=VALUE;").
#ifndef ZEL_PROGRAMS_DESKTOP_SETUP_VALUES_H
#define ZEL_PROGRAMS_DESKTOP_SETUP_VALUES_H

#include <string>

namespace deskshell {

// The value of the last entry KEY= (letter case of the key ignored), "" when
// there is none.
std::string setupValue(const std::string& setup, const std::string& key);

}  // namespace deskshell

#endif
