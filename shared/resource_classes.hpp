#pragma once
// The classes bound to the program's icon and bitmap resources of the same names.
#include "platform/gui/graphics.hpp"

namespace varo::shared {

// The small program icon of windows and the tray.
class VaroIconSm : public platform::gui::Icon {
  public:
    VaroIconSm() : Icon("VAROICONSM") {}
};

class PasswordIcon : public platform::gui::Icon {
  public:
    PasswordIcon() : Icon("PASSWORDICON") {}
};

class LockedBitmap : public platform::gui::Bitmap {
  public:
    LockedBitmap() : Bitmap("LOCKEDBITMAP") {}
};

} // namespace varo::shared
