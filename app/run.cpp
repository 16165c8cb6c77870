// The whole program run over the real platform: the options answered without a terminal,
// the standard streams made safe, the drive table's drives opened, then the terminal and the
// DOS kernel over the host drive and those drives under one program state, start-up and the key
// loop, and the terminal given back on every way out. A listing to standard output runs over
// the same drives with no terminal.
#include "app/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/drives.h"
#include "app/no_screen.h"
#include "app/options.h"
#include "app/standard_output.h"
#include "app/user_settings.h"
#include "control/keys.h"
#include "control/listing_run.h"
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

// The DOS kernel over the host drive C: and the drive table's drives.
struct Drives {
    HostDos host;
    HostDrive host_drive;
    DosKernel kernel;
    Drives(Console& console, std::vector<MountedDrive>& mounted)
        : host(console), host_drive(host, console), kernel(console, host_drive) {
        kernel.attach(host_drive_letter, host_drive);
        for (MountedDrive& m : mounted) kernel.attach(m.letter, *m.drive);
    }
};

// velk --listing [ARG]: the arguments after the option are the command line. A reader that
// went away ends the listing quietly; any other failure of standard output is told.
int run_listing(int argc, char** argv, std::vector<MountedDrive>& mounted) {
    NoScreenVideo video;
    try {
        Drives drives(video.console(), mounted);
        StandardOutputDos dos(drives.kernel);
        auto program = std::make_unique<Program>(video, dos);
        give_user_settings_file(program->control);
        const TextHandle out = dos.open_standard_output();
        const int code = list_to_standard_output(*program, argc - 1, argv + 1, out);
        const int error = dos.output_error();
        if (error != 0 && error != EPIPE)
            std::fprintf(stderr, "velk: standard output: %s\n", std::strerror(error));
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velk: %s\n", error.what());
        return exit_failure;
    }
}

}  // namespace

int run_velk(int argc, char** argv) {
    prepare_standard_streams();
    int code = exit_failure;
    if (answer_option(argc, argv, code)) return code;
    // The drives are opened before the terminal is taken, so a refusal is a plain line. The
    // argument that may name a drive follows --listing where that is given.
    const bool listing = asks_for_listing(argc, argv);
    std::vector<MountedDrive> mounted;
    std::string refusal;
    const char named =
        listing ? named_drive_letter(argc - 1, argv + 1) : named_drive_letter(argc, argv);
    if (!mount_drives(read_drive_table(), named, mounted, refusal)) {
        std::fputs(refusal.c_str(), stderr);
        return exit_failure;
    }
    if (listing) return run_listing(argc, argv, mounted);
    TerminalVideo video;
    code = exit_failure;
    try {
        Drives drives(video.console(), mounted);
        // The program state holds the 675-entry table: too large for the stack.
        auto program = std::make_unique<Program>(video, drives.kernel);
        give_user_settings_file(program->control);
        code = run_program(*program, argc, argv);
    } catch (const ProgramExit& exit) {
        code = exit.code;  // the terminal refused before the program state was built
    } catch (const std::exception& error) {
        video.finish();
        std::fprintf(stderr, "velk: %s\n", error.what());
        return exit_failure;
    }
    video.finish();
    return code;
}

}  // namespace velk
