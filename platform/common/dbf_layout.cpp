#include "platform/common/dbf_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace varo::platform::dbf {

namespace {

constexpr unsigned char plainVersion = 0x03; // dBASE III table
constexpr unsigned char memoVersion = 0x83;  // dBASE III table with a .DBT memo file
constexpr std::size_t nameSize = 11;
constexpr std::size_t typeOffset = 11;
constexpr std::size_t lengthOffset = 16;
constexpr std::size_t decimalsOffset = 17;

unsigned byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

[[noreturn]] void corrupt(const std::string& fileName, const std::string& what) {
    throw DbError(DbError::Kind::corrupt, fileName, "Tabellenkopf fehlerhaft: " + what);
}

DbField descriptor(std::string_view bytes, const std::string& fileName) {
    DbField field;
    const std::string_view name = bytes.substr(0, nameSize);
    field.name = std::string(name.substr(0, name.find('\0')));
    while (!field.name.empty() && field.name.back() == ' ') {
        field.name.pop_back();
    }
    field.type = bytes[typeOffset];
    field.length = static_cast<int>(byteAt(bytes, lengthOffset));
    field.decimals = static_cast<int>(byteAt(bytes, decimalsOffset));
    if (field.name.empty()) {
        corrupt(fileName, "Feld ohne Namen");
    }
    bool fits = false;
    switch (field.type) {
    case 'C':
        fits = field.length >= 1;
        break;
    case 'N':
        fits = field.length >= 1 && field.decimals < field.length;
        break;
    case 'D':
        fits = field.length == 8;
        break;
    case 'L':
        fits = field.length == 1;
        break;
    case 'M':
        fits = field.length == 10;
        break;
    default:
        corrupt(fileName, "unbekannter Feldtyp im Feld " + field.name);
    }
    if (!fits) {
        corrupt(fileName, "falsche L\xE4nge des Feldes " + field.name);
    }
    return field;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

std::uint32_t readUint32(std::string_view bytes) {
    return byteAt(bytes, 0) | byteAt(bytes, 1) << 8 | byteAt(bytes, 2) << 16 |
           static_cast<std::uint32_t>(byteAt(bytes, 3)) << 24;
}

std::string uint32Bytes(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
            static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24 & 0xFF)};
}

std::string dateBytes(Date date) {
    return {static_cast<char>(std::clamp(date.year() - 1900, 0, 255)),
            static_cast<char>(date.month()), static_cast<char>(date.day())};
}

std::size_t headerLength(std::string_view prefix, const std::string& fileName) {
    if (prefix.size() < prefixSize) {
        throw DbError(DbError::Kind::corrupt, fileName, "Tabelle ist zu kurz");
    }
    const unsigned version = byteAt(prefix, 0);
    if (version != plainVersion && version != memoVersion) {
        throw DbError(DbError::Kind::corrupt, fileName, "Keine dBASE-III-Tabelle");
    }
    const std::size_t length = byteAt(prefix, 8) | byteAt(prefix, 9) << 8;
    if (length < prefixSize + descriptorSize + 1) {
        corrupt(fileName, "Kopf zu kurz f\xFCr ein Feld");
    }
    return length;
}

Layout parseHeader(std::string_view header, std::uint64_t fileSize, const std::string& fileName) {
    Layout layout;
    layout.headerLength = headerLength(header, fileName);
    if (header.size() < layout.headerLength || layout.headerLength > fileSize) {
        corrupt(fileName, "L\xE4nge des Kopfes passt nicht zur Datei");
    }
    layout.recordLength = byteAt(header, 10) | byteAt(header, 11) << 8;
    layout.count = readUint32(header.substr(countOffset));
    std::size_t position = prefixSize;
    std::size_t recordOffset = 1; // the deleted flag comes first
    while (true) {
        if (position >= layout.headerLength) {
            corrupt(fileName, "Ende der Feldbeschreibungen fehlt");
        }
        if (header[position] == descriptorEnd) {
            break;
        }
        if (position + descriptorSize > layout.headerLength) {
            corrupt(fileName, "Feldbeschreibung abgeschnitten");
        }
        DbField field = descriptor(header.substr(position, descriptorSize), fileName);
        layout.hasMemo = layout.hasMemo || field.type == 'M';
        layout.offsets.push_back(recordOffset);
        recordOffset += static_cast<std::size_t>(field.length);
        layout.fields.push_back(std::move(field));
        position += descriptorSize;
    }
    if (layout.fields.empty()) {
        corrupt(fileName, "keine Felder");
    }
    if (recordOffset != layout.recordLength) {
        corrupt(fileName, "Satzl\xE4nge passt nicht zu den Feldern");
    }
    const std::uint64_t needed = static_cast<std::uint64_t>(layout.headerLength) +
                                 static_cast<std::uint64_t>(layout.count) * layout.recordLength;
    if (needed > fileSize) {
        throw DbError(DbError::Kind::corrupt, fileName,
                      "Tabelle ist k\xFCrzer, als ihr Kopf angibt");
    }
    return layout;
}

DbValue decode(const DbField& field, std::string_view stored) {
    switch (field.type) {
    case 'N': {
        const std::string text = trimmed(stored);
        double number = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
        return result.ec == std::errc{} ? number : 0.0;
    }
    case 'D': {
        if (stored.size() != 8 || !std::all_of(stored.begin(), stored.end(),
                                               [](char c) { return c >= '0' && c <= '9'; })) {
            return Date{};
        }
        const auto digits = [&](std::size_t from, std::size_t count) {
            int value = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                value = value * 10 + (stored[i] - '0');
            }
            return value;
        };
        return Date::fromYmd(digits(0, 4), digits(4, 2), digits(6, 2));
    }
    case 'L':
        return !stored.empty() && std::string_view("TtYy").find(stored[0]) != std::string::npos;
    default:
        return std::string(stored);
    }
}

namespace {

[[noreturn]] void wrongType(const DbField& field, const std::string& fileName) {
    throw DbError(DbError::Kind::field, fileName,
                  "Falscher Datentyp f\xFCr das Feld " + field.name);
}

std::string number(const DbField& field, double value) {
    const auto width = static_cast<std::size_t>(field.length);
    if (!std::isfinite(value)) {
        return std::string(width, '*');
    }
    if (value == 0) {
        value = 0; // no "-0.00"
    }
    char buffer[700]; // the widest double with the most decimals a field can hold
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, field.decimals);
    const std::size_t size =
        result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - buffer) : sizeof buffer;
    if (size > width) {
        return std::string(width, '*'); // as dBASE marks a number too wide for its field
    }
    return std::string(width - size, ' ') + std::string(buffer, size);
}

} // namespace

std::string encode(const DbField& field, const DbValue& value, const std::string& fileName) {
    const auto width = static_cast<std::size_t>(field.length);
    switch (field.type) {
    case 'N':
        if (!std::holds_alternative<double>(value)) {
            wrongType(field, fileName);
        }
        return number(field, std::get<double>(value));
    case 'D': {
        if (!std::holds_alternative<Date>(value)) {
            wrongType(field, fileName);
        }
        const Date date = std::get<Date>(value);
        if (date.empty() || date.year() < 0 || date.year() > 9999) {
            return std::string(8, ' ');
        }
        char text[9];
        std::snprintf(text, sizeof text, "%04d%02d%02d", date.year(), date.month(), date.day());
        return std::string(text, 8);
    }
    case 'L':
        if (!std::holds_alternative<bool>(value)) {
            wrongType(field, fileName);
        }
        return std::get<bool>(value) ? "T" : "F";
    default: {
        if (!std::holds_alternative<std::string>(value)) {
            wrongType(field, fileName);
        }
        std::string text = std::get<std::string>(value).substr(0, width);
        text.resize(width, ' ');
        return text;
    }
    }
}

std::uint32_t memoBlock(std::string_view stored, const std::string& fileName) {
    const std::string text = trimmed(stored);
    std::uint32_t block = 0;
    if (text.empty()) {
        return 0;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), block);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
        throw DbError(DbError::Kind::corrupt, fileName, "Memo-Verweis fehlerhaft: " + text);
    }
    return block;
}

std::string memoField(std::uint32_t block) {
    if (block == 0) {
        return std::string(10, ' ');
    }
    const std::string digits = std::to_string(block);
    return std::string(10 - std::min<std::size_t>(digits.size(), 10), ' ') + digits;
}

} // namespace varo::platform::dbf
