#pragma once
// The check that both implementations of the profile functions make before a write.
#include "platform/common/c_string.hpp"

#include <string_view>

namespace varo::platform::profile {

// A line break in a section, key or value would end the line in the file and start another one.
inline bool holdsLineBreak(std::string_view text) {
    return cString(text).find_first_of("\r\n") != std::string_view::npos;
}

} // namespace varo::platform::profile
