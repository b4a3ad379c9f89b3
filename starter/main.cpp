// wvarostart: the starter and updater of the Varo suite.
#include "platform/gui/resources.hpp"
#include "platform/process.hpp"
#include "resources/starter_resources.hpp"
#include "starter/app.hpp"

int main(int argc, char** argv) {
    using namespace varo;
    platform::setUpProcess(argc, argv);
    platform::gui::setResourceModule(&resources::starterResources());
    return starter::runStarter();
}
