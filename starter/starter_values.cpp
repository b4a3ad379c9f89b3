/*
 * Each accessor returns a function-local static, built on its first call; cLogDir hands out the
 * shared library's log field.
 */
#include "starter/starter_values.hpp"

#include "shared/log_writers.hpp"

namespace varo::starter {

StarterValues& starter() {
    static StarterValues values;
    return values;
}

std::atomic<bool>& endRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

std::string& cLogDir() {
    return shared::logState().cLogDir;
}

} // namespace varo::starter
