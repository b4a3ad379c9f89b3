#pragma once
// The resources of wvarostart.
#include "platform/gui/resources.hpp"

namespace varo::resources {

const platform::gui::ResourceModule& starterResources();

} // namespace varo::resources
