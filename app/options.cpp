// -h, --help, /?, -V, --version, --listing and the unknown options.
#include "app/options.h"

#include <cstring>
#include <string>

#include "platform/host/host_stdio.h"
#include "platform/program_exit.h"

namespace velk {
namespace {

// Decides from the arguments alone whether the run ends before start-up. answer_option first asks
// option_answer for a help or version text, then unknown_option for a stray argument, and turns
// either result into output and an exit code. Matching is exact and case-sensitive, so -H or
// --help=x is unknown.
constexpr const char* usage_text =
    "VELK 9.1 - full-screen directory lister: size, total space in clusters, slack\n"
    "and storage efficiency of every file of one directory.\n"
    "\n"
    "Usage: velk [drive:][\\path\\][file[.ext]]\n"
    "       velk --listing [drive:][\\path\\][file[.ext]]\n"
    "                             write the listing on standard output\n"
    "       velk -h | --help | /?   show this text\n"
    "       velk -V | --version     show the version\n"
    "\n"
    "The root / is drive C:; paths take \\ or /; names are shown as 8.3 DOS names.\n"
    "Quote a wildcard so that the shell does not expand it: velk '*.TXT'\n"
    "A name that begins with '-' is given with a path: velk ./-x\n"
    "Settings are read from velk9cfg.sav in the current directory, or where there is\n"
    "none, from $XDG_CONFIG_HOME/velk/velk9cfg.sav (~/.config/velk/velk9cfg.sav).\n"
    "Inside VELK, F1 shows the keys and Esc ends it. The manual: man velk\n";

constexpr const char* version_text = "VELK 9.1\n";
constexpr const char* listing_option = "--listing";

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

bool is_help(const char* arg) { return is(arg, "--help") || is(arg, "-h") || is(arg, "/?"); }

bool is_version(const char* arg) { return is(arg, "--version") || is(arg, "-V"); }

bool is_option_name(const char* arg) {
    return is_help(arg) || is_version(arg) || is(arg, listing_option);
}

}  // namespace

const char* option_answer(int argc, const char* const* argv) {
    // With a second argument, as in velk --help x, no text is given; unknown_option passes over
    // the known name too, so the command line goes on to start-up.
    if (argc != 2 || argv[1] == nullptr) return nullptr;
    const char* arg = argv[1];
    if (is_help(arg)) return usage_text;
    if (is_version(arg)) return version_text;
    return nullptr;
}

bool asks_for_listing(int argc, const char* const* argv) {
    return argc >= 2 && argv[1] != nullptr && is(argv[1], listing_option);
}

const char* unknown_option(int argc, const char* const* argv) {
    const bool listing = asks_for_listing(argc, argv);
    // After --listing the scan starts at 2 and known names lose their exemption: velk --listing
    // --help reports --help.
    for (int i = listing ? 2 : 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone - is reported as well, while /? after --listing passes as a pattern because it
        // starts with a slash.
        if (arg == nullptr || arg[0] != '-') continue;
        // In velk --help -x the first argument is skipped here and -x is returned.
        if (!listing && is_option_name(arg)) continue;
        return arg;
    }
    return nullptr;
}

bool answer_option(int argc, const char* const* argv, int& exit_code) {
    if (const char* text = option_answer(argc, argv)) {
        exit_code = write_host_stdout(text) ? exit_normal : exit_failure;
        return true;
    }
    if (const char* arg = unknown_option(argc, argv)) {
        const std::string text =
            std::string("velk: unknown option '") + arg + "'\nTry 'velk --help'.\n";
        // The result of this write is ignored: the exit code is exit_usage even if the message is
        // lost.
        write_host_stderr(text.c_str());
        exit_code = exit_usage;
        return true;
    }
    return false;
}

}  // namespace velk
