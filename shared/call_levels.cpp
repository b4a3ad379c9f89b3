#include "shared/call_levels.hpp"

#include <string_view>

namespace varo::shared {

CallLevel CallLevels::level(std::size_t number) const {
    if (number == 0 || number > places_.size()) {
        return {};
    }
    return of(places_[number - 1]);
}

CallLevel CallLevels::of(const SourcePlace& place) {
    const std::string_view path = place.file != nullptr ? place.file : "";
    const std::size_t slash = path.find_last_of("/\\");
    return {std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)),
            place.function != nullptr ? place.function : "", place.line};
}

} // namespace varo::shared
