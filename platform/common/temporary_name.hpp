#pragma once
// The names of the temporary files that a replace writes beside its target before the rename:
// "." + target name + "." + process id + "." + number + ".tmp". The process id tells a later
// replace whether the writer still runs; a file of a writer that ended (killed half-way) is of no
// use to anyone and may be removed.
#include <optional>
#include <string>
#include <string_view>

namespace varo::platform::detail {

std::string temporaryName(std::string_view target, unsigned long processId, unsigned number);

// The process id in a temporary name of this target; nullopt for every other name.
std::optional<unsigned long> writerOfTemporary(std::string_view name, std::string_view target);

} // namespace varo::platform::detail
