#include "tests/support/scratch_subkey.hpp"

#include <random>
#include <windows.h>

namespace varo::test {

ScratchSubkey::ScratchSubkey() : name_("VaroTest-" + std::to_string(std::random_device{}())) {}

ScratchSubkey::~ScratchSubkey() {
    RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Varo\\" + name_).c_str());
}

} // namespace varo::test
