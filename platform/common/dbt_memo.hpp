#pragma once
// The memo file of a dBASE III table (.DBT): blocks of 512 bytes, block 0 the header with the
// next free block; a memo starts at the beginning of a block and ends with 0x1A 0x1A.
#include "platform/files.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace varo::platform::dbf {

class MemoFile {
  public:
    MemoFile(File file, std::string fileName);

    // The memo text that starts at a block (0: the empty text), up to its end mark or the end of
    // the file. DbError(corrupt) when the block lies past the end of the file.
    std::string read(std::uint32_t block);
    // Stores a text and answers its block (0 for the empty text). A text that fits into the
    // blocks of the previous one takes its place; any other goes to new blocks at the end,
    // allocated under the memo file's header lock.
    std::uint32_t write(std::uint32_t previous, std::string_view text);

  private:
    std::uint64_t size();
    void writeAt(std::uint64_t offset, std::string_view bytes);
    std::uint32_t allocate(std::uint32_t blocks);

    File file_;
    std::string fileName_;
};

} // namespace varo::platform::dbf
