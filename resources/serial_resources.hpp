#pragma once
// The resources of wvaroserial.
#include "platform/gui/resources.hpp"

namespace varo::resources {

const platform::gui::ResourceModule& serialResources();

} // namespace varo::resources
