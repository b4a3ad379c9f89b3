/*
 * Overwrites a file in place at its own size, filled with one letter that advances on each call,
 * so the content changes but the size stays the same.
 */
#include "tests/platform/change_held_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::test {

void changeHeldFile(const std::filesystem::path& file) {
    static char version = 'A';
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat status {};
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string bytes(static_cast<std::size_t>(status.st_size), version++);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

} // namespace varo::test
