// wvarostart: the starter and updater of the Varo suite.
#include "platform/gui/resources.hpp"
#include "platform/process.hpp"
#include "resources/starter_resources.hpp"
#include "starter/app.hpp"

#include <exception>

int main(int argc, char** argv) {
    using namespace varo;
    platform::setCommandLineArguments(argc, argv);
    platform::gui::setResourceModule(&resources::starterResources());
    try {
        starter::appStart();
    } catch (const std::exception& error) {
        return starter::endAfterRuntimeError(error);
    }
    return 0;
}
