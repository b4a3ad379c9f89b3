#pragma once
// Keeps the outcome of a Win32 file call for lastFileError().
#include "platform/common/file_error.hpp"

#include <windows.h>

namespace varo::platform::win32 {

inline bool reportWin32(bool success) {
    detail::setLastFileError(success ? 0 : static_cast<unsigned>(GetLastError()));
    return success;
}

} // namespace varo::platform::win32
