#pragma once
// The per-program settings store: integer and text values by subkey and value name, value names
// matched without regard to case, kept across runs. On Windows the registry under
// HKEY_CURRENT_USER\Software\Varo\<subkey>; on Linux one text file under the Windows root,
// written so that neither a crash nor a second program writing at the same time loses a value.
#include <cstdint>
#include <string>
#include <string_view>

namespace varo::platform {

std::uint32_t queryRTRegInt(std::string_view subkey, std::string_view name); // 0 when missing
std::string queryRTRegString(std::string_view subkey, std::string_view name); // "" when missing
bool setRTRegInt(std::string_view subkey, std::string_view name, std::uint32_t value);
bool setRTRegString(std::string_view subkey, std::string_view name, std::string_view value);

} // namespace varo::platform
