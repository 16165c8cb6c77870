// The terminal screen and keyboard end to end: velk_keytest runs in a private tmux server;
// keys go in as a terminal sends them and the screen, its colours and the terminal's modes
// come back.
#include <gtest/gtest.h>

#include <csignal>

#include "support/tmux_harness.h"

namespace velk::test {
namespace {

TmuxSession::Options keytest(std::vector<std::string> args = {}) {
    TmuxSession::Options o;
    o.program = built_program("velk_keytest");
    o.args = std::move(args);
    return o;
}

TEST(TerminalEndToEnd, KeysArriveAsScanCodes) {
    TmuxSession s(keytest({"--keys", "3"}));
    ASSERT_TRUE(s.wait_for_text("scan codes")) << s.last().dump();
    s.press("F1");
    ASSERT_TRUE(s.wait_for_text("scan 59")) << s.last().dump();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for_text("scan 1 ")) << s.last().dump();
    s.press("a");
    auto status = s.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << s.capture().dump();
    EXPECT_EQ(status->code, 0);
    const Screen screen = s.capture();
    EXPECT_TRUE(screen.contains("scan 30")) << screen.dump();
    EXPECT_EQ(s.modes_after(), s.modes_before());
}

}  // namespace
}  // namespace velk::test
