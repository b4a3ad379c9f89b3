#pragma once
// The Windows profile functions for INI files, with their documented behaviour: section and key
// names match without regard to case; a write creates the file, the section and the key as
// needed; a write without a value removes the key, one without key and value removes the
// section; a read without a key lists the section's key names. On Windows these are the real
// functions; on Linux our own implementation reads and writes the same files.
//
// Texts are C strings: everything after a NUL character is ignored. Lines of the file are read
// with blanks around names and values removed; the first of equal sections and keys counts; lines
// starting with ';' are comments, which the key list leaves out. On Linux a write replaces the
// file in one step (a crash leaves the old or the new file, never part of one), keeps comments,
// blank lines and lines it does not understand, and ends every line with CR LF.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varo::platform::profile {

// The file to work on: a private INI file by its path, or WIN.INI (the GetProfile... family).
// A plain file name without directory names a file in the Windows directory, as on Windows.
struct Target {
    std::optional<std::string> path; // nullopt: WIN.INI in the Windows directory
    static Target winIni() { return {}; }
    static Target file(std::string_view p) { return {std::string(p)}; }
};

// GetPrivateProfileStringA with a key: the value (or the default when the key is missing),
// cut to bufferSize - 1 characters. One pair of quotes around the value is removed; trailing
// blanks of the default are removed (a default of blanks only keeps one).
std::string readString(const Target& target, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize);

// GetPrivateProfileStringA without a key: the key names of the section, each followed by a NUL,
// exactly the characters that the call counts in its result. When the names do not fit, the
// count is bufferSize - 2 and the last name is cut and lacks its NUL.
std::string readKeyNames(const Target& target, std::string_view section, std::size_t bufferSize);

// GetPrivateProfileIntA: the value as an unsigned 32-bit number ("-5" gives 2^32 - 5; leading
// blanks, a sign, the prefixes 0x, 0o and 0b, digits up to the first other character); the
// default when the key is missing or its value empty.
std::uint32_t readInt(const Target& target, std::string_view section, std::string_view key,
                      std::int32_t defaultValue);

// WritePrivateProfileStringA: key nullopt removes the section, value nullopt removes the key.
// A section, key or value holding a line break is refused (false, nothing written): it would
// split its line and plant other keys or sections in the file.
bool writeString(const Target& target, std::string_view section,
                 std::optional<std::string_view> key, std::optional<std::string_view> value);

} // namespace varo::platform::profile
