#pragma once
// A settings-store subkey that belongs to one test. On Linux the store lives in the scratch
// Windows root of a ScratchWorld, which the test must hold; on Windows, where all tests share the
// registry, the subkey gets a name of its own and is removed from the registry afterwards.
#include <string>

namespace varo::test {

class ScratchSubkey {
  public:
    ScratchSubkey();
    ~ScratchSubkey();
    ScratchSubkey(const ScratchSubkey&) = delete;
    ScratchSubkey& operator=(const ScratchSubkey&) = delete;
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

} // namespace varo::test
