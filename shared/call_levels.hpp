#pragma once
// The calling levels of a routine as the runtime's activation queries name them: source file,
// routine and line of each level. C++ has no such queries, so a routine takes the place it is
// called from as a default argument, and a caller that knows its own callers hands them on.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace varo::shared {

// A place in the source, taken as a default argument: it is then the caller's place.
struct SourcePlace {
    const char* function = __builtin_FUNCTION();
    std::uint32_t line = __builtin_LINE();
    const char* file = __builtin_FILE();
};

// What the activation queries answer for one level.
struct CallLevel {
    std::string file; // the source file's name without its directory
    std::string routine;
    std::uint32_t line = 0;
};

// The levels above a routine, nearest (level 1) first. A level nobody told of reads as an
// empty file and routine and line 0, as the runtime answers above the top of its stack.
class CallLevels {
  public:
    CallLevels(SourcePlace nearest = {}) : places_{nearest} {} // NOLINT: implicit on purpose
    CallLevels(std::initializer_list<SourcePlace> nearestFirst) : places_(nearestFirst) {}

    CallLevel level(std::size_t number) const; // number from 1
    // A place as a level (for a routine's own level 0).
    static CallLevel of(const SourcePlace& place);

  private:
    std::vector<SourcePlace> places_;
};

} // namespace varo::shared
