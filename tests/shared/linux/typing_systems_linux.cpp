#include "tests/shared/typing_systems.hpp"

namespace varo::test {

// The Linux build's window system is the headless backend itself.
std::vector<TypingSystemCase> nativeTypingSystems() {
    return {};
}

} // namespace varo::test
