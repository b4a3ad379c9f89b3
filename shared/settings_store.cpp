#include "shared/settings_store.hpp"

#include "platform/files.hpp"
#include "platform/settings.hpp"

namespace varo::shared {

bool mySetRTRegInt(std::string_view subkey, std::string_view name, std::int64_t number) {
    const auto stored = static_cast<std::uint32_t>(number < 0 ? 0 : number);
    return platform::setRTRegInt(subkey, name, stored);
}

std::int64_t fileSize(std::string_view fileName) {
    platform::File file = platform::File::open(fileName, platform::Access::read);
    if (!file.isOpen()) {
        return -1;
    }
    return file.seekEnd();
}

} // namespace varo::shared
