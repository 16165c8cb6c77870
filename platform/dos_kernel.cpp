// Routing of the DOS calls to drives, the current directories of the drives that do not keep
// their own, and the interpreter's commands that act on such a drive: "cd X:\PATH", "cd X:",
// and a viewer on one of its files. Every other command line goes to the host's interpreter.
#include "platform/dos_kernel.h"

#include <cstring>

#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace velk {
namespace {

// Codes for the failures the kernel finds itself, when no drive answers the call or a result has
// no room. A code that a drive returns is passed on unchanged.
constexpr int error_file_not_found = 2;
constexpr int error_path_not_found = 3;
constexpr int error_invalid_handle = 6;
constexpr int error_invalid_drive = 15;
constexpr int error_no_more_files = 18;
constexpr char first_letter = 'A';
constexpr int letter_count = 26;

// Only A to Z in either case pass, so subtracting first_letter after upper-casing always gives an
// index from 0 to 25 into slots_.
bool is_letter(char c) { return upper_ascii(c) >= 'A' && upper_ascii(c) <= 'Z'; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A command line as its command word and the rest, blanks around both dropped: the rest is one
// path, which on a FAT disk may hold a blank ("cd A:\MY DIR").
struct CommandWords {
    std::string_view command;
    std::string_view argument;
};

// Both results are views into `line`, so the caller's text must outlive them. An empty or
// all-blank line gives two empty views.
CommandWords split_command(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    std::size_t end = start;
    while (end < line.size() && !is_blank(line[end])) ++end;
    std::size_t from = end;
    while (from < line.size() && is_blank(line[from])) ++from;
    std::size_t to = line.size();
    while (to > from && is_blank(line[to - 1])) --to;
    return CommandWords{line.substr(start, end - start), line.substr(from, to - from)};
}

// "\" and the components joined by backslashes.
std::string rooted(const std::vector<std::string>& parts) {
    // An empty list is the root, which needs its one backslash; the loop alone would give an empty
    // string. {"A", "B"} gives "\A\B".
    if (parts.empty()) return "\\";
    std::string out;
    for (const std::string& part : parts) out += "\\" + part;
    return out;
}

// Copies `text` into `buffer`; when it does not fit, the first capacity - 1 characters for
// display and false.
bool copy_or_cut(const std::string& text, char* buffer, std::size_t capacity) {
    // With no room there is not even a place for the terminator, and capacity - 1 below would wrap
    // around.
    if (capacity == 0) return false;
    // The terminator counts: "A:\SUB" has 6 characters and needs a capacity of 7. With a capacity
    // of 5 the buffer gets "A:\S" and the result is false.
    const bool fits = text.size() + 1 <= capacity;
    const std::size_t length = fits ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return fits;
}

}  // namespace

DosKernel::DosKernel(Console& console, KernelHost& host) : console_(console), host_(host) {}

// Stores only the drive's address, so the drive must stay alive as long as calls can reach it.
// Attaching to a letter already in use replaces its drive, and the cleared directory puts the new
// one at its root. Anything but a letter is ignored.
void DosKernel::attach(char letter, Drive& drive) {
    if (!is_letter(letter)) return;
    Slot& slot = slots_[static_cast<std::size_t>(upper_ascii(letter) - first_letter)];
    slot.drive = &drive;
    slot.cwd.clear();
}

bool DosKernel::has_drive(char letter) const {
    return is_letter(letter) &&
           slots_[static_cast<std::size_t>(upper_ascii(letter) - first_letter)].drive != nullptr;
}

// Null means either not a letter or a letter with no drive, so callers need one test for both.
DosKernel::Slot* DosKernel::slot_of(char letter) {
    if (!is_letter(letter)) return nullptr;
    Slot* slot = &slots_[static_cast<std::size_t>(upper_ascii(letter) - first_letter)];
    return slot->drive != nullptr ? slot : nullptr;
}

DosKernel::Slot* DosKernel::slot_of_number(int drive) {
    if (drive < 0 || drive > letter_count) return nullptr;
    // Number 0 stands for the current drive and 1 for A:, hence the - 1: drive 3 gives 'A' + 3 -
    // 1, which is 'C'.
    const int number = drive == 0 ? current_ : drive;
    return slot_of(static_cast<char>(first_letter + number - 1));
}

// Turns a caller's path into a slot, a letter and the path the drive is to see; almost every path
// call starts here. False means a null path or a letter without a drive, and then out.slot must
// not be used. With resolve_last set, the last component gets its dots applied too, as a change of
// directory needs.
bool DosKernel::route(const char* path, Routed& out, bool resolve_last) {
    if (path == nullptr) return false;
    const std::string_view text(path);
    const DosPath parsed = parse_dos_path(text);
    out.letter = parsed.drive != 0 ? parsed.drive : static_cast<char>(first_letter + current_ - 1);
    out.slot = slot_of(out.letter);
    if (out.slot == nullptr) return false;
    // Such a drive resolves relative paths against its own directory, so it gets the text
    // untouched, drive letter included.
    if (out.slot->drive->keeps_current_directory()) {
        out.path = text;
        return true;
    }
    // The directory part gets '.' and '..' applied; the last component stays as typed, so that
    // a search or an action can name the entries '.' and '..' themselves.
    std::vector<std::string_view> parts = parsed.parts;
    std::string_view last;
    // A path that ends in a separator names a directory, so its last component is resolved with
    // the rest. The test for empty parts comes first because text.back() needs a non-empty text.
    const bool keep_last = !resolve_last && !parts.empty() && !is_dos_separator(text.back());
    if (keep_last) {
        last = parts.back();
        parts.pop_back();
    }
    // An absolute path starts from the root, a relative one from the slot's directory. In \A\B,
    // "..\*.*" has ".." applied to {A, B}, leaving {A}, and then "*.*" is put back: "\A\*.*".
    const std::vector<std::string> base =
        parsed.absolute ? std::vector<std::string>{} : out.slot->cwd;
    std::vector<std::string> resolved = apply_dots(base, parts);
    if (keep_last) resolved.emplace_back(last);
    out.path = rooted(resolved);
    return true;
}

std::string DosKernel::dos_directory(char letter, const Slot& slot) const {
    return std::string(1, letter) + ":" + rooted(slot.cwd);
}

// Passes `code` through and, on failure, notes whose words last_error_text should give. A null
// drive means the kernel refused the call itself and has no words of its own. Success leaves the
// earlier note in place.
int DosKernel::failed(const Drive* drive, int code) {
    if (code != 0) last_failed_ = drive;
    return code;
}

const char* DosKernel::last_error_text() const {
    return last_failed_ != nullptr ? last_failed_->last_error_text() : "";
}

int DosKernel::find_first(const char* pattern, uint8_t mask, FindRecord& record) {
    Routed r;
    if (!route(pattern, r)) return failed(nullptr, error_path_not_found);
    const int code = r.slot->drive->find_first(r.path.c_str(), mask, record);
    // Marks the record with its drive, since find_next gets no path to route by. This has to
    // follow the drive's call, which may write the search state itself; drives must not rely on
    // this byte.
    record.search_state[search_state_drive_byte] = static_cast<uint8_t>(r.letter);
    return failed(r.slot->drive, code);
}

int DosKernel::find_next(FindRecord& record) {
    Slot* slot = slot_of(static_cast<char>(record.search_state[search_state_drive_byte]));
    // A record that carries no attached drive's letter, such as a zeroed one, simply ends the
    // search.
    if (slot == nullptr) return failed(nullptr, error_no_more_files);
    // The letter is saved before the call and put back after it, so that the drive cannot lose the
    // route for the next find_next.
    const uint8_t letter = record.search_state[search_state_drive_byte];
    const int code = slot->drive->find_next(record);
    record.search_state[search_state_drive_byte] = letter;
    return failed(slot->drive, code);
}

int DosKernel::get_attributes(const char* path, uint16_t& attributes) {
    Routed r;
    if (!route(path, r)) return failed(nullptr, error_path_not_found);
    return failed(r.slot->drive, r.slot->drive->get_attributes(r.path.c_str(), attributes));
}

int DosKernel::set_attributes(const char* path, uint16_t attributes) {
    Routed r;
    if (!route(path, r)) return failed(nullptr, error_path_not_found);
    return failed(r.slot->drive, r.slot->drive->set_attributes(r.path.c_str(), attributes));
}

int DosKernel::delete_file(const char* path) {
    Routed r;
    if (!route(path, r)) return failed(nullptr, error_path_not_found);
    return failed(r.slot->drive, r.slot->drive->delete_file(r.path.c_str()));
}

int DosKernel::entry_info(const char* path, EntryInfo& info) {
    // Cleared before routing, so a path that reaches no drive leaves no stale lines in `info`.
    info.count = 0;
    Routed r;
    if (!route(path, r)) return failed(nullptr, error_path_not_found);
    return failed(r.slot->drive, r.slot->drive->entry_info(r.path.c_str(), info));
}

void DosKernel::select_drive(int drive) {
    // The lower bound matters because slot_of_number takes 0 as the current drive, and current_
    // must stay a number from 1 to 26. A drive that is not attached leaves the selection as it
    // was, with no error returned.
    if (drive >= 1 && drive <= letter_count && slot_of_number(drive) != nullptr) current_ = drive;
}

int DosKernel::current_directory(int drive, char* buffer, std::size_t capacity) {
    Slot* slot = slot_of_number(drive);
    if (slot == nullptr) {
        if (capacity > 0) buffer[0] = '\0';
        return failed(nullptr, error_invalid_drive);
    }
    if (slot->drive->keeps_current_directory())
        return failed(slot->drive, slot->drive->current_directory(buffer, capacity));
    const char letter = static_cast<char>(first_letter + (drive == 0 ? current_ : drive) - 1);
    const std::string text = dos_directory(letter, *slot);
    // Unlike full_path, this hands back an empty string rather than a cut one: a shortened
    // directory could name a different, existing one.
    if (text.size() + 1 > capacity) {
        if (capacity > 0) buffer[0] = '\0';
        return failed(nullptr, error_path_not_found);
    }
    copy_or_cut(text, buffer, capacity);
    return 0;
}

int DosKernel::change_directory(const char* path) {
    Routed r;
    // The last component is resolved here, so that ".." from \A\B reaches the drive as "\A".
    if (!route(path, r, true)) return failed(nullptr, error_path_not_found);
    std::string entered;
    const int code = r.slot->drive->enter_directory(r.path.c_str(), entered);
    // A failed change returns before cwd is touched, so the old directory stays current. A drive
    // that keeps its own directory has already moved and needs nothing stored here.
    if (code != 0 || r.slot->drive->keeps_current_directory()) return failed(r.slot->drive, code);
    const DosPath spelled = parse_dos_path(entered);
    // The directory is stored as the drive gave it in `entered`, not as the user typed it. The
    // parts are views into that local string, and assign makes the slot's own copies before it
    // goes away.
    r.slot->cwd.assign(spelled.parts.begin(), spelled.parts.end());
    return 0;
}

int DosKernel::full_path(const char* path, char* buffer, std::size_t capacity) {
    Routed r;
    if (!route(path, r)) {
        if (capacity > 0) buffer[0] = '\0';
        return failed(nullptr, error_path_not_found);
    }
    if (r.slot->drive->keeps_current_directory())
        return failed(r.slot->drive, r.slot->drive->full_path(r.path.c_str(), buffer, capacity));
    // With \SUB current on A:, "*.txt" becomes "A:\SUB\*.TXT". The last component is not resolved,
    // so a final ".." stays in the result.
    const std::string text = std::string(1, r.letter) + ":" + upper_ascii(r.path);
    return copy_or_cut(text, buffer, capacity) ? 0 : failed(nullptr, error_path_not_found);
}

int DosKernel::disk_free(int drive, DiskFigures& figures) {
    Slot* slot = slot_of_number(drive);
    if (slot == nullptr) return failed(nullptr, error_invalid_drive);
    return failed(slot->drive, slot->drive->disk_free(figures));
}

uint64_t DosKernel::file_length(const char* name) {
    Routed r;
    return route(name, r) ? r.slot->drive->file_length(r.path.c_str()) : 0;
}

long DosKernel::read_text_file(const char* name, char* buffer, std::size_t capacity) {
    Routed r;
    if (!route(name, r)) return -1;
    return r.slot->drive->read_text_file(r.path.c_str(), buffer, capacity);
}

TextHandle DosKernel::open_text_write(const char* name) {
    // The printer is the host's, whatever the current drive.
    Routed r;
    // Only the bare name counts, in any case; "A:prn" is routed like another file. It goes to the
    // drive on C:, and when none is attached the name takes the ordinary route.
    const bool printer = name != nullptr && equal_ignoring_case(name, "prn");
    Slot* slot = printer ? slot_of('C') : nullptr;
    if (slot != nullptr) {
        r.slot = slot;
        r.path = name;
    } else if (!route(name, r)) {
        failed(nullptr, error_path_not_found);
        return -1;
    }
    // A drive's refusal keeps its own negative value: minus its DOS error where it gives one.
    const TextHandle inner = r.slot->drive->open_text_write(r.path.c_str());
    if (inner < 0) {
        // The negative result becomes a positive code for the failure note: -5 gives 5, while a
        // plain -1 says nothing more and counts as file not found. The caller still receives the
        // negative value itself.
        failed(r.slot->drive, inner < -1 ? -inner : error_file_not_found);
        return inner;
    }
    // The handle given out is the index in texts_, not the drive's own, because two drives may use
    // the same number. Keeping the drive with it lets writes reach the right file after the
    // current drive changes.
    texts_.push_back(OpenText{r.slot->drive, inner});
    return static_cast<TextHandle>(texts_.size() - 1);
}

void DosKernel::write_text(TextHandle handle, const char* text) {
    // There is no result to report through, so text for an unknown or already closed handle is
    // dropped.
    if (handle < 0 || static_cast<std::size_t>(handle) >= texts_.size()) return;
    const OpenText& open = texts_[static_cast<std::size_t>(handle)];
    if (open.drive != nullptr) open.drive->write_text(open.handle, text);
}

int DosKernel::close_text(TextHandle handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= texts_.size())
        return failed(nullptr, error_invalid_handle);
    OpenText& open = texts_[static_cast<std::size_t>(handle)];
    if (open.drive == nullptr) return failed(nullptr, error_invalid_handle);
    Drive* drive = open.drive;
    // The entry is marked closed before the drive is asked, so a second close gives an invalid
    // handle even if this one fails. The entry itself stays, which keeps the indexes of the other
    // open files valid.
    open.drive = nullptr;
    return failed(drive, drive->close_text(open.handle));
}

void DosKernel::write_console(std::string_view text) { write_text_stream(console_, text); }

void DosKernel::write_stdout(const char* text) {
    if (text != nullptr) write_console(text);
}

bool DosKernel::read_stdin_line(char* buffer, std::size_t limit) {
    return console_.read_line(buffer, limit);
}

// Picks out the commands that concern a drive without its own directory and hands the rest,
// unsplit, to the host. A command word without an argument goes to the host as well.
int DosKernel::run_command(const char* line) {
    const CommandWords words = split_command(line == nullptr ? "" : line);
    if (!words.argument.empty() && equal_ignoring_case(words.command, "cd")) {
        const DosPath target = parse_dos_path(words.argument);
        const char letter =
            target.drive != 0 ? target.drive : static_cast<char>(first_letter + current_ - 1);
        Slot* slot = slot_of(letter);
        // Tested before anything else, so a missing drive gets its own message and code instead of
        // the "Invalid directory" of run_cd.
        if (slot == nullptr) {
            write_console("Invalid drive specification\n");
            return error_invalid_drive;
        }
        if (!slot->drive->keeps_current_directory()) return run_cd(words.argument);
    }
    const bool list = equal_ignoring_case(words.command, "list");
    if (!words.argument.empty() && (list || equal_ignoring_case(words.command, "oclo"))) {
        Routed r;
        // A path that cannot be routed is no error here: the line falls through to the host, which
        // answers for it.
        if (route(std::string(words.argument).c_str(), r) &&
            !r.slot->drive->keeps_current_directory())
            return run_view(list ? "list" : "oclo", words.argument);
    }
    return host_.run_host_command(line == nullptr ? "" : line);
}

int DosKernel::run_cd(std::string_view argument) {
    // A drive letter and colon alone ask for that drive's directory, so it is printed and nothing
    // changes. "A:\" is three characters long and does change to the root.
    if (argument.size() == 2 && argument[1] == ':') {
        const char letter = upper_ascii(argument[0]);
        write_console(dos_directory(letter, *slot_of(letter)) + "\n");
        return 0;
    }
    if (change_directory(std::string(argument).c_str()) != 0) {
        write_console("Invalid directory\n");
        return error_path_not_found;
    }
    return 0;
}

// Called only after run_command has routed the same argument with success, so the result of route
// needs no second test.
int DosKernel::run_view(std::string_view program, std::string_view argument) {
    Routed r;
    route(std::string(argument).c_str(), r);
    // The viewer's own exit status is its affair: the command was carried out once it ran.
    const int status =
        host_.view_copy(std::string(program).c_str(), *r.slot->drive, r.path.c_str());
    // A negative status means that the view did not take place; zero or more is what the viewer
    // returned.
    if (status >= 0) return 0;
    write_console("File not found\n");
    return error_file_not_found;
}

}  // namespace velk
