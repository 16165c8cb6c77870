// Drive C: over the host root: DOS paths resolved to host names component by component, the
// DOS form (short names) of host directories, and the current, change-directory and full-path
// services.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_errors.h"
#include "platform/dos_match.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"

namespace velk {

std::string host_path_of(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < parts.size() && i < count; ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
}

namespace {

// Reads the names from `fd`, a directory open for reading, and closes it. The records are
// read straight from the kernel, a buffer at a time.
bool read_names(int fd, std::vector<std::string>& names) {
    alignas(dirent64) char buffer[32768];
    ssize_t got = 0;
    while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
        // No record is shorter than 24 bytes: room for every name of the buffer at once.
        names.reserve(names.size() + static_cast<std::size_t>(got) / 24);
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            at += e->d_reclen;
            // A record without an inode is a deleted entry, skipped as readdir skips it.
            if (e->d_ino != 0 && std::strcmp(e->d_name, ".") != 0 &&
                std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
    }
    ::close(fd);
    return got == 0;
}

}  // namespace

bool list_directory(int dir_fd, std::vector<std::string>& names) {
    names.clear();
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // A directory that may be read but not searched: its names can be listed all the same.
        const std::string again = "/proc/self/fd/" + std::to_string(dir_fd);
        fd = open(again.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd >= 0 && read_names(fd, names);
}

bool list_directory(const std::string& host_path, std::vector<std::string>& names) {
    names.clear();
    const int readable = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) return read_names(readable, names);
    const int fd = open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = list_directory(fd, names);
    ::close(fd);
    return ok;
}

bool current_host_parts(std::vector<std::string>& parts) {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    if (buffer[0] != '/') return false;  // "(unreachable)" and the like
    parts.clear();
    std::string_view rest(buffer.c_str());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i)
        if (i == rest.size() || rest[i] == '/') {
            if (i > start) parts.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    return true;
}

bool base_host_parts(const DosPath& path, std::vector<std::string>& parts) {
    if (path.drive != 0 && path.drive != 'C') return false;
    if (path.absolute) {
        parts.clear();
        return true;
    }
    return current_host_parts(parts);
}

bool resolve_name(const std::string& dir_host_path, std::string_view component,
                  std::string& host_name) {
    const std::string exact =
        (dir_host_path == "/" ? "/" : dir_host_path + "/") + std::string(component);
    struct stat st {};
    if (lstat(exact.c_str(), &st) == 0) {
        host_name = component;
        return true;
    }
    std::vector<std::string> names;
    if (!list_directory(dir_host_path, names)) return false;
    const std::size_t i = find_component(component, names, make_short_names(names));
    if (i == no_component) return false;
    host_name = names[i];
    return true;
}

bool resolve_components(std::vector<std::string>& parts,
                        const std::vector<std::string_view>& components) {
    for (std::string_view c : components) {
        if (c == ".") continue;
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        std::string name;
        if (!resolve_name(host_path_of(parts), c, name)) return false;
        parts.push_back(std::move(name));
    }
    return true;
}

namespace {

// The short name of `name` among a directory's `names`; empty when it is not there. A name
// whose upper-cased form is a valid 8.3 name that no other name shares keeps that form, as
// the short-name maker would give it, without the aliases of the whole directory.
std::string short_name_in(const std::vector<std::string>& names, const std::string& name) {
    std::size_t at = no_component;
    bool shared = false;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == name)
            at = k;
        else if (equal_ignoring_case(names[k], name))
            shared = true;
    }
    if (at == no_component) return {};
    std::string upper = upper_ascii(name);
    if (!shared && is_valid_short_name(upper)) return upper;
    return std::move(make_short_names(names)[at]);
}

}  // namespace

bool dos_form(const std::vector<std::string>& host_parts, std::vector<std::string>& dos_parts) {
    dos_parts.clear();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < host_parts.size(); ++i) {
        if (list_directory(host_path_of(host_parts, i), names)) {
            std::string dos = short_name_in(names, host_parts[i]);
            if (dos.empty()) return false;
            dos_parts.push_back(std::move(dos));
        } else {
            // Inside a directory that cannot be read only a plain 8.3 name is known.
            std::string upper = upper_ascii(host_parts[i]);
            if (!is_valid_short_name(upper)) return false;
            dos_parts.push_back(std::move(upper));
        }
    }
    return true;
}

bool copy_fitting(const std::string& text, char* buffer, std::size_t capacity) {
    if (text.size() + 1 > capacity) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool current_dos_directory(std::string& out) {
    std::vector<std::string> host, dos;
    if (!current_host_parts(host) || !dos_form(host, dos)) return false;
    out = join_dos_path('C', dos);
    return true;
}

int HostDos::current_directory(int drive, char* buffer, std::size_t capacity) {
    if (drive != 0 && drive != 3) return dos_invalid_drive;
    std::string dos;
    if (!current_dos_directory(dos)) return dos_invalid_drive;
    return copy_fitting(dos, buffer, capacity) ? 0 : dos_invalid_drive;
}

int HostDos::change_directory(const char* path) {
    if (path == nullptr || path[0] == '\0') return dos_path_not_found;
    HostTarget target;
    if (locate(path, target) && target.snapshot != nullptr) {
        // An entry of the listed directory: the one listed, or none.
        if (!target.found || !identity_holds(target)) return dos_path_not_found;
        const int fd = openat(target.dir_fd, target.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return dos_path_not_found;
        const int rc = fchdir(fd);
        ::close(fd);
        return rc == 0 ? 0 : dos_path_not_found;
    }
    const DosPath parsed = parse_dos_path(path);
    std::vector<std::string> host;
    if (!base_host_parts(parsed, host) || !resolve_components(host, parsed.parts))
        return dos_path_not_found;
    return chdir(host_path_of(host).c_str()) == 0 ? 0 : dos_path_not_found;
}

bool HostDos::directory_dos_form(const std::vector<std::string>& host_parts,
                                 std::vector<std::string>& dos_parts) const {
    if (snapshot_ && host_path_of(host_parts) == snapshot_->host_path) {
        dos_parts = snapshot_->dos_parts;
        return true;
    }
    return dos_form(host_parts, dos_parts);
}

int HostDos::full_path(const char* path, char* buffer, std::size_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    if (path == nullptr || path[0] == '\0') return dos_path_not_found;
    const SplitPath split = split_last_component(path);
    const bool whole = split.last.empty() || split.last == "." || split.last == "..";
    const DosPath parsed = parse_dos_path(whole ? std::string_view(path) : split.directory);
    std::vector<std::string> host, dos;
    if (!base_host_parts(parsed, host) || !resolve_components(host, parsed.parts))
        return dos_path_not_found;
    std::string last;
    if (!whole) {
        std::string name;
        if (!has_wildcards(split.last) && resolve_name(host_path_of(host), split.last, name)) {
            host.push_back(name);
        } else {
            last = upper_ascii(split.last);  // a pattern, or a name still to be created
        }
    }
    if (!directory_dos_form(host, dos)) return dos_path_not_found;
    if (!last.empty()) dos.push_back(last);
    const std::string text = join_dos_path('C', dos);
    if (copy_fitting(text, buffer, capacity)) return 0;
    // Too long: fail, and give the start for display only.
    if (capacity > 0) {
        std::memcpy(buffer, text.data(), capacity - 1);
        buffer[capacity - 1] = '\0';
    }
    return dos_path_not_found;
}

}  // namespace velk
