// The terminal's console when standard input and output are not the terminal: a line read
// from a pipe without its line end, a line longer than the limit refused, and output going
// to standard output as it is.
#include "platform/terminal/terminal_console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/terminal/terminal_video.h"

namespace velk {
namespace {

// In a child whose standard input is a pipe holding `input` and whose standard output is a
// pipe: reads lines of at most `limit` characters until one fails and writes back each as
// "[line]", then writes "end". Gives what the child wrote.
std::string lines_through_pipes(const std::string& input, std::size_t limit) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        TerminalVideo video;
        char line[128];
        while (video.console().read_line(line, limit)) {
            const std::string shown = "[" + std::string(line) + "]";
            video.console().write(shown.data(), shown.size());
        }
        video.console().write("end", 3);
        _exit(0);
    }
    close(in[0]);
    close(out[1]);
    const ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    close(in[1]);
    std::string result;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

TEST(TerminalConsole, LinesFromAPipe) {
    const struct {
        std::string input;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"report.txt\nnext\n", 63, "[report.txt][next]end"},
        {"dos line\r\n", 63, "[dos line]end"},
        {"last without end", 63, "[last without end]end"},
        {"\n", 63, "[]end"},
        {"", 63, "end"},
        {std::string(63, 'a') + "\n", 63, "[" + std::string(63, 'a') + "]end"},
        {std::string(64, 'a') + "\nshort\n", 63, "end"},  // refused: the caller stops there
        {"abcd\r\n", 4, "[abcd]end"},
        {"a\rb\n", 63, "[a\rb]end"},
        {"tail\r", 4, "[tail]end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_through_pipes(c.input, c.limit), c.expected) << c.input;
}

}  // namespace
}  // namespace velk
