#include "platform/common/temporary_name.hpp"

#include <charconv>

namespace varo::platform::detail {

namespace {
std::string prefixOf(std::string_view target) {
    return "." + std::string(target) + ".";
}
} // namespace

std::string temporaryName(std::string_view target, unsigned long processId, unsigned number) {
    return prefixOf(target) + std::to_string(processId) + "." + std::to_string(number) + ".tmp";
}

std::optional<unsigned long> writerOfTemporary(std::string_view name, std::string_view target) {
    const std::string prefix = prefixOf(target);
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    name.remove_suffix(4);
    unsigned long processId = 0;
    unsigned number = 0;
    const char* const end = name.data() + name.size();
    const auto [afterId, idError] = std::from_chars(name.data(), end, processId);
    if (idError != std::errc{} || processId == 0 || afterId == end || *afterId != '.') {
        return std::nullopt;
    }
    const auto [afterNumber, numberError] = std::from_chars(afterId + 1, end, number);
    if (numberError != std::errc{} || afterNumber != end) {
        return std::nullopt;
    }
    return processId;
}

} // namespace varo::platform::detail
