#pragma once
// Sets an environment variable of this process for the life of the object, then restores it.
#include <optional>
#include <string>

namespace varo::test {

class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, std::optional<std::string> value); // nullopt unsets
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The platform's own setting of a variable; nullopt unsets it.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

} // namespace varo::test
