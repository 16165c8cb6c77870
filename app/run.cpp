// The whole program run over the real platform: the options answered without a terminal,
// the standard streams made safe, the drive table's drives opened, then the terminal and the
// DOS kernel over the host drive and those drives under one program state, start-up and the key
// loop, and the terminal given back on every way out.
#include "app/run.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "app/drives.h"
#include "app/options.h"
#include "control/keys.h"
#include "control/startup.h"
#include "platform/dos_kernel.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_drive.h"
#include "platform/host/host_drive_table.h"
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
    int code = 1;
    if (answer_option(argc, argv, code)) return code;
    // The drives are opened before the terminal is taken, so a refusal is a plain line.
    std::vector<MountedDrive> drives;
    std::string refusal;
    if (!mount_drives(read_drive_table(), named_drive_letter(argc, argv), drives, refusal)) {
        std::fputs(refusal.c_str(), stderr);
        return 1;
    }
    TerminalVideo video;
    code = 1;
    try {
        HostDos host(video.console());
        HostDrive host_drive(host, video.console());
        DosKernel dos(video.console(), host_drive);
        dos.attach(host_drive_letter, host_drive);
        for (MountedDrive& mounted : drives) dos.attach(mounted.letter, *mounted.drive);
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
