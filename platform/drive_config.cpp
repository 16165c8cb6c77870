// The mtools configuration syntax as far as drive letters need it: words separated by
// blanks and line ends, '#' to the end of the line a comment, `NAME=VALUE` or `NAME = VALUE`
// with the value bare or in double quotes, keywords without regard to case.
#include "platform/drive_config.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace velk {
namespace {

constexpr unsigned highest_primary_partition = 4;

// One word of the configuration: a bare word, a quoted string, or '='.
struct Token {
    std::string text;
    bool quoted = false;
    bool equals = false;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_blank(c)) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '=') {
            tokens.push_back(Token{"=", false, true});
            ++i;
        } else if (c == '"') {
            // A quoted string runs to the next quote; an unclosed one to the end of the text.
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            tokens.push_back(Token{std::string(text.substr(i + 1, end - i - 1)), true, false});
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !is_blank(text[i]) && text[i] != '=' && text[i] != '"' &&
                   text[i] != '#')
                ++i;
            tokens.push_back(Token{std::string(text.substr(start, i - start)), false, false});
        }
    }
    return tokens;
}

// A decimal number, or hexadecimal after 0x; false for anything else or on overflow.
bool parse_number(std::string_view text, uint64_t& value) {
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && upper_ascii(c) >= 'A' && upper_ascii(c) <= 'F')
            digit = static_cast<unsigned>(upper_ascii(c) - 'A' + 10);
        else
            return false;
        if (value > (UINT64_MAX - digit) / base) return false;
        value = value * base + digit;
    }
    return true;
}

// The letter of a `drive` section's name ("a:" or "A:"), or 0 when it names none.
char section_letter(const Token& name) {
    if (name.equals || name.text.size() != 2 || name.text[1] != ':') return 0;
    const char letter = upper_ascii(name.text[0]);
    return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

void set_variable(DriveDefinition& drive, std::string_view name, const std::string& value) {
    uint64_t number = 0;
    if (equal_ignoring_case(name, "file")) {
        drive.file = value;
    } else if (equal_ignoring_case(name, "partition")) {
        if (!parse_number(value, number) || number < 1 || number > highest_primary_partition)
            drive.fault = "partition= is not a primary partition 1 to 4";
        else
            drive.partition = static_cast<unsigned>(number);
    } else if (equal_ignoring_case(name, "offset")) {
        if (!parse_number(value, number))
            drive.fault = "offset= is not a number";
        else
            drive.offset = number;
    }
}

}  // namespace

std::vector<DriveDefinition> parse_drive_config(std::string_view text) {
    const std::vector<Token> tokens = tokenize(text);
    std::vector<DriveDefinition> drives;
    // The section being read: a drive's definition, or nothing (another section, a repeated
    // letter, C:, or the variables before the first section).
    DriveDefinition* section = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.quoted && !t.equals && i + 1 < tokens.size() && tokens[i + 1].equals) {
            // NAME = VALUE; a missing value is empty.
            const bool has_value = i + 2 < tokens.size() && !tokens[i + 2].equals;
            if (section != nullptr)
                set_variable(*section, t.text, has_value ? tokens[i + 2].text : std::string());
            i += has_value ? 2 : 1;
            continue;
        }
        if (t.quoted || t.equals) continue;
        if (equal_ignoring_case(t.text, "drive") && i + 1 < tokens.size() &&
            section_letter(tokens[i + 1]) != 0) {
            const char letter = section_letter(tokens[i + 1]);
            ++i;
            section = nullptr;
            const bool taken = find_drive_definition(drives, letter) != nullptr;
            if (letter == host_drive_letter || taken) continue;
            drives.push_back(DriveDefinition{letter, "", 0, 0, ""});
            section = &drives.back();
            continue;
        }
        // A word that opens another kind of section ends the drive's; any other bare word is
        // a flag of the section, which VELK does not need.
        if (equal_ignoring_case(t.text, "drive") || equal_ignoring_case(t.text, "drive+") ||
            equal_ignoring_case(t.text, "drive-") || equal_ignoring_case(t.text, "default"))
            section = nullptr;
    }
    for (DriveDefinition& d : drives)
        if (d.fault.empty() && d.file.empty()) d.fault = "no file= in its definition";
    return drives;
}

void merge_drive_definitions(std::vector<DriveDefinition>& table,
                             const std::vector<DriveDefinition>& later) {
    for (const DriveDefinition& d : later) {
        auto same = [&](const DriveDefinition& old) { return old.letter == d.letter; };
        auto it = std::find_if(table.begin(), table.end(), same);
        if (it != table.end())
            *it = d;
        else
            table.push_back(d);
    }
}

std::string expand_home(std::string_view path, std::string_view home) {
    if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/'))
        return std::string(home) + std::string(path.substr(1));
    return std::string(path);
}

const DriveDefinition* find_drive_definition(const std::vector<DriveDefinition>& table,
                                             char letter) {
    for (const DriveDefinition& d : table)
        if (d.letter == upper_ascii(letter)) return &d;
    return nullptr;
}

}  // namespace velk
