#pragma once
// The programs' own pictures, drawn from simple shapes.
#include "platform/gui/resources.hpp"

namespace varo::resources {

platform::gui::ImageResource varoIcon();      // VAROICON: 32 x 32, 16 colours
platform::gui::ImageResource varoIconSm();    // VAROICONSM: 32 x 32, 16 colours
platform::gui::ImageResource passwordIcon();  // PASSWORDICON: 32 x 32, 16 colours
platform::gui::ImageResource lockedBitmap();  // LOCKEDBITMAP: 32 x 32, 4 bits per pixel
platform::gui::ImageResource toolbarBitmap(); // TB_BITMAP: 543 x 33, 24 bits per pixel
platform::gui::ImageResource varoBitmap();    // VARO_BITMAP: 320 x 200, 24 bits per pixel

} // namespace varo::resources
