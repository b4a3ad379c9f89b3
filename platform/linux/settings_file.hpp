#pragma once
// The text file that holds the settings store on Linux. It is UTF-8 text that admins can read and
// edit:
//
//   ; a comment (also '#'); blank lines and comments are kept
//   [VaroSerial]
//   "Baudrate"=9600
//   "SerialPort"="Com2"
//   Timeout=1000
//
// A line "[subkey]" starts the values of a subkey (any line that starts with '[' does; the name
// runs to the last ']'). A value line is a name, '=', and either a whole number from 0 to
// 4294967295 (an integer value) or a text in double quotes (a text value). Names are written in
// double quotes; a name without '=', '"' or surrounding blanks may also stand without them.
// Inside quotes and in subkey lines "\\" is a backslash, "\"" a quote and "\xHH" the
// Windows-1252 byte HH (used for control characters and the bytes that 1252 leaves undefined);
// other characters stand for themselves. Subkeys and names match without regard to case; of
// equal ones the first counts. Lines of any other form are kept but mean nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varo::platform::linux_host {

class SettingsFile {
  public:
    using Value = std::variant<std::uint32_t, std::string>;

    static SettingsFile parse(std::string_view bytes);
    std::string serialize() const;

    std::optional<Value> find(std::string_view subkey, std::string_view name) const;
    // Sets a value, creating the subkey as needed; answers whether the text changed. A value
    // that exists keeps the spelling of its name.
    bool set(std::string_view subkey, std::string_view name, const Value& value);

  private:
    enum class Kind { other, subkey, value };
    struct Line {
        std::string bytes; // as the file holds it
        Kind kind = Kind::other;
        std::string name; // subkey or value name
        std::optional<Value> value;
    };

    static Line classify(std::string bytes);
    std::optional<std::size_t> findSubkey(std::string_view subkey) const;
    std::size_t blockEnd(std::size_t header) const;

    std::vector<Line> lines_;
};

} // namespace varo::platform::linux_host
