#include "tests/support/scratch_subkey.hpp"

#include <random>

namespace varo::test {

// The store file goes with the scratch Windows root; nothing to remove.
ScratchSubkey::ScratchSubkey() : name_("VaroTest-" + std::to_string(std::random_device{}())) {}
ScratchSubkey::~ScratchSubkey() = default;

} // namespace varo::test
