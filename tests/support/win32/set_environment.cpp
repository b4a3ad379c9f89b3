#include "tests/support/scoped_environment.hpp"

#include <cstdlib>
#include <windows.h>

namespace varo::test {

// Both the C runtime's copy and the process environment that GetEnvironmentVariable reads.
void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    _putenv_s(name.c_str(), value ? value->c_str() : "");
    SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

} // namespace varo::test
