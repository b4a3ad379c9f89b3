#pragma once
// The INI file classes: IniFileSpec reads and writes a private INI file (in practice VARO.INI),
// WinIniFileSpec the system's WIN.INI, by section and key. An object holds nothing but its path;
// every call reads or writes the file afresh. No method reports a failure: a missing file or
// section reads like missing keys (an empty text, 0), and a failed write goes unnoticed.
#include "platform/profile.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varo::shared {

class IniFileSpec {
  public:
    // A bare file name (neither drive nor directory) is made absolute with the current drive and
    // directory: "VARO.INI" in D:\VARO\PROG gives "D:\VARO\PROG\VARO.INI", in the root of drive D
    // "D:\\VARO.INI" (Windows reads the doubled backslash as one). Any other name is taken as it
    // is; a relative directory part (".\VARO.INI") stays relative.
    explicit IniFileSpec(std::string_view fileName);
    virtual ~IniFileSpec() = default;

    const std::string& fullPath() const { return fullPath_; }

    // Removes a key, or a whole section, through the object's own writeString.
    IniFileSpec& deleteEntry(std::string_view section, std::string_view key);
    IniFileSpec& deleteSection(std::string_view section);
    // The section's keys in the file's order, each with the object's getString of it. Key names
    // are read into a 1024-byte buffer; a name that the buffer cut is left out.
    std::vector<std::pair<std::string, std::string>> getSection(std::string_view section) const;
    // The object's getString in upper case.
    std::string getStringUpper(std::string_view section, std::string_view key) const;
    // The number as decimal text, written through writeString.
    IniFileSpec& writeInt(std::string_view section, std::string_view key, std::int64_t number);
    // key nullopt removes the section, value nullopt the key.
    IniFileSpec& writeString(std::string_view section, std::optional<std::string_view> key,
                             std::optional<std::string_view> value);
    // The value as a signed 32-bit number, 0 when missing; a number below zero reads as 0.
    virtual std::int64_t getInt(std::string_view section, std::string_view key) const;
    // The value read into a 1024-byte buffer with a default of one blank, trailing blanks
    // removed: a missing key reads as an empty text, a longer value is cut to 1023 characters.
    virtual std::string getString(std::string_view section, std::string_view key) const;
    // Creates the file empty (an existing one is emptied), unless its name without extension is
    // WIN: WIN.INI is never emptied.
    IniFileSpec& create();

  protected:
    // The file that reads and writes go to.
    virtual platform::profile::Target target() const;

  private:
    std::string fullPath_;
};

// WIN.INI in the Windows directory, through the profile functions for WIN.INI.
class WinIniFileSpec : public IniFileSpec {
  public:
    WinIniFileSpec();

    // The value as the unsigned 32-bit number that Windows reads ("-5" gives 2^32 - 5), 0 when
    // missing.
    std::int64_t getInt(std::string_view section, std::string_view key) const override;
    // The value read into a 1024-byte buffer with an empty default, not trimmed.
    std::string getString(std::string_view section, std::string_view key) const override;

  protected:
    platform::profile::Target target() const override;
};

} // namespace varo::shared
