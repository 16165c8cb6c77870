// --help, /? and --version.
#include "app/options.h"

#include <cstring>

#include "platform/host/host_stdio.h"

namespace velk {
namespace {

constexpr const char* usage_text =
    "VELK 9.1 - full-screen directory lister: size, total space in clusters, slack\n"
    "and storage efficiency of every file of one directory.\n"
    "\n"
    "Usage: velk [drive:][\\path\\][file[.ext]]\n"
    "       velk --help | /?    show this text\n"
    "       velk --version      show the version\n"
    "\n"
    "The root / is drive C:; paths take \\ or /; names are shown as 8.3 DOS names.\n"
    "Quote a wildcard so that the shell does not expand it: velk '*.TXT'\n"
    "Settings are read from velk9cfg.sav in the current directory.\n"
    "Inside VELK, F1 shows the keys and Esc ends it. The manual: man velk\n";

constexpr const char* version_text = "VELK 9.1\n";

}  // namespace

const char* option_answer(int argc, const char* const* argv) {
    if (argc != 2 || argv[1] == nullptr) return nullptr;
    const char* arg = argv[1];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "/?") == 0) return usage_text;
    if (std::strcmp(arg, "--version") == 0) return version_text;
    return nullptr;
}

bool answer_option(int argc, const char* const* argv, int& exit_code) {
    const char* text = option_answer(argc, argv);
    if (text == nullptr) return false;
    exit_code = write_host_stdout(text) ? 0 : 1;
    return true;
}

}  // namespace velk
