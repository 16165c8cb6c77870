// The whole program run over the real platform: the options answered without a terminal,
// the standard streams made safe, then the terminal and the host filesystem under one
// program state, start-up and the key loop, and the terminal given back on every way out.
#include "app/run.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/options.h"
#include "control/keys.h"
#include "control/startup.h"
#include "platform/host/host_dos.h"
#include "platform/host/standard_streams.h"
#include "platform/terminal/terminal_video.h"
#include "state/program.h"

namespace velk {
namespace {

// Start-up and the key loop; every end of the program comes back as ProgramExit.
int run_program(Program& p, int argc, char** argv) {
    try {
        start_up(p, argc, argv);
        key_loop(p);
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
}

}  // namespace

int run_velk(int argc, char** argv) {
    prepare_standard_streams();
    // The user's character set: how names are shown as text, and what the terminal can show.
    std::setlocale(LC_CTYPE, "");
    int code = 1;
    if (answer_option(argc, argv, code)) return code;
    TerminalVideo video;
    code = 1;
    try {
        HostDos dos(video.console());
        // The program state holds the 675-entry table: too large for the stack.
        auto program = std::make_unique<Program>(video, dos);
        code = run_program(*program, argc, argv);
    } catch (const ProgramExit& exit) {
        code = exit.code;  // the terminal refused before the program state was built
    } catch (const std::exception& error) {
        video.finish();
        std::fprintf(stderr, "velk: %s\n", error.what());
        return 1;
    }
    video.finish();
    return code;
}

}  // namespace velk
