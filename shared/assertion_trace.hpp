#pragma once
// TEST: a developer's assertion that writes where it failed to the console output.
#include "shared/call_levels.hpp"

namespace varo::shared {

// Nothing when the condition holds. Otherwise four console lines, one for each of the calling
// levels 1 to 4: "Fehler in : file / routine / line" for the caller of test, then
// "   Caller : ..." for the levels above it (unknown levels as CallLevels gives them).
void test(bool condition, const CallLevels& levels = {});

// The starter's build of TEST: three lines, "Fehler in : " for level 0 (the routine test
// itself) and for level 1 (its caller), then "   Caller : " for level 2.
void starterTest(bool condition, const CallLevels& levels = {});

} // namespace varo::shared
