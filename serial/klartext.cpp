#include "serial/klartext.hpp"

namespace varo::serial {

namespace {

const char* controlName(unsigned char code) {
    switch (code) {
    case 2:
        return "STX";
    case 3:
        return "ETX";
    case 5:
        return "ENQ";
    case 6:
        return "ACK";
    case 10:
        return "LF";
    case 13:
        return "CR";
    case 17:
        return "DC1";
    case 18:
        return "DC2";
    case 21:
        return "NAK";
    case 22:
        return "SYNC";
    case 28:
        return "SYN1";
    case 127:
        return "PAD2";
    default:
        return nullptr;
    }
}

} // namespace

std::string klartext(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code != 127) {
            result += c;
            continue;
        }
        result += '[';
        if (const char* name = controlName(code)) {
            result += name;
        } else {
            result += code < 10 ? ' ' : static_cast<char>('0' + code / 10);
            result += static_cast<char>('0' + code % 10);
        }
        result += ']';
    }
    return result;
}

char cxor(std::string_view text) {
    unsigned char result = 0;
    for (const char c : text) {
        result = static_cast<unsigned char>(result ^ static_cast<unsigned char>(c));
    }
    return static_cast<char>(result);
}

} // namespace varo::serial
