// The profile functions on Windows: the system's own.
#include "platform/profile.hpp"

#include "platform/common/profile_arguments.hpp"

#include <algorithm>
#include <windows.h>

namespace varo::platform::profile {

namespace {

DWORD bufferLength(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

const char* orNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

std::optional<std::string> copied(std::optional<std::string_view> text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

// GetPrivateProfileStringA, or GetProfileStringA for WIN.INI; key nullopt lists the key names.
std::string profileString(const Target& target, std::string_view section,
                          const std::optional<std::string>& key, std::string_view defaultValue,
                          std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    const std::string sectionText(section);
    const std::string defaultText(defaultValue);
    std::string buffer(bufferSize, '\0');
    const DWORD count =
        target.path ? GetPrivateProfileStringA(sectionText.c_str(), orNull(key),
                                               defaultText.c_str(), buffer.data(),
                                               bufferLength(bufferSize), target.path->c_str())
                    : GetProfileStringA(sectionText.c_str(), orNull(key), defaultText.c_str(),
                                        buffer.data(), bufferLength(bufferSize));
    buffer.resize(std::min<std::size_t>(count, bufferSize));
    return buffer;
}

} // namespace

std::string readString(const Target& target, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize) {
    return profileString(target, section, std::string(key), defaultValue, bufferSize);
}

std::string readKeyNames(const Target& target, std::string_view section, std::size_t bufferSize) {
    return profileString(target, section, std::nullopt, "", bufferSize);
}

std::uint32_t readInt(const Target& target, std::string_view section, std::string_view key,
                      std::int32_t defaultValue) {
    const std::string sectionText(section);
    const std::string keyText(key);
    return target.path ? GetPrivateProfileIntA(sectionText.c_str(), keyText.c_str(), defaultValue,
                                               target.path->c_str())
                       : GetProfileIntA(sectionText.c_str(), keyText.c_str(), defaultValue);
}

bool writeString(const Target& target, std::string_view section,
                 std::optional<std::string_view> key, std::optional<std::string_view> value) {
    if (holdsLineBreak(section) || (key && holdsLineBreak(*key)) ||
        (value && holdsLineBreak(*value))) {
        return false;
    }
    const std::string sectionText(section);
    const auto keyText = copied(key);
    const auto valueText = copied(value);
    return (target.path ? WritePrivateProfileStringA(sectionText.c_str(), orNull(keyText),
                                                     orNull(valueText), target.path->c_str())
                        : WriteProfileStringA(sectionText.c_str(), orNull(keyText),
                                              orNull(valueText))) != FALSE;
}

} // namespace varo::platform::profile
