// The program file wvaroserial.exe carries VAROICON as its first icon group, with the pixels the
// window system shows, so Windows shows the converter's icon for the file and its shortcuts.
#include "resources/pictures.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace varo::serial {
namespace {

// The test program runs in tests\ of the build tree; the converter is in serial\.
std::string converterProgram() {
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, sizeof own);
    std::string path(own);
    path.resize(path.find_last_of('\\'));
    return path.substr(0, path.find_last_of('\\')) + "\\serial\\wvaroserial.exe";
}

BOOL CALLBACK firstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    auto* result = reinterpret_cast<std::string*>(found);
    *result = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(name)) : name;
    return FALSE;
}

TEST(ProgramIcon, TheProgramFileShowsVaroIconAsItsFirstIconGroup) {
    HMODULE program = LoadLibraryExA(converterProgram().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << converterProgram() << " error " << GetLastError();
    std::string first;
    EnumResourceNamesA(program, RT_GROUP_ICON, firstName, reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first, "VAROICON");

    HICON icon = static_cast<HICON>(LoadImageA(program, "VAROICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = 32;
    format.bmiHeader.biHeight = -32; // top-down, as the pixels are kept
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> shown(32 * 32);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 32, shown.data(), &format, DIB_RGB_COLORS), 32);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    FreeLibrary(program);

    const platform::gui::ImageResource expected = resources::varoIcon();
    ASSERT_EQ(expected.pixels.size(), shown.size());
    for (std::size_t at = 0; at < shown.size(); ++at) {
        ASSERT_EQ(shown[at] & 0xFFFFFF, expected.pixels[at] & 0xFFFFFF) << "pixel " << at;
    }
}

} // namespace
} // namespace varo::serial
