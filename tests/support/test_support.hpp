#pragma once
// Helpers that many tests share: a scratch Windows root and a clock that tests move by hand.
#include "platform/clock.hpp"

#include <chrono>
#include <filesystem>
#include <string>

namespace varo::test {

// A fresh, empty directory that is removed with the object.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs the test in a scratch directory that is also its current directory. On Linux the scratch
// directory is the Windows root too (VARO_WINROOT), so drive C: is <scratch>/drive_c.
// windowsPath() gives the scratch directory as the programs see it.
class ScratchWorld {
  public:
    ScratchWorld();
    ~ScratchWorld();
    ScratchWorld(const ScratchWorld&) = delete;
    ScratchWorld& operator=(const ScratchWorld&) = delete;
    const std::filesystem::path& hostPath() const { return dir_.path(); }
    std::string windowsPath() const; // with a trailing backslash
    // Writes a file below the scratch directory (host path relative to it).
    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;

  private:
    ScratchDirectory dir_;
    std::filesystem::path previousCwd_;
    std::string previousRoot_;
    bool hadRoot_ = false;
};

// A clock that stands still until a test moves it; sleeping moves it by the time slept, and
// each steady() reading may advance it by a fixed step so tight retry loops end.
class ManualClock : public platform::Clock {
  public:
    explicit ManualClock(platform::LocalTime start,
                         std::chrono::nanoseconds stepPerReading = std::chrono::nanoseconds{0});
    platform::LocalTime now() override;
    std::chrono::nanoseconds steady() override;
    void sleep(std::chrono::milliseconds duration) override;
    void advance(std::chrono::nanoseconds by);

  private:
    // The wall clock as a day and the time since its midnight: nanoseconds since the start of
    // the day numbering would not fit 64 bits.
    platform::Date day_;
    std::chrono::nanoseconds sinceMidnight_;
    std::chrono::nanoseconds steady_{0};
    std::chrono::nanoseconds step_;
};

// Installs a clock for the life of the object.
class ClockScope {
  public:
    explicit ClockScope(platform::Clock& clock);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};

} // namespace varo::test
