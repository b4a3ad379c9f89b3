#pragma once
// Starting programs and finding other programs' windows.
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform {

// Splits a command line as Windows does (quotes, backslashes before quotes).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// Starts a program from a command line without waiting for it. The program name is looked up
// as Windows does: the running program's directory, the current directory, then PATH, tried as
// given and with ".EXE" appended, without regard to case. False when it could not be started.
bool runCommand(std::string_view commandLine);

// The raw command line of this process, program path included, as Windows gives it.
std::string rawCommandLine();
// Linux: the programs' main() hands over argv so rawCommandLine() can rebuild it.
void setCommandLineArguments(int argc, const char* const* argv);

// True when a top-level window with exactly this caption exists in any process of this user.
bool topLevelWindowExists(std::string_view caption);

// Makes a top-level window's caption visible to topLevelWindowExists in other processes while
// the object lives. On Windows the real window is found instead, so this does nothing there.
class PublishedCaption {
  public:
    PublishedCaption() = default;
    explicit PublishedCaption(std::string_view caption);
    PublishedCaption(PublishedCaption&& other) noexcept;
    PublishedCaption& operator=(PublishedCaption&& other) noexcept;
    PublishedCaption(const PublishedCaption&) = delete;
    PublishedCaption& operator=(const PublishedCaption&) = delete;
    ~PublishedCaption();

  private:
    std::string entry_; // Linux: the published entry's host path
};

} // namespace varo::platform
