// Arbitrary bytes as the Linux settings store file, and arbitrary subkeys, names and texts: a
// rewrite reads the same, and every value written comes back through the file's escapes.
#include "platform/linux/settings_file.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using varo::platform::linux_host::SettingsFile;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Takes the text up to the next 0xFF byte (or the end) off the front of the input.
std::string takePart(std::string_view& rest) {
    const auto end = rest.find('\xFF');
    std::string part(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return part.substr(0, part.find('\0'));
}

} // namespace

// Input: subkey 0xFF name 0xFF text 0xFF file bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string subkey = takePart(rest);
    const std::string name = takePart(rest);
    const std::string text = takePart(rest);

    SettingsFile file = SettingsFile::parse(rest);
    const std::string serialized = file.serialize();
    check(SettingsFile::parse(serialized).serialize() == serialized, "a rewrite reads the same");
    file.find(subkey, name);

    const SettingsFile::Value value = size % 2 == 0
                                          ? SettingsFile::Value(text)
                                          : SettingsFile::Value(static_cast<std::uint32_t>(size));
    file.set(subkey, name, value);
    check(file.find(subkey, name) == value, "a value reads back");
    const SettingsFile reread = SettingsFile::parse(file.serialize());
    check(reread.find(subkey, name) == value, "a value reads back from the file");
    check(reread.serialize() == file.serialize(), "a rewrite after a write reads the same");
    return 0;
}
