// The DOS names given in one host directory during the run. Once an entry has been shown
// under a short name, or a short name resolved to it, that name stays the entry's (the
// directory's device and inode plus the host name) until the program ends; no other entry
// gets it, and names given later take the lowest tail still free. Look-ups by host name and
// by DOS name go through hash indexes, so they cost the same in any size of directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

class DirectoryNames {
public:
    using Id = uint32_t;
    static constexpr Id none = static_cast<Id>(-1);

    // The names of a whole directory, in the order of `hosts` ("." and ".." keep theirs; an
    // entry whose alias cannot be formed gets none): the names given before kept, the others
    // given by the short-name rule around them and kept from now on. `ids` receives each
    // entry's id (none for "." and ".." and for an entry without a name).
    void name_all(const std::vector<std::string>& hosts, std::vector<Id>& ids);
    // The name of `host` among `hosts` (the directory's names, `host` among them), given and
    // kept; only the names that can meet its candidates are aliased for it.
    std::string name_one(const std::vector<std::string>& hosts, std::string_view host);

    Id find_host(std::string_view host) const;
    // The entry holding DOS name `dos` (any case).
    Id find_dos(std::string_view dos) const;
    std::string_view host(Id id) const { return hosts_[id]; }
    std::string_view dos(Id id) const { return std::string_view(dos_[id].text, dos_[id].length); }
    std::size_t size() const { return hosts_.size(); }

private:
    struct ShortText {
        char text[12];
        uint8_t length;
    };
    // Open addressing over ids; the key is worked out from the id.
    struct Index {
        std::vector<Id> slots;
        std::size_t used = 0;
    };
    Id give(std::string_view host, std::string_view dos);
    // Each name's upper-cased form when that is a valid 8.3 name (else empty), and whether no
    // other name of `hosts` has the same form.
    static void forms_of(const std::vector<std::string>& hosts, std::vector<std::string>& forms,
                         std::vector<unsigned char>& unique);
    void index_insert(Index& index, std::size_t hash, Id id);
    std::size_t host_hash(std::string_view host) const;
    std::size_t dos_hash(std::string_view dos) const;
    // Aliases for the entries of `hosts` marked pending, in byte order of their names.
    void alias_pending(const std::vector<std::string>& hosts, const std::vector<std::string>& forms,
                       std::vector<std::size_t>& pending, std::vector<std::string>& out);

    std::vector<std::string_view> hosts_;  // into arena_
    std::vector<ShortText> dos_;
    std::vector<std::unique_ptr<char[]>> arena_;
    char* arena_next_ = nullptr;
    std::size_t arena_left_ = 0;
    Index by_host_;
    Index by_dos_;
};

}  // namespace velk
