#pragma once
// dBASE III tables and memo files built byte by byte, so tests can lay out exactly the file
// they need, sound or broken.
#include <cstdint>
#include <string>
#include <vector>

namespace varo::test {

struct FieldSpec {
    std::string name;
    char type = 'C';
    int length = 1;
    int decimals = 0;
};

struct TableSpec {
    std::vector<FieldSpec> fields;
    // Each record's field bytes, concatenated, without the deleted flag.
    std::vector<std::string> records;
    std::vector<bool> deleted; // per record; missing entries are not deleted
    unsigned char version = 0x03;
    // What the header claims, when a test wants it to lie.
    std::int64_t countOverride = -1;
    std::int64_t headerLengthOverride = -1;
    std::int64_t recordLengthOverride = -1;
};

std::string tableBytes(const TableSpec& spec);
// A memo file whose memos start at blocks 1, 2, ... (each shorter than 510 bytes).
std::string memoBytes(const std::vector<std::string>& memos);
// A field's bytes: text left-aligned and blank-padded to the width.
std::string padded(const std::string& text, std::size_t width);
// A number right-aligned in the width.
std::string rightAligned(const std::string& text, std::size_t width);

} // namespace varo::test
