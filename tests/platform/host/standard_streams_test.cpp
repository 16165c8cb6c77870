// Closed standard streams at start: each is opened on /dev/null, so that a file the program
// opens later cannot take the place of its output.
#include "platform/host/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velk {
namespace {

// In a child: closes the streams of `closed` (bit n for descriptor n), prepares them, and
// ends with 0 when each of 0 to 2 is open and the closed ones are /dev/null.
int check_in_child(int closed) {
    const pid_t pid = fork();
    if (pid == 0) {
        struct stat null_stat {};
        if (stat("/dev/null", &null_stat) != 0) _exit(10);
        for (int fd = 0; fd <= 2; ++fd)
            if (closed & (1 << fd)) close(fd);
        prepare_standard_streams();
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st {};
            if (fstat(fd, &st) != 0) _exit(20 + fd);
            if ((closed & (1 << fd)) && st.st_rdev != null_stat.st_rdev) _exit(30 + fd);
        }
        // The next file opened takes a descriptor above the standard ones.
        const int next = open("/dev/null", O_RDONLY);
        _exit(next > 2 ? 0 : 40);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNull) {
    for (int closed = 0; closed < 8; ++closed) EXPECT_EQ(check_in_child(closed), 0) << closed;
}

}  // namespace
}  // namespace velk
