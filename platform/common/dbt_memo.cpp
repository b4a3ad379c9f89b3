#include "platform/common/dbt_memo.hpp"

#include "platform/clock.hpp"
#include "platform/common/dbf_layout.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace varo::platform::dbf {

namespace {
constexpr std::uint64_t blockSize = 512;
constexpr std::string_view memoEnd = "\x1A\x1A";
// How long an allocation waits for another writer's header lock of the memo file.
constexpr std::chrono::seconds allocationWait{2};
constexpr std::uint64_t headerAheadLimit = 2048; // blocks: 1 MiB

std::uint64_t blocksFor(std::size_t textLength) {
    return (textLength + memoEnd.size() + blockSize - 1) / blockSize;
}
} // namespace

MemoFile::MemoFile(File file, std::string fileName)
    : file_(std::move(file)), fileName_(std::move(fileName)) {}

std::uint64_t MemoFile::size() {
    const std::int64_t end = file_.seekEnd();
    if (end < 0) {
        throw DbError(DbError::Kind::read, fileName_, "Lesefehler in der Memodatei",
                      lastFileError());
    }
    return static_cast<std::uint64_t>(end);
}

std::string MemoFile::read(std::uint32_t block) {
    if (block == 0) {
        return {};
    }
    const std::uint64_t start = block * blockSize;
    if (start >= size()) {
        throw DbError(DbError::Kind::corrupt, fileName_,
                      "Memo-Verweis hinter dem Ende der Memodatei");
    }
    if (file_.seek(static_cast<std::int64_t>(start)) < 0) {
        throw DbError(DbError::Kind::read, fileName_, "Lesefehler in der Memodatei",
                      lastFileError());
    }
    std::string text;
    while (true) {
        const std::string chunk = file_.read(blockSize);
        const auto end = chunk.find(endOfFile);
        text.append(chunk, 0, end);
        if (end != std::string::npos || chunk.size() < blockSize) {
            return text;
        }
    }
}

void MemoFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    if (file_.seek(static_cast<std::int64_t>(offset)) < 0 || file_.write(bytes) != bytes.size()) {
        throw DbError(DbError::Kind::write, fileName_, "Schreibfehler in der Memodatei",
                      lastFileError());
    }
}

std::uint32_t MemoFile::allocate(std::uint32_t blocks) {
    // The memo file's own header lock, at the place the table keeps its append lock.
    const auto deadline = clock().steady() + allocationWait;
    while (!file_.tryLockRange(headerLockOffset, 1)) {
        if (lastFileError() != winerror::lockViolation || clock().steady() >= deadline) {
            throw DbError(DbError::Kind::write, fileName_, "Memodatei kann nicht gesperrt werden",
                          lastFileError());
        }
        clock().sleep(std::chrono::milliseconds(1));
    }
    try {
        if (file_.seek(0) < 0) {
            throw DbError(DbError::Kind::read, fileName_, "Lesefehler in der Memodatei",
                          lastFileError());
        }
        const std::string header = file_.read(4);
        // Never below the end of the file: a header that lags behind must not let a new memo
        // overwrite one that is there.
        const std::uint64_t atEnd = (size() + blockSize - 1) / blockSize;
        std::uint64_t next = header.size() == 4 ? readUint32(header) : 0;
        // A header a little ahead of the end counts (a writer may reserve before it writes);
        // one far ahead lies, and trusting it would make a huge file.
        if (next > atEnd + headerAheadLimit) {
            throw DbError(DbError::Kind::corrupt, fileName_,
                          "Memodatei: Kopf zeigt weit hinter das Dateiende");
        }
        next = std::max<std::uint64_t>({next, atEnd, 1});
        if (next + blocks > UINT32_MAX) {
            throw DbError(DbError::Kind::write, fileName_, "Memodatei ist voll");
        }
        return static_cast<std::uint32_t>(next);
    } catch (...) {
        file_.unlockRange(headerLockOffset, 1);
        throw;
    }
}

std::uint32_t MemoFile::write(std::uint32_t previous, std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    std::string stored(text);
    stored += memoEnd;
    const std::uint64_t blocks = blocksFor(text.size());
    if (previous != 0 && previous * blockSize < size() &&
        blocks <= blocksFor(read(previous).size())) {
        writeAt(previous * blockSize, stored);
        return previous;
    }
    const std::uint32_t block = allocate(static_cast<std::uint32_t>(blocks));
    try {
        stored.resize(blocks * blockSize, '\0');
        writeAt(block * blockSize, stored); // the memo first, then the header that counts it
        writeAt(0, uint32Bytes(static_cast<std::uint32_t>(block + blocks)));
    } catch (...) {
        file_.unlockRange(headerLockOffset, 1);
        throw;
    }
    file_.unlockRange(headerLockOffset, 1);
    return block;
}

} // namespace varo::platform::dbf
