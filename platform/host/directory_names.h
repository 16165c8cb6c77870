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

// A directory's host names as read: one block of text, each name running from its start to
// the next one's.
struct NameList {
    std::unique_ptr<char[]> text;
    std::vector<uint32_t> starts;
    std::size_t used = 0;

    std::size_t size() const { return starts.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : used;
        return {text.get() + starts[i], end - starts[i]};
    }
};

class DirectoryNames {
public:
    using Id = uint32_t;
    static constexpr Id none = static_cast<Id>(-1);

    // The names of a whole directory, in the order of `hosts` ("." and ".." keep theirs; an
    // entry whose alias cannot be formed gets none): the names given before kept, the others
    // given by the short-name rule around them and kept from now on. `ids` receives each
    // entry's id (none for "." and ".." and for an entry without a name).
    void name_all(NameList&& list, std::vector<Id>& ids);
    void name_all(const std::vector<std::string>& hosts, std::vector<Id>& ids);
    // The name of `host` among `hosts` (the directory's names, `host` among them), given and
    // kept; only the names that can meet its candidates are aliased for it.
    std::string name_one(const NameList& hosts, std::string_view host);
    std::string name_one(const std::vector<std::string>& hosts, std::string_view host);

    Id find_host(std::string_view host) const;
    // The entry holding DOS name `dos` (any case).
    Id find_dos(std::string_view dos) const;
    std::string_view host(Id id) const { return {names_[id].host, names_[id].host_length}; }
    std::string_view dos(Id id) const { return {names_[id].dos, names_[id].dos_length}; }
    std::size_t size() const { return names_.size(); }

private:
    // A name given: the host name (in a block the book keeps; at most 255 bytes on Linux)
    // and its DOS name.
    struct Given {
        const char* host;
        uint8_t host_length;
        uint8_t dos_length;
        char dos[12];
    };
    // Open addressing over ids, each with the low bits of its key's hash.
    struct Slot {
        Id id = none;
        uint32_t hash = 0;
    };
    struct Index {
        std::vector<Slot> slots;
        std::size_t used = 0;
    };
    static void index_reserve(Index& index, std::size_t count);
    // Whether each name's upper-cased form is a valid 8.3 name, shared with another name of
    // the directory or not, and how many have one.
    struct Forms {
        enum State : uint8_t { none, shared, unique };
        std::vector<uint8_t> state;
        std::size_t count = 0;
    };
    using Views = std::vector<std::string_view>;
    // Over any list of names: a NameList or views.
    template <typename Names>
    static void forms_of(const Names& hosts, Forms& forms);
    // Gives `dos` to `host`; `host` is copied unless it lies in a block the book keeps.
    Id give(std::string_view host, std::string_view dos, bool kept = false);
    template <typename Names>
    void name_views(const Names& hosts, std::vector<Id>& ids, bool kept);
    template <typename Names>
    std::string name_in(const Names& hosts, std::string_view host);
    void index_insert(Index& index, std::size_t hash, Id id);
    std::size_t host_hash(std::string_view host) const;
    std::size_t dos_hash(std::string_view dos) const;
    // Aliases for the entries of `hosts` listed in `pending`, worked out in byte order of
    // their names (`pending` is sorted so), each handed to `take` with its entry.
    template <typename Names, typename Take>
    void alias_pending(const Names& hosts, const Forms& forms, std::vector<uint32_t>& pending,
                       Take take);

    std::vector<Given> names_;
    std::vector<std::unique_ptr<char[]>> arena_;
    char* arena_next_ = nullptr;
    std::size_t arena_left_ = 0;
    Index by_host_;
    Index by_dos_;
};

}  // namespace velk
