// An append whose record write fails, on a station whose writes end at the table's present
// size: a file-size limit in a child process makes the kernel refuse the record as a full disk
// or a used-up quota would.
#include "tests/db/db_fixture.hpp"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varo::test {
namespace {

using platform::DbError;
using platform::DbServer;

enum ChildResult { writeRefused = 0, appended = 1, otherError = 2, noLimit = 3 };

TEST_F(DbTest, AppendWhoseRecordWriteFailsLeavesATableThatOpensWithTheOldCount) {
    const auto size =
        static_cast<rlim_t>(std::filesystem::file_size(world.hostPath() / "PERSON.DBF"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Without the signal a write past the limit ends the process instead of failing (EFBIG).
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size, size};
        ChildResult result = noLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            try {
                DbServer server(path());
                server.append();
                result = appended;
            } catch (const DbError& error) {
                // The limit is told as the full disk that it stands for.
                result = error.kind() == DbError::Kind::write &&
                                 error.osCode() == platform::winerror::diskFull
                             ? writeRefused
                             : otherError;
            }
        }
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), writeRefused);

    DbServer server(path()); // the header must not count a record that the file lacks
    EXPECT_EQ(server.lastRec(), 4u);
    server.goBottom();
    EXPECT_EQ(server.recNo(), 4u);
}

} // namespace
} // namespace varo::test
