/*
 * Builds dBASE III tables and memo files in memory for tests to write to disk. tableBytes lays
 * down the 32-byte header, one 32-byte descriptor per field, the 0x0D terminator, each record
 * behind its deleted flag, and the 0x1A end byte. Its overrides let the header claim a count or
 * length that the bytes do not match. memoBytes writes a 512-byte header block followed by one
 * block per memo.
 */
#include "tests/db/table_bytes.hpp"

namespace varo::test {

namespace {
// Writes the low size bytes of value, least significant first, into bytes that already hold room
// for them.
void putUint(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}
} // namespace

std::string padded(const std::string& text, std::size_t width) {
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
}

std::string tableBytes(const TableSpec& spec) {
    // Starts at 1 for each record's deleted flag; the person table's fields sum to 39, so its
    // records are 40 bytes.
    std::size_t recordLength = 1;
    for (const auto& field : spec.fields) {
        recordLength += static_cast<std::size_t>(field.length);
    }
    const std::size_t headerLength = 32 + 32 * spec.fields.size() + 1;
    std::string bytes(32, '\0');
    bytes[0] = static_cast<char>(spec.version);
    bytes[1] = 126; // 2026
    bytes[2] = 1;
    bytes[3] = 2;
    putUint(bytes, 4,
            spec.countOverride >= 0 ? std::uint64_t(spec.countOverride) : spec.records.size(), 4);
    putUint(bytes, 8,
            spec.headerLengthOverride >= 0 ? std::uint64_t(spec.headerLengthOverride)
                                           : headerLength,
            2);
    putUint(bytes, 10,
            spec.recordLengthOverride >= 0 ? std::uint64_t(spec.recordLengthOverride)
                                           : recordLength,
            2);
    for (const auto& field : spec.fields) {
        std::string descriptor(32, '\0');
        descriptor.replace(0, field.name.size(), field.name);
        descriptor[11] = field.type;
        descriptor[16] = static_cast<char>(field.length);
        descriptor[17] = static_cast<char>(field.decimals);
        bytes += descriptor;
    }
    bytes += '\x0D';
    for (std::size_t i = 0; i < spec.records.size(); ++i) {
        const bool gone = i < spec.deleted.size() && spec.deleted[i];
        bytes += gone ? '*' : ' ';
        bytes += spec.records[i];
    }
    bytes += '\x1A';
    return bytes;
}

std::string memoBytes(const std::vector<std::string>& memos) {
    std::string bytes(512, '\0');
    // Block 0 holds the next free block: after n memos in blocks 1 to n, that is n + 1.
    putUint(bytes, 0, memos.size() + 1, 4);
    for (const auto& memo : memos) {
        // Two 0x1A bytes end a memo, and resize pads the block to 512, so a memo over 510 bytes
        // would lose its tail.
        std::string block = memo + "\x1A\x1A";
        block.resize(512, '\0');
        bytes += block;
    }
    return bytes;
}

} // namespace varo::test
