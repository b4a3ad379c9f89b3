/*
 * Produces faults from outside the file service: a file rewritten in place, and the ids of a child
 * that has exited and of this process, used to name temporary files of ended and running copies.
 */
#include "tests/platform/file_faults.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

unsigned long endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    EXPECT_GT(child, 0);
    // Waiting for the child makes sure it has ended before its id is handed out.
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return static_cast<unsigned long>(child);
}

unsigned long runningProcessId() {
    return static_cast<unsigned long>(::getpid());
}

} // namespace varo::test
