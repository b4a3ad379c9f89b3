#pragma once
// The shared wrapper of the settings store and the file-size function of the same module.
#include <cstdint>
#include <string_view>

namespace varo::shared {

// Writes an integer into the settings store; a negative number is stored as 0. Returns the
// store's success, which callers are free to ignore.
bool mySetRTRegInt(std::string_view subkey, std::string_view name, std::int64_t number);

// The size of a file in bytes, or -1 when it is missing or cannot be opened for reading.
std::int64_t fileSize(std::string_view fileName);

} // namespace varo::shared
