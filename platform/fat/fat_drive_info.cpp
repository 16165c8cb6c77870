// The information box's lines for an entry of a FAT drive, in the disk's own terms: the stored
// 8.3 name and long name, the attribute letters, the chain's first cluster, its length and
// the space it takes, and the stored time and date to the second. Every text is UTF-8 that no
// byte of it can act on a terminal with.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/fat/fat_drive.h"
#include "platform/shown_text.h"

namespace velk {
namespace {

constexpr char32_t first_printable = 0x20;
constexpr char32_t delete_code = 0x7F;
constexpr char32_t last_c1_control = 0x9F;
constexpr char32_t first_surrogate = 0xD800;
constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t past_surrogates = 0xE000;

bool is_control(char32_t c) {
    return c < first_printable || (c >= delete_code && c <= last_c1_control);
}

void put_line(EntryInfo& info, const char* label, const std::string& text, InfoFit fit) {
    if (info.count >= entry_info_max_lines) return;
    EntryInfoLine& line = info.lines[info.count++];
    std::snprintf(line.label, sizeof line.label, "%s", label);
    // A text too long for its line is cut before a UTF-8 sequence, never inside one.
    std::size_t length = std::min(text.size(), sizeof line.text - 1);
    while (length > 0 && length < text.size() && (text[length] & 0xC0) == 0x80) --length;
    std::memcpy(line.text, text.data(), length);
    line.text[length] = '\0';
    line.fit = fit;
}

// 1,234,567
std::string grouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string shown_short_name(std::string_view stored) {
    std::string out;
    for (char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 80h up are the code page's letters, as DOS shows them; a control byte
        // (never part of a sound name) is shown as its octal escape.
        if (byte < first_printable || byte == delete_code)
            append_octal_escape(out, byte);
        else
            out += cp437_utf8(byte);
    }
    return out;
}

std::string shown_long_name(std::u16string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char32_t c = stored[i];
        if (c >= first_surrogate && c < first_low_surrogate && i + 1 < stored.size() &&
            stored[i + 1] >= first_low_surrogate && stored[i + 1] < past_surrogates) {
            c = 0x10000 + ((c - first_surrogate) << 10) + (stored[i + 1] - first_low_surrogate);
            ++i;
        } else if (c >= first_surrogate && c < past_surrogates) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
            out += text;  // half of a pair, alone: no character
            continue;
        }
        if (is_control(c)) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
            out += text;
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

int FatDrive::entry_info(const char* path, EntryInfo& info) {
    info.count = 0;
    FatEntry scratch;
    FatEntry* entry = nullptr;
    std::size_t index = 0;
    if (const int code = locate(path, entry, scratch, index); code != 0) return code;
    const FatEntryFacts facts = volume_->facts(*entry);
    put_line(info, "Short name", shown_short_name(facts.stored_name), InfoFit::wrap);
    if (!facts.long_name.empty())
        put_line(info, "Long name", shown_long_name(facts.long_name), InfoFit::wrap);
    put_line(info, "Attributes", facts.attribute_letters, InfoFit::cut_middle);
    // The labels fit the box's label column, 12 characters and a blank.
    const std::string chain =
        facts.cluster_count == 0
            ? std::string("none")
            : grouped(facts.cluster_count) + " from cluster " + std::to_string(facts.first_cluster);
    put_line(info, "Clusters", chain, InfoFit::cut_middle);
    put_line(info, "Space",
             grouped(facts.space_bytes) + " bytes in clusters of " +
                 grouped(volume_->bytes_per_cluster()),
             InfoFit::cut_middle);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", facts.year, facts.month,
                  facts.day, facts.hour, facts.minute, facts.second);
    put_line(info, "Stored time", stamp, InfoFit::cut_middle);
    if (!facts.damage.empty()) put_line(info, "Damage", facts.damage, InfoFit::cut_middle);
    return 0;
}

}  // namespace velk
