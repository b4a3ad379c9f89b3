#pragma once
// The Windows profile functions for INI files, with their documented behaviour: section and key
// names match without regard to case; a write creates the file, the section and the key as
// needed; a write without a value removes the key, one without key and value removes the
// section; a read without a key lists the section's key names. On Windows these are the real
// functions; on Linux our own implementation writes the same files (CR LF line ends).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varo::platform::profile {

// The file to work on: a private INI file by its path, or WIN.INI (the GetProfile... family).
struct Target {
    std::optional<std::string> path; // nullopt: WIN.INI in the Windows directory
    static Target winIni() { return {}; }
    static Target file(std::string_view p) { return {std::string(p)}; }
};

// GetPrivateProfileStringA with a key: the value (or the default when the key is missing),
// cut to bufferSize - 1 characters. Surrounding blanks and quotes are stripped as Windows does.
std::string readString(const Target& target, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize);

// GetPrivateProfileStringA without a key: the key names of the section, each followed by a NUL,
// exactly the characters that the call counts in its result (a cut list included).
std::string readKeyNames(const Target& target, std::string_view section, std::size_t bufferSize);

// GetPrivateProfileIntA: the value as an unsigned 32-bit number ("-5" gives 2^32 - 5), the
// default when the key is missing.
std::uint32_t readInt(const Target& target, std::string_view section, std::string_view key,
                      std::int32_t defaultValue);

// WritePrivateProfileStringA: key nullopt removes the section, value nullopt removes the key.
bool writeString(const Target& target, std::string_view section,
                 std::optional<std::string_view> key, std::optional<std::string_view> value);

} // namespace varo::platform::profile
