#include "shared/text_functions.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <array>

namespace varo::shared {

namespace {

struct Umlaut {
    char oem;
    char ansi;
    const char* replacement;
};

constexpr std::array<Umlaut, 7> umlauts{{
    {'\x84', '\xE4', "ae"},
    {'\x94', '\xF6', "oe"},
    {'\x81', '\xFC', "ue"},
    {'\x8E', '\xC4', "AE"},
    {'\x99', '\xD6', "OE"},
    {'\x9A', '\xDC', "UE"},
    {'\xE1', '\xDF', "SS"},
}};

template <class CodeOf> std::string transliterate(std::string_view text, CodeOf codeOf) {
    std::string result;
    result.reserve(text.size() + 8);
    for (const char c : text) {
        const auto umlaut = std::find_if(umlauts.begin(), umlauts.end(),
                                         [&](const Umlaut& u) { return codeOf(u) == c; });
        if (umlaut != umlauts.end()) {
            result += umlaut->replacement;
        } else {
            result += c;
        }
    }
    return result;
}

// Upper case of OEM text: each character as its Windows-1252 counterpart upper-cases, where
// that capital exists in the OEM page too; other bytes stay as they are.
std::string upperOem(std::string_view oem) {
    std::string result(oem);
    for (char& c : result) {
        if (static_cast<unsigned char>(c) < 0x80) {
            c = platform::upper(std::string_view(&c, 1))[0];
            continue;
        }
        const std::string ansi = platform::oem2Ansi(std::string_view(&c, 1));
        const std::string capital = platform::upper(ansi);
        if (capital == ansi || ansi == "?") {
            continue;
        }
        const std::string back = platform::ansi2Oem(capital);
        if (back != "?") {
            c = back[0];
        }
    }
    return result;
}

} // namespace

std::string getToken(std::string_view text, int number, std::string_view delimiters) {
    int count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        if (delimiters.find(text[position]) != std::string_view::npos) {
            ++position;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(delimiters, position), text.size());
        ++count;
        if (count >= number) {
            return std::string(text.substr(position, end - position));
        }
        position = end;
    }
    return {};
}

std::string umwandel(std::string_view oem) {
    platform::consoleLine(oem); // the bytes as they are, as the runtime's console output has them
    return upperOem(transliterate(oem, [](const Umlaut& u) { return u.oem; }));
}

std::string wandel(std::string_view ansi) {
    return platform::upper(transliterate(ansi, [](const Umlaut& u) { return u.ansi; }));
}

std::string makro(std::string_view name, int number) {
    const std::size_t width = number < 10 ? 1 : 2;
    std::string digits = std::to_string(number);
    if (digits.size() > width) {
        digits.assign(width, '*');
    }
    return std::string(name) + digits;
}

std::string charSwap(std::string_view text) {
    std::string result(text);
    for (std::size_t i = 0; i + 1 < result.size(); i += 2) {
        std::swap(result[i], result[i + 1]);
    }
    return result;
}

std::string charAdd(std::string_view text, std::string_view key) {
    const unsigned shift = key.empty() ? 0u : static_cast<unsigned char>(key.front());
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>((static_cast<unsigned char>(c) + shift) % 256u);
    }
    return result;
}

std::string fillZero(std::string_view text, int length) {
    std::string digits;
    for (const char c : text) {
        if (c != ' ' && c != '.') {
            digits += c;
        }
    }
    if (length <= 0) {
        return {};
    }
    const auto wanted = static_cast<std::size_t>(length);
    if (digits.size() < wanted) {
        digits.insert(0, wanted - digits.size(), '0');
    }
    return digits.substr(0, wanted);
}

bool notNumeric(std::string_view text) {
    // Compared as the DOS-compatible collation compares single characters: by their codes.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < '0' || code > '9';
    });
}

} // namespace varo::shared
