#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace varo::platform {
namespace {

TEST(WindowCaptionWin32, RealTopLevelWindowIsFoundByCaption) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VaroCaptionTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const char* caption = " Varo-Serial-Converter - 1.0-17.01.10-Build001";
    EXPECT_FALSE(topLevelWindowExists(caption));

    HWND window = CreateWindowExA(0, "VaroCaptionTest", caption, WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr) << GetLastError();
    PublishedCaption published(caption); // does nothing here; the window itself is found
    EXPECT_TRUE(topLevelWindowExists(caption));
    EXPECT_TRUE(topLevelWindowExists(" VARO-SERIAL-CONVERTER - 1.0-17.01.10-build001"));
    EXPECT_FALSE(topLevelWindowExists(" Varo-Serial-Converter - 1.0-17.01.10-Build002"));

    DestroyWindow(window);
    EXPECT_FALSE(topLevelWindowExists(caption));
    UnregisterClassA("VaroCaptionTest", windowClass.hInstance);
}

} // namespace
} // namespace varo::platform
