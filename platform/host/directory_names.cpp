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

constexpr std::size_t arena_block = 65536;
constexpr std::size_t longest_short_name = 12;
constexpr std::size_t longest_tail_digits = 7;
constexpr std::size_t base_length = 8;

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

// A valid short name as two numbers: equal names get equal keys.
struct FormKey {
    uint64_t head = 0;
    uint64_t tail = 0;
    static FormKey of(std::string_view name) {
        char bytes[16] = {};
        std::memcpy(bytes, name.data(), std::min(name.size(), sizeof bytes));
        FormKey key;
        std::memcpy(&key.head, bytes, 8);
        std::memcpy(&key.tail, bytes + 8, 8);
        return key;
    }
    friend bool operator==(const FormKey&, const FormKey&) = default;
    friend bool operator<(const FormKey& a, const FormKey& b) {
        return a.head != b.head ? a.head < b.head : a.tail < b.tail;
    }
};

std::size_t digits_of(std::size_t n) {
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

void DirectoryNames::forms_of(const std::vector<std::string>& hosts,
                              std::vector<std::string>& forms, std::vector<unsigned char>& unique) {
    // Only a name whose upper-cased form is a valid 8.3 name can keep it or block an alias:
    // the keys of those forms, sorted, so that equal forms sit together.
    const std::size_t n = hosts.size();
    forms.assign(n, std::string());
    std::vector<std::pair<FormKey, std::size_t>> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string upper = upper_ascii(hosts[i]);
        if (!is_valid_short_name(upper)) continue;
        keys.emplace_back(FormKey::of(upper), i);
        forms[i] = std::move(upper);
    }
    std::sort(keys.begin(), keys.end());
    unique.assign(n, 0);
    for (std::size_t k = 0; k < keys.size(); ++k)
        unique[keys[k].second] = (k == 0 || keys[k - 1].first != keys[k].first) &&
                                 (k + 1 == keys.size() || keys[k + 1].first != keys[k].first);
}

std::size_t DirectoryNames::host_hash(std::string_view host) const {
    return std::hash<std::string_view>{}(host);
}

std::size_t DirectoryNames::dos_hash(std::string_view dos) const {
    return std::hash<std::string_view>{}(dos);
}

void DirectoryNames::index_insert(Index& index, std::size_t hash, Id id) {
    if (2 * (index.used + 1) > index.slots.size()) {
        const std::vector<Id> old = std::move(index.slots);
        index.slots.assign(std::max<std::size_t>(64, old.size() * 2), none);
        index.used = 0;
        for (Id o : old)
            if (o != none)
                index_insert(index, &index == &by_host_ ? host_hash(host(o)) : dos_hash(dos(o)), o);
    }
    const std::size_t mask = index.slots.size() - 1;
    std::size_t at = hash & mask;
    while (index.slots[at] != none) at = (at + 1) & mask;
    index.slots[at] = id;
    ++index.used;
}

DirectoryNames::Id DirectoryNames::find_host(std::string_view name) const {
    if (by_host_.slots.empty()) return none;
    const std::size_t mask = by_host_.slots.size() - 1;
    for (std::size_t at = host_hash(name) & mask; by_host_.slots[at] != none; at = (at + 1) & mask)
        if (host(by_host_.slots[at]) == name) return by_host_.slots[at];
    return none;
}

DirectoryNames::Id DirectoryNames::find_dos(std::string_view name) const {
    if (by_dos_.slots.empty() || name.size() > longest_short_name) return none;
    const std::string upper = upper_ascii(name);
    const std::size_t mask = by_dos_.slots.size() - 1;
    for (std::size_t at = dos_hash(upper) & mask; by_dos_.slots[at] != none; at = (at + 1) & mask)
        if (dos(by_dos_.slots[at]) == upper) return by_dos_.slots[at];
    return none;
}

DirectoryNames::Id DirectoryNames::give(std::string_view name, std::string_view short_name) {
    if (name.size() > arena_left_) {
        const std::size_t block = std::max(arena_block, name.size());
        arena_.push_back(std::make_unique<char[]>(block));
        arena_next_ = arena_.back().get();
        arena_left_ = block;
    }
    char* at = arena_next_;
    std::memcpy(at, name.data(), name.size());
    arena_next_ += name.size();
    arena_left_ -= name.size();
    const Id id = static_cast<Id>(hosts_.size());
    hosts_.emplace_back(at, name.size());
    ShortText text{};
    std::memcpy(text.text, short_name.data(), std::min(short_name.size(), longest_short_name));
    text.length = static_cast<uint8_t>(std::min(short_name.size(), longest_short_name));
    dos_.push_back(text);
    index_insert(by_host_, host_hash(host(id)), id);
    index_insert(by_dos_, dos_hash(dos(id)), id);
    return id;
}

void DirectoryNames::alias_pending(const std::vector<std::string>& hosts,
                                   const std::vector<std::string>& forms,
                                   std::vector<std::size_t>& pending,
                                   std::vector<std::string>& out) {
    TailTable tails(forms.size() + size() + pending.size());
    for (const std::string& form : forms)
        if (!form.empty()) tails.block(form);
    for (Id id = 0; id < size(); ++id) tails.block(dos(id));
    // Tails go out in byte order of the host names (char_traits compares bytes unsigned).
    std::sort(pending.begin(), pending.end(), [&](std::size_t a, std::size_t b) {
        const int c = hosts[a].compare(hosts[b]);
        return c != 0 ? c < 0 : a < b;
    });
    for (std::size_t i : pending) out[i] = tails.give(alias_parts(upper_ascii(hosts[i])));
}

void DirectoryNames::name_all(const std::vector<std::string>& hosts, std::vector<Id>& ids) {
    const std::size_t n = hosts.size();
    ids.assign(n, none);
    std::vector<std::string> forms;
    std::vector<unsigned char> unique;
    forms_of(hosts, forms, unique);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < n; ++i) {
        if (is_dot_entry(hosts[i])) continue;
        if (const Id given = find_host(hosts[i]); given != none) {
            ids[i] = given;
        } else if (unique[i] && find_dos(forms[i]) == none) {
            ids[i] = give(hosts[i], forms[i]);
        } else {
            pending.push_back(i);
        }
    }
    if (pending.empty()) return;
    std::vector<std::string> aliases(n);
    alias_pending(hosts, forms, pending, aliases);
    for (std::size_t i : pending)
        if (!aliases[i].empty()) ids[i] = give(hosts[i], aliases[i]);
}

std::string DirectoryNames::name_one(const std::vector<std::string>& hosts, std::string_view name) {
    if (const Id given = find_host(name); given != none) return std::string(dos(given));
    const std::string upper = upper_ascii(name);
    bool shared = false;
    bool present = false;
    for (const std::string& h : hosts) {
        if (h == name)
            present = true;
        else if (equal_ignoring_case(h, name))
            shared = true;
    }
    if (!present || is_dot_entry(name)) return {};
    if (!shared && is_valid_short_name(upper) && find_dos(upper) == none)
        return std::string(dos(give(name, upper)));
    // Only names with the same extension can meet its candidates, and of those only the
    // ones that share the base as far as the longest tail it can need leaves of it.
    const AliasParts own = alias_parts(upper);
    std::vector<std::pair<std::size_t, std::string>> same_ext;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (is_dot_entry(hosts[i])) continue;
        AliasParts parts = alias_parts(upper_ascii(hosts[i]));
        if (parts.ext == own.ext) same_ext.emplace_back(i, std::move(parts.base));
    }
    const std::size_t digits =
        std::min(longest_tail_digits, digits_of(same_ext.size() + size() + 1));
    const std::size_t shared_base = std::min(base_length - 1 - digits, own.base.size());
    const std::string_view head = std::string_view(own.base).substr(0, shared_base);
    std::vector<std::string> near;
    for (const auto& [i, base] : same_ext)
        if (std::string_view(base).substr(0, shared_base) == head) near.push_back(hosts[i]);

    // The rule over those names alone, nothing but this entry's name kept.
    std::vector<std::string> forms;
    std::vector<unsigned char> unique;
    forms_of(near, forms, unique);
    std::vector<std::size_t> pending;
    std::size_t self = 0;
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (near[i] == name)
            self = i;
        else if (find_host(near[i]) != none || (unique[i] && find_dos(forms[i]) == none))
            continue;  // given already, or keeping its own form
        pending.push_back(i);
    }
    std::vector<std::string> aliases(near.size());
    alias_pending(near, forms, pending, aliases);
    if (aliases[self].empty()) return {};
    give(name, aliases[self]);
    return aliases[self];
}

}  // namespace velk
