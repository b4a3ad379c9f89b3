// Arbitrary bytes as an INI file: reading sections, keys and numbers must not fail, a rewrite
// must read back as written, and a write must change no other value.
#include "platform/linux/ini_document.hpp"
#include "platform/profile.hpp"
#include "platform/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using varo::platform::linux_host::IniDocument;
namespace profile = varo::platform::profile;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/varo-fuzz-ini-XXXXXX";
        directory = ::mkdtemp(pattern);
        ::setenv("VARO_WINROOT", (directory / "root").c_str(), 1);
        std::string windows = "Z:" + (directory / "fuzz.ini").string();
        for (char& c : windows) {
            c = c == '/' ? '\\' : c;
        }
        target = profile::Target::file(windows);
    }
    ~Scratch() { fs::remove_all(directory); }
    void write(std::string_view bytes) const {
        std::ofstream(directory / "fuzz.ini", std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read() const {
        std::ifstream in(directory / "fuzz.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path directory;
    profile::Target target;
};

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A';
}

std::string trimmed(std::string text) {
    while (!text.empty() && isBlank(text.front())) {
        text.erase(0, 1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.pop_back();
    }
    return text;
}

// What a read gives for a value that a write stored, worked out without the parser.
std::string expectedRead(const std::string& written) {
    const std::string value = trimmed(written);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// A section or key name as a lookup compares it.
std::string normalized(std::string_view name) {
    return varo::platform::upper(trimmed(std::string(name.substr(0, name.find('\0')))));
}

// Every value that a read can reach: the first of equal sections, each listed key.
std::map<std::pair<std::string, std::string>, std::string> reachable(const IniDocument& document) {
    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const std::string& section : document.sectionNames()) {
        for (const std::string& key :
             document.keyNames(section).value_or(std::vector<std::string>{})) {
            const auto name = std::make_pair(normalized(section), normalized(key));
            if (!values.contains(name)) {
                values[name] = document.value(section, key).value_or("<none>");
            }
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    IniDocument document = IniDocument::parse(bytes);
    const std::string serialized = document.serialize();
    check(IniDocument::parse(serialized).serialize() == serialized, "a rewrite reads the same");

    const auto sections = document.sectionNames();
    const std::string section = sections.empty() ? "Fz" : sections[size % sections.size()];
    const auto keys = document.keyNames(section).value_or(std::vector<std::string>{});
    const std::string key = keys.empty() ? "K" : keys[size % keys.size()];

    // A write into that section, of a key that is safe to name, with a value from the input.
    // A key that opens the file with the bytes of a UTF-8 mark would make the file read as
    // UTF-8 (Windows reads it so too), so such a key is not written.
    const bool keySafe = !key.empty() && key.front() != '[' && key.front() != ';' &&
                         !key.starts_with("\xEF\xBB\xBF");
    const std::string writtenKey = keySafe ? key : "K";
    std::string value;
    for (const char c : bytes.substr(0, 300)) {
        if (c != '\0' && c != '\r' && c != '\n') {
            value += c;
        }
    }
    auto before = reachable(document);
    document.set(section, writtenKey, value);
    check(document.value(section, writtenKey) == trimmed(value), "a written value reads back");
    auto after = reachable(document);
    const auto written = std::make_pair(normalized(section), normalized(writtenKey));
    before.erase(written);
    after.erase(written);
    for (const auto& [name, old] : before) {
        check(after.contains(name) && after[name] == old, "a write changes no other value");
    }

    // Now and then the same through the file, which is slower.
    if (size % 8 == 0) {
        scratch.write(bytes);
        for (const std::size_t buffer : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                         std::size_t{3}, size % 64, std::size_t{1024}}) {
            check(profile::readString(scratch.target, section, key, "d", buffer).size() + 1 <=
                      std::max<std::size_t>(buffer, 1),
                  "a value fits its buffer");
            check(profile::readKeyNames(scratch.target, section, buffer).size() + 1 <=
                      std::max<std::size_t>(buffer, 1),
                  "a key list fits its buffer");
        }
        profile::readInt(scratch.target, section, key, -1);
        check(profile::writeString(scratch.target, section, writtenKey, value), "a write works");
        check(profile::readString(scratch.target, section, writtenKey, "", 1024) ==
                  expectedRead(value),
              "a written value reads back through the file");
        check(scratch.read() == document.serialize(), "the file holds what the write made");
    }

    document.removeKey(section, writtenKey);
    document.removeSection(section);
    check(IniDocument::parse(document.serialize()).serialize() == document.serialize(),
          "a rewrite after removals reads the same");
    return 0;
}
