#pragma once
// TBBITMAP: the bitmap resource "TB_BITMAP" (543 x 33 pixels, 24 bits per pixel).
#include "platform/gui/graphics.hpp"

namespace varo::serial {

class TbBitmap : public platform::gui::Bitmap {
  public:
    TbBitmap() : Bitmap("TB_BITMAP") {}
};

} // namespace varo::serial
