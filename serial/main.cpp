// wvaroserial: the serial converter of the Varo suite.
#include "platform/gui/resources.hpp"
#include "platform/process.hpp"
#include "resources/serial_resources.hpp"
#include "serial/app.hpp"
#include "shared/error_handler.hpp"

int main(int argc, char** argv) {
    using namespace varo;
    platform::setUpProcess(argc, argv);
    platform::gui::setResourceModule(&resources::serialResources());
    serial::errorSysInit();
    try {
        try {
            serial::appStart();
        } catch (const std::exception&) {
            // An error before the restart point was armed, or after start-up returned.
            shared::defError(shared::errorFromException(std::current_exception()));
        }
    } catch (const shared::ProgramEnd& end) {
        return end.exitCode;
    }
    return shared::errorSystem().exitCode;
}
