// Splitting any command line must not fail, and a command line joined from arguments must
// split into exactly those arguments again.
#include "platform/common/command_line.hpp"
#include "platform/process.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    varo::platform::splitCommandLine(input);

    // The input as arguments separated by NUL; the program name cannot carry a quote.
    std::vector<std::string> arguments;
    for (std::size_t begin = 0; begin <= input.size();) {
        const auto end = std::min(input.find('\0', begin), input.size());
        arguments.emplace_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    std::erase(arguments.front(), '"');
    if (varo::platform::splitCommandLine(varo::platform::joinCommandLine(arguments)) != arguments) {
        std::abort();
    }
    return 0;
}
