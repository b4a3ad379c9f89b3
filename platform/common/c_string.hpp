#pragma once
// Texts that the platform hands to C interfaces (the Win32 API, and our stand-ins for it on
// Linux) end at their first NUL; both implementations cut them there, so they agree.
#include <string_view>

namespace varo::platform {

inline std::string_view cString(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

} // namespace varo::platform
