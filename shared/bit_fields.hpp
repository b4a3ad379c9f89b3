#pragma once
// Bit fields kept in texts and byte values, such as the 32-character selection field of the
// master records: 8 bits to a character, bit 1 the value 1 and bit 8 the value 128.
#include <string_view>

namespace varo::shared {

// Whether bit number bitNumber (from 1) of the bit field is set. The field is a text of 8-bit
// characters; a bit beyond its end, bit 0 and negative bit numbers read as clear. The master
// records' default field is not open in these programs, so the caller always gives the field.
bool askBit(int bitNumber, std::string_view bits);

// Whether bit 1 to 8 of the value is set; any other bit number answers false.
bool isBit(int value, int bit);

// Toggles the bits of the mask in the value when all of them are set (clearing them, and with
// them every bit above the lowest eight), else sets them all.
int numXor(int value, int mask);

} // namespace varo::shared
