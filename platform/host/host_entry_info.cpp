// The entry information of the host: the Linux name and full path, the type (and a link's
// target), the size and the space allocated to it, owner, group, permissions and the
// modification time of the entry itself, never of a link's target. The entry is found as
// every action finds it, through the listing's snapshot with its recorded identity, so the
// box never tells about a file other than the one shown.
#include "platform/host/host_entry_info.h"

#include <fcntl.h>
#include <grp.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_internal.h"
#include "platform/shown_text.h"

#ifndef __STDC_ISO_10646__
#error "wide characters must be Unicode code points"
#endif

namespace velk {
namespace {

constexpr unsigned long long block_bytes = 512;  // the unit of st_blocks

// The user's character set (LC_CTYPE of the environment) as the calling thread's while it
// lives: names are shown as the user's terminal shows text, and the program's own locale
// stays as it is.
class UserCharacterSet {
public:
    UserCharacterSet() : user_(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        if (user_ != static_cast<locale_t>(0)) previous_ = uselocale(user_);
    }
    ~UserCharacterSet() {
        if (user_ == static_cast<locale_t>(0)) return;
        uselocale(previous_);
        freelocale(user_);
    }
    UserCharacterSet(const UserCharacterSet&) = delete;
    UserCharacterSet& operator=(const UserCharacterSet&) = delete;

private:
    locale_t user_;
    locale_t previous_ = static_cast<locale_t>(0);
};

void add_line(EntryInfo& info, const char* label, const std::string& text, InfoFit fit) {
    if (info.count >= entry_info_max_lines) return;
    EntryInfoLine& line = info.lines[info.count++];
    std::snprintf(line.label, sizeof line.label, "%s", label);
    // A text longer than the line keeps its two ends (whole characters and escapes only), as
    // the screen would cut it anyway.
    std::string kept = text;
    const std::size_t room = sizeof line.text - 1;
    if (kept.size() > room) {
        std::size_t head = (room - 3) / 2;
        std::size_t tail = text.size() - (room - 3 - head);
        while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
        while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80)
            ++tail;
        kept = text.substr(0, head) + "..." + text.substr(tail);
    }
    std::snprintf(line.text, sizeof line.text, "%s", kept.c_str());
    line.fit = fit;
}

const char* type_text(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "file";
        case S_IFDIR: return "directory";
        case S_IFLNK: return "symbolic link";
        case S_IFCHR: return "character device";
        case S_IFBLK: return "block device";
        case S_IFIFO: return "FIFO";
        case S_IFSOCK: return "socket";
        default: return "unknown";
    }
}

// The target of the link `name` in `dir_fd`, whatever its length.
bool link_target(int dir_fd, const char* name, std::string& out) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlinkat(dir_fd, name, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string user_text(uid_t uid) {
    std::vector<char> room(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr)
        return shown_host_text(found->pw_name);
    return std::to_string(uid);
}

std::string group_text(gid_t gid) {
    std::vector<char> room(16384);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr)
        return shown_host_text(found->gr_name);
    return std::to_string(gid);
}

std::string time_text(const timespec& when) {
    tm local{};
    char text[64];
    if (localtime_r(&when.tv_sec, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::to_string(static_cast<long long>(when.tv_sec)) + " seconds since 1970";
    return text;
}

}  // namespace

std::string shown_host_text(std::string_view bytes) {
    std::string out;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < bytes.size()) {
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, bytes.data() + at, bytes.size() - at, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
            length == 0) {
            // Not a character (or a NUL byte): that byte escaped, and a fresh start after it.
            append_octal_escape(out, static_cast<unsigned char>(bytes[at]));
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        const char32_t cp = static_cast<char32_t>(wide);
        // Printable, and with a width the terminal knows: a character it can show.
        if (std::iswprint(static_cast<wint_t>(wide)) && wcwidth(wide) >= 0 && cp <= 0x10FFFF &&
            !(cp >= 0xD800 && cp <= 0xDFFF)) {
            append_utf8(out, cp);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                append_octal_escape(out, static_cast<unsigned char>(bytes[at + i]));
        }
        at += length;
    }
    return out;
}

std::string mode_text(unsigned mode) {
    std::string text(10, '-');
    switch (mode & S_IFMT) {
        case S_IFDIR: text[0] = 'd'; break;
        case S_IFLNK: text[0] = 'l'; break;
        case S_IFCHR: text[0] = 'c'; break;
        case S_IFBLK: text[0] = 'b'; break;
        case S_IFIFO: text[0] = 'p'; break;
        case S_IFSOCK: text[0] = 's'; break;
        default: break;
    }
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (mode & (0400u >> i)) text[static_cast<std::size_t>(1 + i)] = letters[i];
    // The set-user, set-group and sticky bits over the execute letters, as ls shows them.
    const auto special = [&](std::size_t at, unsigned bit, char with_x, char without_x) {
        if (mode & bit) text[at] = text[at] == 'x' ? with_x : without_x;
    };
    special(3, S_ISUID, 's', 'S');
    special(6, S_ISGID, 's', 'S');
    special(9, S_ISVTX, 't', 'T');
    return text;
}

namespace {

// The lines of an entry from its own status; `link_to` only for a symbolic link.
void fill_info(EntryInfo& info, const std::string& name, const std::string& path,
               const struct stat& st, const std::string* link_to) {
    add_line(info, "Name", shown_host_text(name), InfoFit::wrap);
    add_line(info, "Path", shown_host_text(path), InfoFit::cut_middle);
    add_line(info, "Type", type_text(st.st_mode), InfoFit::cut_middle);
    if (link_to != nullptr)
        add_line(info, "Link target", shown_host_text(*link_to), InfoFit::cut_middle);
    char text[96];
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(st.st_size),
                  st.st_size == 1 ? "byte" : "bytes");
    add_line(info, "Size", text, InfoFit::cut_middle);
    const unsigned long long blocks = static_cast<unsigned long long>(st.st_blocks);
    std::snprintf(text, sizeof text, "%llu bytes (%llu blocks of %llu bytes)", blocks * block_bytes,
                  blocks, block_bytes);
    add_line(info, "Allocated", text, InfoFit::cut_middle);
    add_line(info, "Owner", user_text(st.st_uid), InfoFit::cut_middle);
    add_line(info, "Group", group_text(st.st_gid), InfoFit::cut_middle);
    add_line(info, "Permissions", mode_text(st.st_mode), InfoFit::cut_middle);
    add_line(info, "Modified", time_text(st.st_mtim), InfoFit::cut_middle);
}

// The directory part of a path as the snapshot keeps its DOS path: no final separator but
// the root's.
std::string_view without_final_separator(std::string_view dir) {
    while (dir.size() > 3 && is_dos_separator(dir.back())) dir.remove_suffix(1);
    return dir;
}

}  // namespace

int HostDos::entry_info(const char* path, EntryInfo& info) {
    info.count = 0;
    const UserCharacterSet user;
    if (path == nullptr) return fail(dos_file_not_found, "File not found");
    // The entry ".." of the listed directory: its parent, reached through the listing's own
    // handle, never found again by name.
    const SplitPath split = split_last_component(path);
    if (split.last == ".." && snapshot_ &&
        equal_ignoring_case(without_final_separator(split.directory), snapshot_->dos_path)) {
        const int fd = openat(snapshot_->dir_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        const bool known = fd >= 0 && fstat(fd, &st) == 0;
        if (fd >= 0) ::close(fd);
        if (!known) return fail(dos_access_denied, "Access denied");
        const std::string& here = snapshot_->host_path;
        const std::size_t slash = here.find_last_of('/');
        fill_info(info, "..",
                  slash == 0 || slash == std::string::npos ? "/" : here.substr(0, slash), st,
                  nullptr);
        return 0;
    }
    HostTarget target;
    if (!locate(path, target) || !target.found) return fail(dos_file_not_found, "File not found");
    if (!identity_holds(target)) return fail(dos_file_not_found, "changed since it was listed");
    struct stat st {};
    if (fstatat(target.dir_fd, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail_errno(dos_access_denied, errno);
    // The status read here must be the listed entry's too, not one put in its place since.
    if (target.snapshot != nullptr) {
        const EntryProperties* listed = target.snapshot->props(target.index);
        if (!target.snapshot->has(target.index, HostSnapshot::own) &&
            (listed == nullptr || st.st_dev != listed->identity.dev ||
             st.st_ino != listed->identity.ino))
            return fail(dos_file_not_found, "changed since it was listed");
    }

    std::string to;
    const bool link = S_ISLNK(st.st_mode) && link_target(target.dir_fd, target.name.c_str(), to);
    fill_info(info, target.name, target.host_path(), st, link ? &to : nullptr);
    return 0;
}

}  // namespace velk
