#pragma once
// Building a command line from separate arguments, the reverse of splitCommandLine: the Linux
// build hands its own argv on as a Windows command line.
#include <string>
#include <vector>

namespace varo::platform {

// A command line that splitCommandLine splits into exactly these arguments. The first is the
// program name, which cannot carry a double quote (Windows gives it no escape); any other
// argument may hold every byte except NUL.
std::string joinCommandLine(const std::vector<std::string>& arguments);

} // namespace varo::platform
