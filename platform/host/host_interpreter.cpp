// The platform's own command interpreter: "cd PATH", "cd X:", "list PATH" and "oclo PATH"
// (a viewer given the host path as its one argument) and "NAME.BAT" (run by /bin/sh). No host
// shell ever sees a command line; every other line is a bad command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {
namespace {

std::vector<std::string_view> split_blanks(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ' ' || text[i] == '\t') {
            if (i > start) words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return words;
}

bool ends_with_bat(std::string_view word) {
    return word.size() > 4 && equal_ignoring_case(word.substr(word.size() - 4), ".BAT");
}

bool is_drive_alone(std::string_view word) {
    return word.size() == 2 && word[1] == ':' &&
           ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
}

}  // namespace

std::vector<std::string> viewer_command(std::string_view program) {
    std::string found = find_on_path(std::string(program));
    if (!found.empty()) return {found, std::string(program)};
    if (const char* pager = std::getenv("PAGER")) {
        const std::vector<std::string_view> words = split_blanks(pager);
        if (!words.empty()) {
            const std::string first(words[0]);
            struct stat st {};
            if (first.find('/') != std::string::npos)
                found = (first[0] == '/' && stat(first.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                         access(first.c_str(), X_OK) == 0)
                            ? first
                            : std::string();
            else
                found = find_on_path(first);
            if (!found.empty()) {
                std::vector<std::string> command{found};
                for (std::string_view w : words) command.emplace_back(w);
                return command;
            }
        }
    }
    for (const char* fallback : {"less", "more"}) {
        found = find_on_path(fallback);
        if (!found.empty()) return {found, fallback};
    }
    return {};
}

int HostDos::run_command(const char* line) {
    const std::vector<std::string_view> words = split_blanks(line == nullptr ? "" : line);
    if (words.size() == 2 && equal_ignoring_case(words[0], "cd")) return run_cd(words[1]);
    if (words.size() == 2 &&
        (equal_ignoring_case(words[0], "list") || equal_ignoring_case(words[0], "oclo")))
        return run_viewer(upper_ascii(words[0]) == "LIST" ? "list" : "oclo", words[1]);
    if (words.size() == 1 && ends_with_bat(words[0])) return run_batch(words[0]);
    write_console("Bad command or file name\n");
    return fail(dos_failed, "Bad command or file name");
}

int HostDos::run_cd(std::string_view argument) {
    if (is_drive_alone(argument)) {
        const char letter = static_cast<char>(argument[0] & ~0x20);
        std::string dir;
        if (letter != 'C' || !here_dos(dir)) {
            write_console("Invalid drive specification\n");
            return fail(dos_invalid_drive, "Invalid drive");
        }
        write_console(dir + "\n");
        return 0;
    }
    const int code = change_directory(std::string(argument).c_str());
    if (code != 0) write_console("Invalid directory\n");
    return code;
}

int HostDos::run_viewer(std::string_view program, std::string_view argument) {
    HostTarget target;
    if (!locate(std::string(argument).c_str(), target) || !target.found) {
        fail(dos_file_not_found, "File not found");
        write_console("File not found\n");
        return dos_file_not_found;
    }
    if (!identity_holds(target)) {
        fail(dos_file_not_found, "changed since it was listed");
        write_console("File not found\n");
        return dos_file_not_found;
    }
    std::vector<std::string> command = viewer_command(program);
    if (command.empty()) {
        fail(dos_failed, "No viewer found");
        write_console("Bad command or file name\n");
        return dos_file_not_found;
    }
    const std::string path = command[0];
    command.erase(command.begin());
    command.push_back(target.host_path());
    // The viewer is given a path, so the path must lead to the entry checked, just before it
    // starts: to the listed directory and there to the entry with its recorded identity.
    if (!path_leads_to(target)) {
        fail(dos_file_not_found, "changed since it was listed");
        write_console("File not found\n");
        return dos_file_not_found;
    }
    console_.release_terminal();
    const int status = run_and_wait(path, command, -1, true);
    console_.reclaim_terminal();
    // A viewer that ran has told its own failures; only one that could not start is ours.
    return status == -1 ? dos_file_not_found : 0;
}

bool HostDos::path_leads_to(const HostTarget& target) {
    struct stat dir {
    }, st{};
    if (stat(target.dir_host_path.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return false;
    struct stat held {};
    if (fstat(target.dir_fd, &held) != 0 || held.st_dev != dir.st_dev || held.st_ino != dir.st_ino)
        return false;
    HostIdentity now;
    const int fd = open(target.host_path().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool same =
        examine_self(fd, "", st, now) &&
        (target.snapshot == nullptr || target.snapshot->still_holds(target.index, now));
    ::close(fd);
    return same;
}

int HostDos::run_batch(std::string_view name) {
    // The batch file is looked for on the disk in the current directory by the path rules,
    // not through a listing: it is the user's command, not an entry shown.
    std::vector<std::string> cwd;
    std::string host_name;
    int fd = -1;
    if (name.find_first_of("\\/:") == std::string_view::npos && current_host_parts(cwd) &&
        resolve_name(*book_, host_path_of(cwd), name, host_name))
        fd = open(host_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    // Only a regular file of the user's or root's that nobody else may write: a directory
    // just entered may belong to someone else.
    const bool trusted = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         (st.st_uid == geteuid() || st.st_uid == 0) &&
                         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!trusted) {
        if (fd >= 0) ::close(fd);
        write_console("Bad command or file name\n");
        return fail(dos_file_not_found, "Bad command or file name");
    }
    // The shell reads the very file checked, through its descriptor.
    const std::string script = "/proc/self/fd/" + std::to_string(fd);
    struct stat proc {};
    const bool by_fd = stat("/proc/self/fd", &proc) == 0;
    cwd.push_back(host_name);
    console_.release_terminal();
    const int status =
        run_and_wait("/bin/sh", {"sh", by_fd ? script : host_path_of(cwd)}, fd, false);
    console_.reclaim_terminal();
    ::close(fd);
    return status == -1 ? dos_file_not_found : 0;
}

}  // namespace velk
