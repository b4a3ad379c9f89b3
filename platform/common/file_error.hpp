#pragma once
// The per-thread code behind lastFileError(), set by every file operation of the layer.
namespace varo::platform::detail {

void setLastFileError(unsigned code);

// Records the outcome of an operation: 0 after a success, else the given code.
inline bool reportFile(bool success, unsigned failureCode) {
    setLastFileError(success ? 0 : failureCode);
    return success;
}

} // namespace varo::platform::detail
