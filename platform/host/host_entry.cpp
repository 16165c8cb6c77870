// Entry properties of host files as DOS attributes, sizes and packed dates.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/host/host_internal.h"

namespace velk {

// Turns a host entry's status into what a DOS listing shows. examine_entry drives the work:
// examine_self reads the entry itself and its identity, a link's target is looked up separately,
// and properties_of derives attributes, size and packed time from the two. Times outside the years
// 1980 to 2107 are clamped to the nearest end.
void pack_fat_time(time_t when, uint16_t& date, uint16_t& time) {
    struct tm local {};
    const bool known = localtime_r(&when, &local) != nullptr;
    // When the conversion fails the year is unknown, so the sign of `when` picks the end of the
    // range to clamp to.
    const long year = known ? local.tm_year + 1900L : (when < 0 ? 0L : 9999L);
    if (year < 1980) {
        date = pack_date(1980, 1, 1);
        time = pack_time(0, 0, 0);
    } else if (year > 2107) {
        date = pack_date(2107, 12, 31);
        time = pack_time(23, 59, 58);
    } else {
        date = pack_date(static_cast<int>(year), local.tm_mon + 1, local.tm_mday);
        // A leap second (60) is kept within the 5-bit field.
        time = pack_time(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
    }
}

// Remembers just the last time packed, so a run of entries with equal times costs one conversion.
// known_ is needed because any value of when_, 0 included, is a real time.
void FatTimePacker::pack(time_t when, uint16_t& date, uint16_t& time) {
    if (!known_ || when != when_) {
        pack_fat_time(when, date_, time_);
        when_ = when;
        known_ = true;
    }
    date = date_;
    time = time_;
}

EntryProperties properties_of(std::string_view name, const struct stat& self,
                              const struct stat* target, FatTimePacker* packer) {
    EntryProperties p;
    // A link shows what it leads to; one that leads nowhere is a system entry of its own.
    const struct stat& shown = S_ISLNK(self.st_mode) && target != nullptr ? *target : self;
    if (S_ISDIR(shown.st_mode)) {
        p.attrib = attr_directory;
    } else if (S_ISREG(shown.st_mode)) {
        p.attrib = attr_archive;
        p.size = static_cast<uint64_t>(shown.st_size);
    } else {
        p.attrib = attr_system;
    }
    // Only the owner's write bit counts, whoever runs the program: a regular file of mode 0444
    // gets archive and read-only. A link still shown as itself is left out, as its mode bits say
    // nothing about writing.
    if ((shown.st_mode & S_IWUSR) == 0 && !S_ISLNK(shown.st_mode)) p.attrib |= attr_read_only;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") p.attrib |= attr_hidden;
    if (packer != nullptr)
        packer->pack(shown.st_mtime, p.date, p.time);
    else
        pack_fat_time(shown.st_mtime, p.date, p.time);
    return p;
}

// An empty name examines dir_fd itself. On failure errno is left for the caller, which tells a
// vanished entry by it.
bool examine_self(int dir_fd, const char* name, struct stat& st, HostIdentity& identity) {
    struct statx x;  // the kernel fills it whole
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (statx(dir_fd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &x) != 0) return false;
    // Fields not copied below, such as st_blocks, stay zero and must not be relied on.
    st = {};
    st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    st.st_ino = x.stx_ino;
    st.st_mode = x.stx_mode;
    st.st_nlink = x.stx_nlink;
    st.st_uid = x.stx_uid;
    st.st_gid = x.stx_gid;
    st.st_size = static_cast<off_t>(x.stx_size);
    st.st_mtim.tv_sec = x.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = x.stx_mtime.tv_nsec;
    identity = HostIdentity{};
    identity.dev = st.st_dev;
    identity.ino = st.st_ino;
    identity.type = st.st_mode & S_IFMT;
    identity.known = true;
    // Not every filesystem records a birth time; without this flag the two birth fields mean
    // nothing.
    identity.has_birth = (x.stx_mask & STATX_BTIME) != 0;
    identity.birth_sec = x.stx_btime.tv_sec;
    identity.birth_nsec = x.stx_btime.tv_nsec;
    identity.change_sec = x.stx_ctime.tv_sec;
    identity.change_nsec = x.stx_ctime.tv_nsec;
    return true;
}

Examined examine_entry(int dir_fd, const char* name, EntryProperties& out, FatTimePacker* packer) {
    struct stat self;  // filled when examined
    HostIdentity identity;
    if (!examine_self(dir_fd, name, self, identity)) {
        // `out` is left untouched here, while any other failure resets it to defaults.
        if (errno == ENOENT) return Examined::vanished;
        out = EntryProperties{};
        return Examined::failed;
    }
    struct stat target;  // filled only for a link
    const bool leads = S_ISLNK(self.st_mode) && fstatat(dir_fd, name, &target, 0) == 0;
    out = properties_of(name, self, leads ? &target : nullptr, packer);
    // Set after properties_of, whose result replaces the whole of `out`. For a link this is the
    // link's own identity, though size and time may be its target's.
    out.identity = identity;
    return Examined::ok;
}

}  // namespace velk
