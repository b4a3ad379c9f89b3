#include "resources/serial_resources.hpp"
#include "resources/starter_resources.hpp"
#include "shared/resource_classes.hpp"
#include "tests/support/headless_gui.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varo::shared {
namespace {

using platform::gui::ImageKind;
using platform::gui::ImageResource;

void expectPicture(const ImageResource& image, int width, int height, int bitsPerPixel) {
    EXPECT_EQ(image.width, width) << image.name;
    EXPECT_EQ(image.height, height) << image.name;
    EXPECT_EQ(image.bitsPerPixel, bitsPerPixel) << image.name;
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(width * height)) << image.name;
    const std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 1u) << image.name; // a picture, not a blank
    if (bitsPerPixel == 4) {
        EXPECT_LE(colours.size(), 16u) << image.name;
    }
}

TEST(ResourceClasses, BindTheProgramsPicturesOfTheStatedSizes) {
    test::HeadlessGui gui{resources::serialResources()};
    expectPicture(VaroIconSm().resource(), 32, 32, 4);
    expectPicture(PasswordIcon().resource(), 32, 32, 4);
    expectPicture(LockedBitmap().resource(), 32, 32, 4);
    const auto& images = resources::serialResources().images;
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().name, "VAROICON"); // the first icon group: the program file's icon
    expectPicture(images.front(), 32, 32, 4);
}

TEST(ResourceClasses, TheStarterCarriesItsIconsAndTheLockedBitmapButNoPasswordIcon) {
    const auto& module = resources::starterResources();
    expectPicture(module.image("VaroIcon", ImageKind::icon), 32, 32, 4);
    expectPicture(module.image("VAROICONSM", ImageKind::icon), 32, 32, 4);
    expectPicture(module.image("LOCKEDBITMAP", ImageKind::bitmap), 32, 32, 4);
    EXPECT_THROW(module.image("PASSWORDICON", ImageKind::icon), std::out_of_range);
    // Its message window is the older one: no system menu, another place.
    const auto& messageWindow = module.dialog("Msg_Win");
    EXPECT_EQ(messageWindow.x, 78);
    EXPECT_EQ(messageWindow.style & platform::gui::style::sysMenu, 0u);
}

} // namespace
} // namespace varo::shared
