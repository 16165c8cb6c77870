// The short-name maker as it stood before the tail table: a plain procedure that tries tails
// one by one. Kept here as the reference that the fast maker must agree with, name for name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host/short_names.h"

namespace velk::reference {

// `name` upper-cased into `upper`; true when that is a valid 8.3 name.
inline bool upper_short_form(std::string_view name, std::string& upper) {
    upper.assign(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return is_valid_short_name(upper);
}

struct AliasParts {
    std::string base;
    std::string ext;
};

inline char valid_or_underscore(char c) {
    return is_dos_name_char(static_cast<unsigned char>(c)) ? c : '_';
}

// Upper-cased, without spaces, leading dots and every dot but the last; invalid bytes as '_'.
inline AliasParts alias_parts(std::string_view upper) {
    std::string s;
    for (char c : upper)
        if (c != ' ') s.push_back(c);
    const std::size_t first = s.find_first_not_of('.');
    s.erase(0, first == std::string::npos ? s.size() : first);
    const std::size_t last = s.rfind('.');
    AliasParts parts;
    for (std::size_t i = 0; i < std::min(last, s.size()); ++i)
        if (s[i] != '.') parts.base.push_back(valid_or_underscore(s[i]));
    if (last != std::string::npos)
        for (std::size_t i = last + 1; i < s.size() && parts.ext.size() < 3; ++i)
            parts.ext.push_back(valid_or_underscore(s[i]));
    return parts;
}

// A valid short name (at most 12 bytes, none of them 0) as two numbers, for telling names
// apart; their order is not the names' order, only one that brings equal names together.
struct ShortKey {
    uint64_t head = 0;
    uint64_t tail = 0;
    static ShortKey of(std::string_view name) {
        char bytes[16] = {};
        std::memcpy(bytes, name.data(), std::min(name.size(), sizeof bytes));
        ShortKey key;
        std::memcpy(&key.head, bytes, 8);
        std::memcpy(&key.tail, bytes + 8, 8);
        return key;
    }
    friend bool operator==(const ShortKey&, const ShortKey&) = default;
    friend bool operator<(const ShortKey& a, const ShortKey& b) {
        return a.head != b.head ? a.head < b.head : a.tail < b.tail;
    }
};

inline std::vector<std::string> make_short_names(const std::vector<std::string>& host_names) {
    const std::size_t n = host_names.size();
    // Every name starts as its upper-cased form; the names that cannot keep it are pending.
    std::vector<std::string> result(n);
    // Only a name whose upper-cased form is a valid 8.3 name can keep it or block an alias
    // (every alias is one): the keys of those forms with their entries, sorted, so that
    // equal forms sit together.
    using Form = std::pair<ShortKey, std::size_t>;
    const auto by_key = [](const Form& a, const Form& b) { return a.first < b.first; };
    std::vector<Form> forms;
    forms.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (upper_short_form(host_names[i], result[i]))
            forms.emplace_back(ShortKey::of(result[i]), i);
    }
    std::sort(forms.begin(), forms.end(), by_key);
    std::vector<unsigned char> keeps(n);
    for (std::size_t k = 0; k < forms.size(); ++k)
        keeps[forms[k].second] = (k == 0 || forms[k - 1].first != forms[k].first) &&
                                 (k + 1 == forms.size() || forms[k + 1].first != forms[k].first);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < n; ++i) {
        if (const std::string_view name = host_names[i]; name == "." || name == "..")
            result[i] = host_names[i];
        else if (!keeps[i])
            pending.push_back(i);
    }
    if (pending.empty()) return result;
    // Tails go out in byte order of the host names (char_traits compares bytes unsigned).
    std::sort(pending.begin(), pending.end(), [&](std::size_t a, std::size_t b) {
        const int c = host_names[a].compare(host_names[b]);
        return c != 0 ? c < 0 : a < b;
    });
    std::set<ShortKey> given;
    const auto taken = [&](std::string_view candidate) {
        const ShortKey key = ShortKey::of(candidate);
        const auto at = std::lower_bound(forms.begin(), forms.end(), Form(key, 0), by_key);
        return (at != forms.end() && at->first == key) || given.count(key) != 0;
    };
    // A base is never kept longer than 6 characters, so the first 6 and the extension fix
    // every candidate: names with the same key continue where the previous one stopped.
    std::unordered_map<std::string, long> next_tail;
    for (std::size_t i : pending) {
        const AliasParts parts = alias_parts(result[i]);
        result[i].clear();
        const std::string key = parts.base.substr(0, 6) + '.' + parts.ext;
        const auto next = next_tail.try_emplace(key, 1).first;
        long tail_number = next->second;
        for (;; ++tail_number) {
            std::string tail(1, '~');
            tail += std::to_string(tail_number);
            if (tail.size() > 8) break;
            std::string candidate = parts.base.substr(0, 8 - tail.size()) + tail;
            if (!parts.ext.empty()) candidate += "." + parts.ext;
            if (!taken(candidate)) {
                given.insert(ShortKey::of(candidate));
                result[i] = std::move(candidate);
                break;
            }
        }
        next->second = tail_number + 1;
    }
    return result;
}

}  // namespace velk::reference
