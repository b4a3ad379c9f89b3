#include "tools/dde-standin/standin.hpp"

#include "platform/text.hpp"

#include <cstdio>

namespace varo::tools {

namespace {

std::string escapeValue(std::string_view value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            escaped += "\\x";
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

PokeLog::PokeLog(std::string recordFile) : recordFile_(std::move(recordFile)) {}

void PokeLog::ready() const {
    if (recordFile_.empty()) {
        return;
    }
    if (std::FILE* file = std::fopen(recordFile_.c_str(), "wb")) {
        std::fclose(file);
    }
}

void PokeLog::poke(int conversation, std::string_view topic, std::string_view item,
                   std::string_view value) const {
    const std::string text =
        std::string(topic) + " " + std::string(item) + " " + escapeValue(value);
    platform::consoleLine(text);
    record(std::to_string(conversation) + " " + text);
}

void PokeLog::ended(int conversation) const {
    record(std::to_string(conversation) + " end");
}

void PokeLog::record(const std::string& line) const {
    if (recordFile_.empty()) {
        return;
    }
    if (std::FILE* file = std::fopen(recordFile_.c_str(), "ab")) {
        const std::string bytes = line + "\n";
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace varo::tools
