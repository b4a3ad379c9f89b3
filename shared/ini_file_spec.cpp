#include "shared/ini_file_spec.hpp"

#include "platform/files.hpp"
#include "platform/text.hpp"

namespace varo::shared {

namespace {

namespace profile = platform::profile;

constexpr std::size_t bufferSize = 1024;

bool hasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

bool hasDirectory(std::string_view name) {
    return name.find_first_of("\\/") != std::string_view::npos;
}

// The file name without drive, directory and extension.
std::string_view baseName(std::string_view path) {
    if (hasDrive(path)) {
        path.remove_prefix(2);
    }
    if (const auto separator = path.find_last_of("\\/"); separator != std::string_view::npos) {
        path.remove_prefix(separator + 1);
    }
    return path.substr(0, path.rfind('.'));
}

} // namespace

IniFileSpec::IniFileSpec(std::string_view fileName) : fullPath_(fileName) {
    if (!hasDrive(fileName) && !hasDirectory(fileName)) {
        fullPath_ = std::string(1, platform::currentDrive()) + ":\\" +
                    platform::currentDirectory() + "\\" + std::string(fileName);
    }
}

profile::Target IniFileSpec::target() const {
    return profile::Target::file(fullPath_);
}

IniFileSpec& IniFileSpec::deleteEntry(std::string_view section, std::string_view key) {
    return writeString(section, key, std::nullopt);
}

IniFileSpec& IniFileSpec::deleteSection(std::string_view section) {
    return writeString(section, std::nullopt, std::nullopt);
}

std::vector<std::pair<std::string, std::string>>
IniFileSpec::getSection(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::string list = profile::readKeyNames(target(), section, bufferSize);
    std::string_view names = list;
    // Each complete name ends in a NUL; a name that the buffer cut has none.
    for (auto end = names.find('\0'); end != std::string_view::npos; end = names.find('\0')) {
        const std::string key(names.substr(0, end));
        pairs.emplace_back(key, getString(section, key));
        names.remove_prefix(end + 1);
    }
    return pairs;
}

std::string IniFileSpec::getStringUpper(std::string_view section, std::string_view key) const {
    return platform::upper(getString(section, key));
}

IniFileSpec& IniFileSpec::writeInt(std::string_view section, std::string_view key,
                                   std::int64_t number) {
    return writeString(section, key, std::to_string(number));
}

IniFileSpec& IniFileSpec::writeString(std::string_view section, std::optional<std::string_view> key,
                                      std::optional<std::string_view> value) {
    profile::writeString(target(), section, key, value);
    return *this;
}

std::int64_t IniFileSpec::getInt(std::string_view section, std::string_view key) const {
    const auto number = static_cast<std::int32_t>(profile::readInt(target(), section, key, 0));
    return number < 0 ? 0 : number;
}

std::string IniFileSpec::getString(std::string_view section, std::string_view key) const {
    return platform::trimRight(profile::readString(target(), section, key, " ", bufferSize));
}

IniFileSpec& IniFileSpec::create() {
    if (platform::upper(baseName(fullPath_)) != "WIN") {
        platform::File::create(fullPath_).close();
    }
    return *this;
}

WinIniFileSpec::WinIniFileSpec() : IniFileSpec(platform::windowsDirectory() + "\\WIN.INI") {}

profile::Target WinIniFileSpec::target() const {
    return profile::Target::winIni();
}

std::int64_t WinIniFileSpec::getInt(std::string_view section, std::string_view key) const {
    return profile::readInt(target(), section, key, 0);
}

std::string WinIniFileSpec::getString(std::string_view section, std::string_view key) const {
    return profile::readString(target(), section, key, "", bufferSize);
}

} // namespace varo::shared
