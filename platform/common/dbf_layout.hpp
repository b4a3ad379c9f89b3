#pragma once
// The byte layout of a dBASE III table: its header, field descriptors and field values, and the
// lock offsets that xBase programs sharing the table use. Pure code over bytes.
#include "platform/db_server.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::dbf {

inline constexpr std::uint64_t headerLockOffset = 1'000'000'000; // held while appending
inline constexpr std::uint64_t recordLockBase = 1'000'000'000;   // record n at base + n
inline constexpr std::uint64_t fileLockOffset = 1'000'000'001;
inline constexpr std::uint64_t fileLockLength = 1'000'000'000;

inline constexpr std::size_t prefixSize = 32;     // the header up to the field descriptors
inline constexpr std::size_t descriptorSize = 32; // one field descriptor
inline constexpr char descriptorEnd = '\x0D';
inline constexpr char endOfFile = '\x1A';
inline constexpr char deletedFlag = '*';
inline constexpr std::size_t countOffset = 4;
inline constexpr std::size_t dateOffset = 1;

struct Layout {
    std::vector<DbField> fields;
    std::vector<std::size_t> offsets; // of each field inside a record (after the deleted flag)
    std::uint32_t count = 0;
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
    bool hasMemo = false;
};

// The header's length from its first 32 bytes; DbError(corrupt) when these are no dBASE III
// table header or too short for one field.
std::size_t headerLength(std::string_view prefix, const std::string& fileName);
// The whole header, checked against the file's size: fields that fill the record exactly,
// types and lengths that dBASE III knows, records that the file holds.
Layout parseHeader(std::string_view header, std::uint64_t fileSize, const std::string& fileName);

std::uint32_t readUint32(std::string_view bytes);
std::string uint32Bytes(std::uint32_t value);
// The last-update date as stored at offset 1: year - 1900, month, day.
std::string dateBytes(Date date);

// Values of the non-memo types, from and to their stored bytes. encode throws DbError(field)
// when the value's type does not fit the field.
DbValue decode(const DbField& field, std::string_view stored);
std::string encode(const DbField& field, const DbValue& value, const std::string& fileName);

// A memo field's block number (0: no memo); DbError(corrupt) for anything but digits.
std::uint32_t memoBlock(std::string_view stored, const std::string& fileName);
std::string memoField(std::uint32_t block);

} // namespace varo::platform::dbf
