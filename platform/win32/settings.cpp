// The settings store on Windows: the registry under HKEY_CURRENT_USER\Software\Varo\<subkey>,
// integers as REG_DWORD and texts as REG_SZ.
#include "platform/settings.hpp"

#include "platform/common/c_string.hpp"

#include <system_error>
#include <windows.h>

namespace varo::platform {

namespace {

std::string keyPath(std::string_view subkey) {
    return "Software\\Varo\\" + std::string(cString(subkey));
}

bool setValue(std::string_view subkey, std::string_view name, DWORD type, const void* data,
              DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::string nameText(cString(name));
    const LONG status =
        RegSetValueExA(key, nameText.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace

std::uint32_t queryRTRegInt(std::string_view subkey, std::string_view name) {
    const std::string nameText(cString(name));
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, keyPath(subkey).c_str(), nameText.c_str(), RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
        return 0;
    }
    return value;
}

std::string queryRTRegString(std::string_view subkey, std::string_view name) {
    const std::string path = keyPath(subkey);
    const std::string nameText(cString(name));
    std::string buffer;
    DWORD size = 0;
    LONG status = RegGetValueA(HKEY_CURRENT_USER, path.c_str(), nameText.c_str(), RRF_RT_REG_SZ,
                               nullptr, nullptr, &size);
    // The value may grow between asking for its size and reading it.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        buffer.assign(size, '\0');
        status = RegGetValueA(HKEY_CURRENT_USER, path.c_str(), nameText.c_str(), RRF_RT_REG_SZ,
                              nullptr, buffer.data(), &size);
        if (status == ERROR_SUCCESS) {
            return std::string(cString(buffer));
        }
    }
    return {};
}

bool setRTRegInt(std::string_view subkey, std::string_view name, std::uint32_t value) {
    const DWORD data = value;
    return setValue(subkey, name, REG_DWORD, &data, sizeof data);
}

bool setRTRegString(std::string_view subkey, std::string_view name, std::string_view value) {
    const std::string text(cString(value));
    return setValue(subkey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

std::string settingsUnreadable(std::string_view subkey) {
    HKEY key = nullptr;
    const LONG status =
        RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(subkey).c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(key);
    }
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    return "HKEY_CURRENT_USER\\" + keyPath(subkey) + ": " +
           std::system_category().message(static_cast<int>(status));
}

} // namespace varo::platform
