// Reading the mtools configuration files of this system into the drive table.
#include "platform/host/host_drive_table.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velk {
namespace {

// Builds the table in one pass over the files: each one that can be read is parsed and merged into
// what the earlier ones gave, so the order of the list decides which definition wins. The home
// directory serves twice, to find the user's file and to expand the drives' paths.
constexpr const char* system_config = "/etc/mtools.conf";
constexpr const char* user_config = ".mtoolsrc";

std::string home_directory() {
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    if (const struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

bool read_whole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    // For an empty file this sets only the failbit of `bytes`, so the result is still true, with
    // empty text.
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

}  // namespace

std::vector<std::string> drive_config_files() {
    std::vector<std::string> files{system_config};
    const std::string home = home_directory();
    if (!home.empty()) files.push_back(home + "/" + user_config);
    if (const char* named = std::getenv("MTOOLSRC"); named != nullptr && named[0] != '\0')
        files.emplace_back(named);
    return files;
}

std::vector<DriveDefinition> read_drive_table() {
    std::vector<DriveDefinition> table;
    for (const std::string& file : drive_config_files()) {
        std::string text;
        if (read_whole(file, text)) merge_drive_definitions(table, parse_drive_config(text));
    }
    const std::string home = home_directory();
    // Done after the merge, so replaced definitions are never expanded.
    for (DriveDefinition& d : table) d.file = expand_home(d.file, home);
    return table;
}

}  // namespace velk
