#include "platform/text.hpp"

#include "platform/common/codepage_tables.hpp"

#include <array>

namespace varo::platform {

namespace {

char16_t toUnicode(const std::array<char16_t, 128>& table, unsigned char byte) {
    return byte < 0x80 ? byte : table[byte - 0x80];
}

// The byte of a code page for a code point, or '?' when the page does not hold it.
char fromUnicode(const std::array<char16_t, 128>& table, char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<char>(codePoint);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] != 0 && table[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

std::string recode(std::string_view text, const std::array<char16_t, 128>& from,
                   const std::array<char16_t, 128>& to) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            result += c;
            continue;
        }
        // A byte that the source page leaves undefined has no character to carry over.
        const char16_t codePoint = toUnicode(from, byte);
        result += codePoint == 0 ? '?' : fromUnicode(to, codePoint);
    }
    return result;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

unsigned char upperByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<unsigned char>(c - 0x20);
    }
    switch (c) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return c;
    }
}

unsigned char lowerByte(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

} // namespace

std::string oem2Ansi(std::string_view oem) {
    return recode(oem, codepage::oem850, codepage::windows1252);
}

std::string ansi2Oem(std::string_view ansi) {
    return recode(ansi, codepage::windows1252, codepage::oem850);
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string result;
    result.reserve(ansi.size());
    for (char c : ansi) {
        const char16_t cp = toUnicode(codepage::windows1252, static_cast<unsigned char>(c));
        // The five undefined bytes pass as the C1 controls of the same number.
        appendUtf8(result, cp != 0 ? cp : static_cast<unsigned char>(c));
    }
    return result;
}

std::string utf8ToAnsi(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0x80) {
            result += static_cast<char>(lead);
            ++i;
            continue;
        }
        if (lead < 0xC0 || i + length > utf8.size()) {
            result += '?';
            ++i;
            continue;
        }
        char32_t cp = lead & (0x3F >> (length - 1));
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            result += '?';
            ++i;
            continue;
        }
        if (cp >= 0x80 && cp <= 0x9F) {
            result += static_cast<char>(cp); // the C1 controls that ansiToUtf8 passes through
        } else {
            result += fromUnicode(codepage::windows1252, cp);
        }
        i += length;
    }
    return result;
}

std::string upper(std::string_view ansi) {
    std::string result(ansi);
    for (char& c : result) {
        c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string lower(std::string_view ansi) {
    std::string result(ansi);
    for (char& c : result) {
        c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    }
    return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperByte(static_cast<unsigned char>(a[i])) !=
            upperByte(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string trimRight(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

std::string trimLeft(std::string_view text) {
    const auto begin = text.find_first_not_of(' ');
    return std::string(begin == std::string_view::npos ? std::string_view{} : text.substr(begin));
}

std::string trim(std::string_view text) {
    return trimLeft(trimRight(text));
}

} // namespace varo::platform
