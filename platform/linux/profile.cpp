// The profile functions on Linux: every call reads the file afresh (nothing is cached, so a
// change by another program is seen at once) and a write replaces the file in one step.
#include "platform/profile.hpp"

#include "platform/common/profile_arguments.hpp"
#include "platform/files.hpp"
#include "platform/linux/ini_document.hpp"
#include "platform/linux/replace_file.hpp"
#include "platform/linux/windows_root.hpp"

namespace varo::platform::profile {

namespace {

namespace fs = std::filesystem;
using linux_host::IniDocument;

// A plain file name means a file in the Windows directory, as on Windows. A WIN.INI that does
// not exist yet is created in lower case, as Linux users expect to find it.
fs::path hostFile(const Target& target) {
    const std::string directory = windowsDirectory() + "\\";
    if (!target.path) {
        return linux_host::toHost(directory + "win.ini");
    }
    const std::string path(cString(*target.path));
    const bool plainName =
        path.find_first_of("\\/") == std::string::npos && !(path.size() >= 2 && path[1] == ':');
    return linux_host::toHost(plainName ? directory + path : path);
}

// A file that is missing or cannot be read reads as an empty one.
IniDocument load(const Target& target) {
    return IniDocument::parse(linux_host::readWholeFile(hostFile(target)).value_or(""));
}

std::string defaultWithoutTrailingBlanks(std::string_view text) {
    text = cString(text);
    while (text.size() > 1 && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The value as the buffer receives it: one pair of equal quotes removed, cut to the buffer.
// When the buffer holds the whole text after the opening quote, the last character kept is
// taken for the closing quote and dropped, as Windows does even when the cut removed it.
std::string copyEntry(std::string_view text, std::size_t bufferSize) {
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                        text.back() == text.front();
    if (quoted) {
        text.remove_prefix(1);
    }
    std::string result(text.substr(0, bufferSize - 1));
    if (quoted && bufferSize >= text.size() && !result.empty()) {
        result.pop_back();
    }
    return result;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    return -1;
}

unsigned takeBasePrefix(std::string_view& text) {
    if (text.size() >= 2 && text[0] == '0') {
        const char marker = text[1];
        const unsigned base = marker == 'x' || marker == 'X' ? 16
                              : marker == 'o'                ? 8
                              : marker == 'b'                ? 2
                                                             : 0;
        if (base != 0) {
            text.remove_prefix(2);
            return base;
        }
    }
    return 10;
}

// Leading blanks and control characters, one sign, a base prefix ("0x", "0X", "0o", "0b"),
// then digits up to the first other character; the number wraps modulo 2^32, and a minus sign
// negates it modulo 2^32.
std::uint32_t profileNumber(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    const bool minus = text.starts_with('-');
    if (minus || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const unsigned base = takeBasePrefix(text);
    std::uint32_t total = 0;
    for (const char c : text) {
        const int digit = digitValue(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        total = total * base + static_cast<std::uint32_t>(digit);
    }
    return minus ? 0u - total : total;
}

} // namespace

std::string readString(const Target& target, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    const auto value = load(target).value(section, key);
    return copyEntry(value ? *value : defaultWithoutTrailingBlanks(defaultValue), bufferSize);
}

// The names go into the buffer one after the other, each cut to the room left but for two
// characters. When the room runs out the count is bufferSize - 2, which leaves the NUL of the
// last name outside.
std::string readKeyNames(const Target& target, std::string_view section, std::size_t bufferSize) {
    const auto names = load(target).keyNames(section);
    std::string list;
    std::size_t room = bufferSize;
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        if (room <= 2) {
            break;
        }
        const std::string_view copied = std::string_view(name).substr(0, room - 2);
        list.append(copied);
        list += '\0';
        room -= copied.size() + 1;
        if (room < 2) {
            break;
        }
    }
    // A list that starts with an empty name looks empty and gives the (empty) default.
    if (list.empty() || list.front() == '\0') {
        return {};
    }
    return list.substr(0, room <= 1 ? bufferSize - 2 : bufferSize - room);
}

std::uint32_t readInt(const Target& target, std::string_view section, std::string_view key,
                      std::int32_t defaultValue) {
    const std::string text = readString(target, section, key, "", 30);
    return text.empty() ? static_cast<std::uint32_t>(defaultValue) : profileNumber(text);
}

bool writeString(const Target& target, std::string_view section,
                 std::optional<std::string_view> key, std::optional<std::string_view> value) {
    if (holdsLineBreak(section) || (key && holdsLineBreak(*key)) ||
        (value && holdsLineBreak(*value))) {
        return false;
    }
    const fs::path file = hostFile(target);
    std::error_code unreadable;
    const auto bytes = linux_host::readWholeFile(file, &unreadable);
    if (unreadable) {
        return false; // never replace a file whose content we could not see
    }
    IniDocument document = IniDocument::parse(bytes.value_or(""));
    const bool changed = !key     ? document.removeSection(section)
                         : !value ? document.removeKey(section, *key)
                                  : document.set(section, *key, *value);
    return !changed || linux_host::replaceFile(file, document.serialize());
}

} // namespace varo::platform::profile
