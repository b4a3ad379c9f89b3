#pragma once
// The dialogs of wvarostart that its start-up shows: the update offer and the splash window.
#include "platform/gui/resources.hpp"

namespace varo::resources {

// Control ids of the update dialog "UPDATE".
namespace update {
inline constexpr int fixedText1 = 100;
inline constexpr int alt = 101;
inline constexpr int neu = 102;
inline constexpr int pushButton1 = 103;
inline constexpr int pushButton2 = 104;
} // namespace update

// Control ids of the splash window "_OPENINGDIALOG".
namespace opening {
inline constexpr int fixedBitmap1 = 100;
inline constexpr int okButton = 101;
} // namespace opening

platform::gui::DialogTemplate updateDialog();
platform::gui::DialogTemplate openingDialog();

} // namespace varo::resources
