#include "platform/linux/settings_file.hpp"

#include "platform/common/c_string.hpp"
#include "platform/text.hpp"

#include <charconv>

namespace varo::platform::linux_host {

namespace {

constexpr std::string_view fileHeading =
    "; Varo settings store. Edit only while no Varo program runs; the format is described in the "
    "README (The Linux build for admins).";

// The CR of a CR LF line end stays in the line's bytes, so that a rewrite keeps it.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Bytes that would be invisible or ambiguous in the file.
bool needsHexEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            result += '\\';
            result += c;
        } else if (needsHexEscape(byte)) {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Reads escaped text from the front of rest up to an unescaped stop character (or the end when
// stop is NUL) and removes it, stop character included, from rest. A backslash that starts no
// escape stands for itself. nullopt when the stop character never comes.
std::optional<std::string> takeEscaped(std::string_view& rest, char stop) {
    std::string result;
    while (!rest.empty()) {
        const char c = rest.front();
        if (c == stop) {
            rest.remove_prefix(1);
            return result;
        }
        if (c == '\\' && rest.size() >= 2 && (rest[1] == '\\' || rest[1] == '"')) {
            result += rest[1];
            rest.remove_prefix(2);
        } else if (c == '\\' && rest.size() >= 4 && rest[1] == 'x' && hexDigit(rest[2]) >= 0 &&
                   hexDigit(rest[3]) >= 0) {
            result += static_cast<char>(hexDigit(rest[2]) * 16 + hexDigit(rest[3]));
            rest.remove_prefix(4);
        } else {
            result += c;
            rest.remove_prefix(1);
        }
    }
    return stop == '\0' ? std::optional<std::string>(result) : std::nullopt;
}

std::optional<std::string> takeName(std::string_view& rest) {
    if (rest.starts_with('"')) {
        rest.remove_prefix(1);
        return takeEscaped(rest, '"');
    }
    const auto equals = rest.find('=');
    const std::string_view bare = trimSpaces(rest.substr(0, equals));
    if (equals == std::string_view::npos || bare.empty() ||
        bare.find('"') != std::string_view::npos) {
        return std::nullopt;
    }
    rest.remove_prefix(equals);
    return std::string(bare);
}

std::optional<SettingsFile::Value> parseValue(std::string_view text) {
    if (text.starts_with('"')) {
        text.remove_prefix(1);
        auto result = takeEscaped(text, '"');
        if (!result || !trimSpaces(text).empty()) {
            return std::nullopt;
        }
        return std::string(cString(*result));
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string valueText(const SettingsFile::Value& value) {
    if (const auto* number = std::get_if<std::uint32_t>(&value)) {
        return std::to_string(*number);
    }
    return "\"" + escaped(std::get<std::string>(value)) + "\"";
}

std::string valueLineText(std::string_view name, const SettingsFile::Value& value) {
    return "\"" + escaped(name) + "\"=" + valueText(value);
}

std::string headerText(std::string_view subkey) {
    return "[" + escaped(subkey) + "]";
}

} // namespace

SettingsFile::Line SettingsFile::classify(std::string bytes) {
    Line line;
    const std::string ansi = utf8ToAnsi(bytes);
    line.bytes = std::move(bytes);
    std::string_view text = trimSpaces(ansi);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return line;
    }
    if (text.front() == '[') {
        // Even a damaged subkey line ends the subkey before it, so that the values below it
        // never land in the wrong subkey.
        const auto close = text.rfind(']');
        std::string_view inner = text.substr(1, close == 0 ? std::string_view::npos : close - 1);
        line.kind = Kind::subkey;
        line.name = cString(*takeEscaped(inner, '\0'));
        return line;
    }
    auto name = takeName(text);
    text = trimSpaces(text);
    if (!name || !text.starts_with('=')) {
        return line;
    }
    line.value = parseValue(trimSpaces(text.substr(1)));
    if (line.value) {
        line.kind = Kind::value;
        line.name = cString(*name);
    }
    return line;
}

SettingsFile SettingsFile::parse(std::string_view bytes) {
    SettingsFile file;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        file.lines_.push_back(classify(std::string(bytes.substr(0, end))));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return file;
}

std::string SettingsFile::serialize() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.bytes;
        bytes += '\n';
    }
    return bytes;
}

std::optional<std::size_t> SettingsFile::findSubkey(std::string_view subkey) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::subkey && equalsIgnoreCase(lines_[i].name, cString(subkey))) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t SettingsFile::blockEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::subkey) {
        ++end;
    }
    return end;
}

std::optional<SettingsFile::Value> SettingsFile::find(std::string_view subkey,
                                                      std::string_view name) const {
    const auto header = findSubkey(subkey);
    if (!header) {
        return std::nullopt;
    }
    const std::size_t end = blockEnd(*header); // once: the block may be long
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::value && equalsIgnoreCase(lines_[i].name, cString(name))) {
            return lines_[i].value;
        }
    }
    return std::nullopt;
}

bool SettingsFile::set(std::string_view subkey, std::string_view name, const Value& given) {
    const Value value = std::holds_alternative<std::string>(given)
                            ? Value(std::string(cString(std::get<std::string>(given))))
                            : given;
    const auto header = findSubkey(subkey);
    if (!header) {
        if (lines_.empty()) {
            lines_.push_back(classify(std::string(fileHeading)));
        }
        if (!trimSpaces(lines_.back().bytes).empty()) {
            lines_.push_back(classify(""));
        }
        lines_.push_back(classify(ansiToUtf8(headerText(cString(subkey)))));
        lines_.push_back(classify(ansiToUtf8(valueLineText(cString(name), value))));
        return true;
    }
    const std::size_t end = blockEnd(*header);
    std::size_t insertAt = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::value && equalsIgnoreCase(line.name, cString(name))) {
            if (line.value == value) {
                return false;
            }
            line = classify(ansiToUtf8(valueLineText(line.name, value)));
            return true;
        }
        if (!trimSpaces(line.bytes).empty()) {
            insertAt = i + 1;
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  classify(ansiToUtf8(valueLineText(cString(name), value))));
    return true;
}

} // namespace varo::platform::linux_host
