// The user's configuration directory as the XDG base directories define it, made a DOS path.
#include "app/user_settings.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "control/settings.h"

namespace velk {
namespace {

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string user_settings_dos_path(const char* xdg_config_home, const char* home) {
    std::string config;
    if (is_absolute(xdg_config_home))
        config = xdg_config_home;
    else if (is_absolute(home))
        config = std::string(home) + "/.config";
    else
        return "";
    // The real path, without links or dot components, which DOS paths would resolve apart
    // from Linux.
    char real[PATH_MAX];
    if (realpath((config + "/velk").c_str(), real) == nullptr) return "";
    std::string path = std::string("C:") + real + "/" + settings_file_name;
    if (std::strchr(real, '\\') != nullptr || path.size() + 1 > path_max) return "";
    return path;
}

void give_user_settings_file(ControlState& c) {
    const std::string path =
        user_settings_dos_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    std::memcpy(c.user_settings_file, path.c_str(), path.size() + 1);
}

}  // namespace velk
