// The names given in one directory: the short-name rule worked out around the names already
// given, the host names kept in a few large blocks, and two hash indexes over them.
#include "platform/host/directory_names.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/host/alias_tails.h"
#include "platform/host/short_names.h"

namespace velk {
namespace {

// Host names go in, and each comes out with an id whose entry in names_ pairs it with a DOS name.
// For a listing, forms_of first judges the names: one whose upper-cased form is valid, unshared
// and not yet held keeps that form, and the rest wait in a pending list that alias_pending numbers
// around what is taken. A single look-up runs the same steps over the few names that could compete
// with it. Both routes end in give, which fills names_ and both indexes together. Nothing is
// removed, so an id stays good.
constexpr std::size_t arena_block = 65536;
// Eight characters, a dot and three more. The stack buffers and Given::dos have this size, so
// lengths are tested or cut to it before copying.
constexpr std::size_t longest_short_name = 12;
// Seven digits and the '~' fill all eight characters of a base, so base_length - 1 - digits can
// reach 0 but cannot wrap.
constexpr std::size_t longest_tail_digits = 7;
constexpr std::size_t base_length = 8;

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

std::size_t digits_of(std::size_t n) {
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

namespace {

// The upper-cased form of a name of at most 12 bytes into `out`; its length.
std::size_t upper_form(std::string_view name, char* out) {
    for (std::size_t k = 0; k < name.size(); ++k)
        out[k] =
            (name[k] >= 'a' && name[k] <= 'z') ? static_cast<char>(name[k] - 'a' + 'A') : name[k];
    return name.size();
}

}  // namespace

template <typename Names>
void DirectoryNames::forms_of(const Names& hosts, Forms& forms) {
    // Only a name whose upper-cased form is a valid 8.3 name can keep it or block an alias.
    // Equal forms are found through a table of entries by the form's hash.
    const std::size_t n = hosts.size();
    forms.state.assign(n, Forms::none);
    forms.count = 0;
    const auto has_form = [&](std::size_t i, char* upper) {
        // The length test comes first because `upper` holds just 12 bytes.
        if (hosts[i].size() > longest_short_name) return false;
        return is_valid_short_name(std::string_view(upper, upper_form(hosts[i], upper)));
    };
    std::size_t with_form = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char upper[longest_short_name];
        if (has_form(i, upper)) {
            forms.state[i] = Forms::unique;
            ++with_form;
        }
    }
    forms.count = with_form;
    if (with_form == 0) return;
    // Leaves about three slots in ten empty: 7 forms get 7 + 3 + 1 = 11. The probe below stops
    // only at a match or an empty slot, so one must exist even for a single form.
    const std::size_t size = with_form + with_form * 3 / 7 + 1;
    // Plain `none` is the id marking an empty slot here; Forms::none is the state of a name
    // without a form.
    std::vector<uint32_t> table(size, none);
    for (std::size_t i = 0; i < n; ++i) {
        if (forms.state[i] == Forms::none) continue;
        char upper[longest_short_name];
        const std::string_view form(upper, upper_form(hosts[i], upper));
        std::size_t at = std::hash<std::string_view>{}(form) % size;
        for (; table[at] != none; at = at + 1 == size ? 0 : at + 1) {
            const std::string_view other = hosts[table[at]];
            // The first name with a form stands for it in the table. Of "readme", "Readme" and
            // "README", the second and third each meet the first, so all three end as shared.
            if (equal_ignoring_case(other, form)) {
                forms.state[i] = Forms::shared;
                forms.state[table[at]] = Forms::shared;
                break;
            }
        }
        if (table[at] == none) table[at] = static_cast<uint32_t>(i);
    }
}

std::size_t DirectoryNames::host_hash(std::string_view host) const {
    return std::hash<std::string_view>{}(host);
}

std::size_t DirectoryNames::dos_hash(std::string_view dos) const {
    return std::hash<std::string_view>{}(dos);
}

namespace {

// A slot from a 32-bit hash, for a table of any size.
std::size_t slot_of(uint32_t hash, std::size_t size) {
    // Scales the hash to 0 .. size - 1 without a division: 0x80000000 in 64 slots gives slot 32.
    // The product needs 64 bits.
    return static_cast<std::size_t>((static_cast<uint64_t>(hash) * size) >> 32);
}

std::size_t next_slot(std::size_t at, std::size_t size) { return at + 1 == size ? 0 : at + 1; }

}  // namespace

void DirectoryNames::index_reserve(Index& index, std::size_t count) {
    // At most four slots in five taken.
    const std::size_t size = std::max<std::size_t>(64, count + count / 4 + 1);
    // A table only grows; a smaller request leaves it as it is.
    if (size <= index.slots.size()) return;
    const std::vector<Slot> old = std::move(index.slots);
    index.slots.assign(size, Slot{});
    // A slot depends on the table's size, so each id is placed anew. The stored hash spares
    // reading the names again.
    for (const Slot& o : old) {
        if (o.id == none) continue;
        std::size_t at = slot_of(o.hash, size);
        while (index.slots[at].id != none) at = next_slot(at, size);
        index.slots[at] = o;
    }
}

void DirectoryNames::index_insert(Index& index, std::size_t hash, Id id) {
    // 64 slots take 51 ids (255 <= 256); the 52nd asks for room for 104 and gets 131 slots. An
    // index without slots also grows here, so the probe below has a table.
    if (5 * (index.used + 1) > 4 * index.slots.size()) index_reserve(index, 2 * (index.used + 1));
    const auto short_hash = static_cast<uint32_t>(hash);
    std::size_t at = slot_of(short_hash, index.slots.size());
    while (index.slots[at].id != none) at = next_slot(at, index.slots.size());
    index.slots[at] = Slot{id, short_hash};
    ++index.used;
}

DirectoryNames::Id DirectoryNames::find_host(std::string_view name) const {
    // An unused index may have no slots at all, and the loop would then read outside the vector.
    if (by_host_.used == 0) return none;
    const std::size_t size = by_host_.slots.size();
    // Cut to 32 bits as in index_insert, or neither the starting slot nor the stored hash would
    // match.
    const auto hash = static_cast<uint32_t>(host_hash(name));
    for (std::size_t at = slot_of(hash, size); by_host_.slots[at].id != none;
         at = next_slot(at, size)) {
        const Slot& s = by_host_.slots[at];
        if (s.hash == hash && host(s.id) == name) return s.id;
    }
    return none;
}

DirectoryNames::Id DirectoryNames::find_dos(std::string_view name) const {
    if (by_dos_.used == 0 || name.size() > longest_short_name) return none;
    char upper[longest_short_name];
    for (std::size_t k = 0; k < name.size(); ++k)
        upper[k] =
            (name[k] >= 'a' && name[k] <= 'z') ? static_cast<char>(name[k] - 'a' + 'A') : name[k];
    // Hash and comparison both see case, so the query is upper-cased like the names held.
    const std::string_view wanted(upper, name.size());
    const std::size_t size = by_dos_.slots.size();
    const auto hash = static_cast<uint32_t>(dos_hash(wanted));
    for (std::size_t at = slot_of(hash, size); by_dos_.slots[at].id != none;
         at = next_slot(at, size)) {
        const Slot& s = by_dos_.slots[at];
        if (s.hash == hash && dos(s.id) == wanted) return s.id;
    }
    return none;
}

DirectoryNames::Id DirectoryNames::give(std::string_view name, std::string_view short_name,
                                        bool kept) {
    if (kept) {
        // Already in a block the book keeps.
    } else if (name.size() > arena_left_) {
        // A name longer than the usual block gets one of its own size. The unused rest of the
        // block before is given up.
        const std::size_t block = std::max(arena_block, name.size());
        // Growing arena_ moves the pointers, not the text, so Given::host stays valid.
        arena_.push_back(std::make_unique_for_overwrite<char[]>(block));
        arena_next_ = arena_.back().get();
        arena_left_ = block;
    }
    const char* at = name.data();
    if (!kept) {
        std::memcpy(arena_next_, name.data(), name.size());
        at = arena_next_;
        arena_next_ += name.size();
        arena_left_ -= name.size();
    }
    const Id id = static_cast<Id>(names_.size());
    Given given{};
    given.host = at;
    given.host_length = static_cast<uint8_t>(std::min<std::size_t>(name.size(), UINT8_MAX));
    given.dos_length = static_cast<uint8_t>(std::min(short_name.size(), longest_short_name));
    std::memcpy(given.dos, short_name.data(), given.dos_length);
    // The entry must be in names_ before the two inserts, since host(id) and dos(id) read it
    // there.
    names_.push_back(given);
    index_insert(by_host_, host_hash(host(id)), id);
    index_insert(by_dos_, dos_hash(dos(id)), id);
    return id;
}

template <typename Names, typename Take>
void DirectoryNames::alias_pending(const Names& hosts, const Forms& forms,
                                   std::vector<uint32_t>& pending, Take take) {
    TailTable tails(forms.count + size() + pending.size());
    // Everything taken is blocked before the first alias goes out. Shared forms are blocked too,
    // although their owners do not keep them.
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (forms.state[i] == Forms::none) continue;
        char upper[longest_short_name];
        tails.block(std::string_view(upper, upper_form(hosts[i], upper)));
    }
    for (Id id = 0; id < size(); ++id) tails.block(dos(id));
    // Tails go out in byte order of the host names (char_traits compares bytes unsigned).
    std::sort(pending.begin(), pending.end(), [&](uint32_t a, uint32_t b) {
        // With README.TXT and readme.txt both pending, 'R' (0x52) comes before 'r' (0x72), so the
        // first gets README~1.TXT and the second README~2.TXT if those are free. Equal names go by
        // position.
        const int c = hosts[a].compare(hosts[b]);
        return c != 0 ? c < 0 : a < b;
    });
    for (const uint32_t i : pending) take(i, tails.give(alias_parts(hosts[i])));
}

void DirectoryNames::name_all(NameList&& list, std::vector<Id>& ids) {
    const bool keeps = list.text != nullptr;
    const std::size_t before = size();
    // The text changes owner only after this call has read it. Its address stays the same, so the
    // pointers stored by give remain good.
    name_views(list, ids, keeps);
    // The block stays for the names given from it, and only for them.
    if (keeps && size() != before) arena_.push_back(std::move(list.text));
}

void DirectoryNames::name_all(const std::vector<std::string>& hosts, std::vector<Id>& ids) {
    // The views point into the caller's strings, so the names are copied (`kept` is false).
    name_views(Views(hosts.begin(), hosts.end()), ids, false);
}

template <typename Names>
void DirectoryNames::name_views(const Names& hosts, std::vector<Id>& ids, bool kept) {
    const std::size_t n = hosts.size();
    ids.assign(n, none);
    Forms forms;
    forms_of(hosts, forms);
    index_reserve(by_host_, size() + n);
    index_reserve(by_dos_, size() + n);
    names_.reserve(size() + n);
    // Only names given before this listing can hold a form: the forms kept here are unique.
    const bool fresh = size() == 0;
    std::vector<uint32_t> pending;
    for (std::size_t i = 0; i < n; ++i) {
        if (is_dot_entry(hosts[i])) continue;
        if (const Id given = fresh ? none : find_host(hosts[i]); given != none) {
            ids[i] = given;
            continue;
        }
        if (forms.state[i] == Forms::unique) {
            const std::string form = upper_ascii(hosts[i]);
            // A form unique in this listing may still be held from before: if an older entry has
            // the alias FOO~1, a new file foo~1 joins the pending ones.
            if (fresh || find_dos(form) == none) {
                ids[i] = give(hosts[i], form, kept);
                continue;
            }
        }
        pending.push_back(static_cast<uint32_t>(i));
    }
    if (pending.empty()) return;
    alias_pending(hosts, forms, pending, [&](std::size_t i, const std::string& alias) {
        // An empty alias means no tail was free: the id stays none and nothing is recorded.
        if (!alias.empty()) ids[i] = give(hosts[i], alias, kept);
    });
}

std::string DirectoryNames::name_one(const std::vector<std::string>& hosts, std::string_view name) {
    return name_in(Views(hosts.begin(), hosts.end()), name);
}

std::string DirectoryNames::name_one(const NameList& hosts, std::string_view name) {
    return name_in(hosts, name);
}

template <typename Names>
std::string DirectoryNames::name_in(const Names& hosts, std::string_view name) {
    if (const Id given = find_host(name); given != none) return std::string(dos(given));
    const std::string upper = upper_ascii(name);
    bool shared = false;
    bool present = false;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::string_view h = hosts[i];
        if (h == name)
            present = true;
        else if (equal_ignoring_case(h, name))
            shared = true;
    }
    // A name outside the listing and the dot entries get an empty string, and nothing is stored.
    if (!present || is_dot_entry(name)) return {};
    if (!shared && is_valid_short_name(upper) && find_dos(upper) == none)
        return std::string(dos(give(name, upper)));
    // Only names with the same extension can meet its candidates, and of those only the
    // ones that share the base as far as the longest tail it can need leaves of it.
    const AliasParts own = alias_parts(name);
    std::vector<std::pair<std::size_t, std::string>> same_ext;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (is_dot_entry(hosts[i])) continue;
        AliasParts parts = alias_parts(hosts[i]);
        if (parts.ext == own.ext) same_ext.emplace_back(i, std::move(parts.base));
    }
    // At most same_ext.size() + size() numbers can be taken, so the lowest free one has no more
    // digits than this. 12 names with the extension and 90 given make 103, three digits, which
    // leaves 8 - 1 - 3 = 4 base characters to compare.
    const std::size_t digits =
        std::min(longest_tail_digits, digits_of(same_ext.size() + size() + 1));
    const std::size_t shared_base = std::min(base_length - 1 - digits, own.base.size());
    const std::string_view head = std::string_view(own.base).substr(0, shared_base);
    Views near;
    for (const auto& [i, base] : same_ext)
        if (std::string_view(base).substr(0, shared_base) == head) near.push_back(hosts[i]);

    // The rule over those names alone, nothing but this entry's name kept.
    Forms forms;
    // A name equal but for case has the same parts and so is in `near`; shared and unique come out
    // as for the whole directory.
    forms_of(near, forms);
    std::vector<uint32_t> pending;
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (near[i] != name &&
            (find_host(near[i]) != none ||
             (forms.state[i] == Forms::unique && find_dos(upper_ascii(near[i])) == none)))
            continue;  // given already, or keeping its own form
        pending.push_back(static_cast<uint32_t>(i));
    }
    std::string alias;
    alias_pending(near, forms, pending, [&](std::size_t i, const std::string& given) {
        // The other pending names use up their tails here but are not given them; only this
        // entry's alias is stored.
        if (near[i] == name) alias = given;
    });
    if (!alias.empty()) give(name, alias);
    return alias;
}

}  // namespace velk
