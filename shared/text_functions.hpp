#pragma once
// General text functions of the common library: tokens, the umlaut transliterations, composed
// field names, character swaps and shifts, zero filling and the digit test. Texts are 8-bit
// character strings; each function says which code page it expects where that matters.
#include <string>
#include <string_view>

namespace varo::shared {

// The token with the given number (from 1; a number below 1 gives the first) of a text whose
// tokens are separated by any of the delimiter characters. Runs of delimiters make no empty
// tokens; "" when the text has fewer tokens.
std::string getToken(std::string_view text, int number, std::string_view delimiters);

// The text in upper case with ä, ö, ü, Ä, Ö, Ü written "AE", "OE", "UE" and ß "SS", for index
// keys and searches that must not depend on umlauts. umwandel takes OEM text (code page 850)
// and writes the text unchanged to the console first; wandel takes Windows-1252 text.
std::string umwandel(std::string_view oem);
std::string wandel(std::string_view ansi);

// The name of the numbered field of a series ("ABT" and 7 give "ABT7", 12 gives "ABT12"): the
// number right-aligned in one place below 10, else in two. A number that does not fit its place
// (100 and more, or below 0) fills it with asterisks, as the runtime writes such numbers.
std::string makro(std::string_view name, int number);

// Returns the value unchanged.
template <class Value> Value korr(Value value) {
    return value;
}

// Exchanges the characters of each pair (1 with 2, 3 with 4, ...); an odd last one stays last.
std::string charSwap(std::string_view text);

// Adds the code of the key's first character (0 for an empty key) to the code of every
// character, modulo 256.
std::string charAdd(std::string_view text, std::string_view key);

// Removes blanks and dots, puts zeros in front up to the length, and keeps the leftmost
// `length` characters.
std::string fillZero(std::string_view text, int length);

// Whether a character of the text lies outside "0" to "9"; false for the empty text.
bool notNumeric(std::string_view text);

} // namespace varo::shared
