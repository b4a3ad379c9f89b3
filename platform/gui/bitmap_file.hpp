#pragma once
// Pictures from Windows bitmap files (.BMP). Such a file comes from outside the program (an
// admin puts a logo beside it), so every size, offset and palette index is checked before it is
// used: a file that holds no picture this reader can show gives nothing, never a fault.
//
// Read: the BITMAPCOREHEADER and BITMAPINFOHEADER families (up to V5), uncompressed 1, 4 and 8
// bits with a palette, 16, 24 and 32 bits, and bit-field masks for 16 and 32 bits. Compressed
// files (RLE, JPEG, PNG inside) are not read. Pictures of more than 16 M pixels are refused.
#include "platform/gui/resources.hpp"

#include <optional>
#include <string_view>

namespace varo::platform::gui {

// The picture in the bytes of a bitmap file, as a bitmap resource of 24 bits per pixel.
std::optional<ImageResource> parseBitmapFile(std::string_view bytes);
// The picture of the bitmap file at this Windows path; nothing when the file cannot be read or
// holds no picture that parseBitmapFile reads.
std::optional<ImageResource> loadBitmapFile(std::string_view path);

} // namespace varo::platform::gui
