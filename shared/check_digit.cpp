#include "shared/check_digit.hpp"

namespace varo::shared {

namespace {

constexpr std::string_view emptyNumberForm = " .    .      . ";

char checkCharacter(std::string_view digits) {
    int sum = 0;
    int weight = 2;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const bool isDigit = *it >= '0' && *it <= '9';
        sum = (sum + (isDigit ? *it - '0' : 0) * weight) % 11; // any length without overflow
        weight = weight == 7 ? 2 : weight + 1;
    }
    const int remainder = sum;
    const int checkValue = remainder > 0 ? 11 - remainder : 0;
    return static_cast<char>('0' + checkValue % 10); // 10 is written "10": its last digit counts
}

// The characters from 1-based position first to last, as far as the text reaches.
std::string_view characters(std::string_view text, std::size_t first, std::size_t last) {
    if (first > text.size()) {
        return {};
    }
    return text.substr(first - 1, last - first + 1);
}

} // namespace

std::string modulo11(std::string_view digits) {
    return std::string(1, checkCharacter(digits));
}

bool modulo11(std::string_view number, bool /*check*/) {
    if (number.find_first_not_of(' ') == std::string_view::npos || number == emptyNumberForm) {
        return true;
    }
    std::string digits(characters(number, 1, 1));
    digits += characters(number, 3, 6);
    digits += characters(number, 8, 13);
    return number.back() == checkCharacter(digits);
}

} // namespace varo::shared
