#pragma once
// Starting programs and finding other programs' windows.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform {

// Splits a command line as Windows does (CommandLineToArgvW): the program name ends at the first
// blank or, when it starts with a quote, at the next quote; in the arguments 2n backslashes and
// a quote give n backslashes and open or close a quoted part, 2n+1 backslashes and a quote give n
// backslashes and a literal quote, and a doubled quote inside a quoted part is a literal quote
// that ends the part. An empty line gives no arguments.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// Starts a program from a command line without waiting for it. The program name is looked up
// as Windows does: the running program's directory, the current directory, then PATH, tried as
// given and with ".EXE" appended, without regard to case; on Linux a name that ends in ".EXE" is
// also tried without it. The program gets the current directory and the environment, and no open
// files beyond the standard ones. False when it could not be started.
bool runCommand(std::string_view commandLine);

// The raw command line of this process, program path included, as Windows gives it.
std::string rawCommandLine();
// Linux: the programs' main() hands over argv so rawCommandLine() can rebuild it, quoted so
// that splitCommandLine gives argv back (without it, the kernel's copy of argv is used).
void setCommandLineArguments(int argc, const char* const* argv);

// What each program's main() does first: hands over argv (setCommandLineArguments) and sets up
// the process. On Linux a write to a pipe whose reader has gone (a console whose reader has
// ended) then fails with an error instead of ending the program by SIGPIPE, and a write past a
// file size limit (`ulimit -f`) fails as on a full disk instead of ending it by SIGXFSZ; the
// programs that runCommand starts get the default back, unless whoever started us ignored the
// signal already. Windows has no such signals: nothing more to do there.
void setUpProcess(int argc, const char* const* argv);

// True when a top-level window with this caption exists in any process of this user. Captions
// are compared without regard to case, as FindWindow compares them.
bool topLevelWindowExists(std::string_view caption);

// Makes a top-level window's caption visible to topLevelWindowExists in other processes while
// the object lives. On Windows the real window is found instead, so this does nothing there.
// Linux: throws std::system_error, with the system's reason, when the caption cannot be
// published in $VARO_WINROOT/run/windows, also when that directory is not this user's alone.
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

// The single-instance test without a race. Claims the caption for this process when no
// top-level window with it exists and no other process holds a claim on it, the test and the
// claim in one step against programs that claim at the same moment: of two programs started
// together exactly one gets it. nullopt when the caption is taken. The claim lasts while the
// object lives. On Windows it is a named mutex beside the window test; on Linux the caption is
// published (as PublishedCaption does) under a lock that the claimers share, and it throws as
// PublishedCaption does.
class InstanceClaim {
  public:
    static std::optional<InstanceClaim> claim(std::string_view caption);
    InstanceClaim(InstanceClaim&& other) noexcept;
    InstanceClaim& operator=(InstanceClaim&& other) noexcept;
    ~InstanceClaim();

  private:
    struct Held;
    explicit InstanceClaim(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

} // namespace varo::platform
