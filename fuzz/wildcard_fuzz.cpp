// Feeds arbitrary patterns and names to the DOS wildcard matcher. It must never crash, must
// match without regard to case, and every valid short name must match itself and "*.*".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos_match.h"
#include "platform/host/short_names.h"

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Pattern and name are separated by the first NUL, else the input is cut in half.
    const std::size_t cut =
        input.find('\0') != std::string_view::npos ? input.find('\0') : size / 2;
    const std::string_view pattern = input.substr(0, cut);
    const std::string_view name = input.substr(cut < size ? cut + 1 : cut);

    const bool matches = velk::dos_match(pattern, name);
    if (velk::dos_match(lower_ascii(pattern), name) != matches) std::abort();
    if (velk::dos_match(velk::upper_ascii(pattern), lower_ascii(name)) != matches) std::abort();
    if (velk::fcb_form(pattern).size() != 11) std::abort();

    if (velk::is_valid_short_name(name)) {
        if (!velk::dos_match("*.*", name) || !velk::dos_match(name, name)) std::abort();
        if (!velk::dos_match("????????.???", name)) std::abort();
        // A pattern without wildcards matches exactly the names of the same field form.
        if (!velk::has_wildcards(pattern) &&
            matches != (velk::fcb_form(pattern) == velk::fcb_form(name)))
            std::abort();
    }
    return 0;
}
