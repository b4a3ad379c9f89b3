// Started by the network drive tests, several at once, arguments: <go pipe> <result file>
// <drive> <share>, files relative to the current directory. Opens the go pipe, writes
// "<result file>.ready", waits for one byte on the pipe and at once connects the drive to the
// share as the starter does. Then writes "TRUE", or "FALSE " and the text of the failure, into
// the result file; the file appears whole.
#include "starter/net_logon.hpp"
#include "starter/starter_values.hpp"
#include "tests/helpers/write_whole.hpp"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using varo::test::writeWhole;

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    const std::string result = argv[2];
    const int go = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (go < 0 || !writeWhole(result + ".ready", "")) {
        return 1;
    }
    char byte = 0;
    if (::read(go, &byte, 1) != 1) {
        return 1;
    }
    const bool connected = varo::starter::netLogon(argv[3], argv[4]);
    return writeWhole(result, connected ? "TRUE" : "FALSE " + varo::starter::starter().cErr) ? 0
                                                                                             : 1;
}
