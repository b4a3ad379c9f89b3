#pragma once
// The per-program settings store: integer and text values by subkey and value name, value names
// matched without regard to case, kept across runs. On Windows the registry under
// HKEY_CURRENT_USER\Software\Varo\<subkey>; on Linux one text file under the Windows root
// (settings.reg, described in the README), written so that neither a crash nor a second program
// writing at the same time loses a value.
//
// Texts are Windows-1252 bytes and end at their first NUL, as C strings do. A value of the other
// kind reads as a missing one: an integer query of a text value gives 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace varo::platform {

std::uint32_t queryRTRegInt(std::string_view subkey, std::string_view name);  // 0 when missing
std::string queryRTRegString(std::string_view subkey, std::string_view name); // "" when missing
// Create the subkey and the value as needed; false when the store could not be written.
bool setRTRegInt(std::string_view subkey, std::string_view name, std::uint32_t value);
bool setRTRegString(std::string_view subkey, std::string_view name, std::string_view value);

// Why the subkey's values cannot be read (where the store lies and the system's reason), or an
// empty text when they can. A store or subkey that does not exist yet is readable: it has no
// values. While the store cannot be read every query reads as missing and no write replaces it.
std::string settingsUnreadable(std::string_view subkey);

} // namespace varo::platform
