// The in-memory DOS: a tree of records per drive, resolved the way DOS resolves paths (a drive
// letter or the current drive, '\' or '/' between components, '.' and '..' taken away, names
// compared without regard to case), and snapshots for find first and find next.
#include "platform/memory/memory_dos.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/dos_errors.h"
#include "platform/dos_match.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace velk {

// Holds each drive as a tree of Nodes, owned downwards through `children` and linked back by plain
// `parent` pointers. locate turns a path into a drive and components, and resolve walks the tree
// along them; the calls then check the node's refusal and attributes where they apply. Searches
// and open files live outside the tree, in `snapshots_` and `writers_`: callers hold positions in
// those lists, so finished items stay in place. A drive must be added before paths can resolve,
// and a parent directory before its entries.
struct MemoryDos::Node {
    std::string name;
    uint8_t attr = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t size = 0;
    std::string text;  // a file's bytes as stored
    // When set, `figures` answers disk_free for this directory and for those below it that have no
    // figures of their own.
    bool own_figures = false;
    DiskFigures figures;
    // Null only for a drive's root, which is how the calls recognise a root.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;  // in directory order
    int refusal_code = 0;  // every call on the entry fails with it, when not 0
    std::string refusal_text;
    bool has_info = false;  // entry_info gives `info` instead of lines from the record
    std::vector<std::pair<std::string, std::string>> info;

    bool is_dir() const { return (attr & attr_directory) != 0; }
};

struct MemoryDos::Drive {
    char letter = 'C';
    DiskFigures figures;
    Node root;
    std::vector<std::string> cwd;        // stored names from the root down
    // Kept as names and not as a Node pointer, so a directory that has since been deleted simply
    // fails to resolve in disk_free.
    std::vector<std::string> last_find;  // directory of the latest successful find first
    bool has_last_find = false;
};

// A path made absolute: its drive and its components, '.' and '..' resolved.
struct MemoryDos::Location {
    Drive* drive = nullptr;
    // Components as typed, or from the current directory; nothing here says that they exist.
    std::vector<std::string> parts;
};

struct MemoryDos::Snapshot {
    // Copies made by find_first, so entries added or deleted later do not disturb a running
    // search.
    std::vector<FindRecord> entries;
};

struct MemoryDos::Writer {
    bool printer = false;
    // Cleared by close_text; the slot itself remains, so other handles keep their numbers.
    bool open = true;
    // Kept as text because the entry may not exist until close_text creates it.
    std::string path;
    std::string bytes;
};

namespace {

// A new entry's name: a valid 8.3 name in any case.
bool valid_dos_name(std::string_view name) { return is_valid_short_name(upper_ascii(name)); }

MemoryDos::Node* child_named(const MemoryDos::Node& dir, const std::string& name) {
    // At most one child can match, since add_file refuses a name that differs only in case.
    for (const auto& c : dir.children)
        if (equal_ignoring_case(c->name, name)) return c.get();
    return nullptr;
}

// Copies `text` when it fits with its terminator; otherwise fails and leaves an empty text.
int copy_out(const std::string& text, char* buffer, std::size_t capacity) {
    if (capacity == 0) return dos_failed;
    if (text.size() + 1 > capacity) {
        buffer[0] = '\0';
        return dos_failed;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

// The name comes separately because "." and ".." are reported with the data of a directory stored
// under another name.
FindRecord record_of(const std::string& name, const MemoryDos::Node& node) {
    FindRecord r;
    r.find_attrib = node.attr;
    r.find_time = node.time;
    r.find_date = node.date;
    r.find_size = node.is_dir() ? 0 : node.size;
    // Copied without a length check: names in the tree passed the 8.3 test in add_file, so they
    // have at most 12 characters.
    std::memcpy(r.find_name, name.c_str(), name.size() + 1);
    return r;
}

void put_u32(uint8_t* at, uint32_t value) {
    // Low byte first, whatever the machine's own order: 258 is stored as 2, 1, 0, 0. get_u32 must
    // read the same order.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t get_u32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

// Expects bare line feeds: "a\nb" becomes "a\r\nb". A carriage return already in the text is kept
// as it is.
std::string with_crlf(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') out += '\r';
        out += *c;
    }
    return out;
}

}  // namespace

MemoryDos::MemoryDos(Console& console) : console_(console) {}
MemoryDos::~MemoryDos() = default;

MemoryDos::Drive* MemoryDos::drive_of_letter(char letter) const {
    for (const auto& d : drives_)
        if (d->letter == upper_ascii(letter)) return d.get();
    return nullptr;
}

// A relative path starts at the current directory of the drive it names, not of the current drive:
// with D: in \A, "D:X" gives \A\X. Fails only when there is no such drive; the components are not
// checked against the tree.
bool MemoryDos::locate(const std::string& path, Location& where) const {
    const DosPath parsed = parse_dos_path(path);
    where.drive = parsed.drive == 0 ? current_ : drive_of_letter(parsed.drive);
    if (where.drive == nullptr) return false;
    where.parts =
        apply_dots(parsed.absolute ? std::vector<std::string>{} : where.drive->cwd, parsed.parts);
    return true;
}

// Returns the root when no components are left. A refused entry is still found; callers that
// honour refusals ask refusal() themselves.
MemoryDos::Node* MemoryDos::resolve(const std::string& path) const {
    Location where;
    if (!locate(path, where)) return nullptr;
    Node* node = &where.drive->root;
    for (const auto& part : where.parts) {
        // A file in the middle of a path ends the walk, as it can have no entries below it.
        if (!node->is_dir()) return nullptr;
        node = child_named(*node, part);
        if (node == nullptr) return nullptr;
    }
    return node;
}

MemoryDos::Node* MemoryDos::parent_for_new(const std::string& path, std::string& name) const {
    Location where;
    // A root has no last component, so nothing can be created in its place.
    if (!locate(path, where) || where.parts.empty()) return nullptr;
    name = where.parts.back();
    Node* node = &where.drive->root;
    // Stops one component short: for \A\B\C.TXT it walks A and B, and C.TXT is left in `name`,
    // neither checked for validity nor looked up.
    for (std::size_t i = 0; i + 1 < where.parts.size(); ++i) {
        node = child_named(*node, where.parts[i]);
        if (node == nullptr || !node->is_dir()) return nullptr;
    }
    return node;
}

// ---- Set-up for tests ----

void MemoryDos::add_drive(char letter, uint64_t cluster_bytes, uint64_t free_bytes) {
    // Set-up mistakes throw instead of returning a DOS code, so a test stops at the wrong line of
    // its set-up.
    if (drive_of_letter(letter) != nullptr) throw std::invalid_argument("drive exists");
    auto d = std::make_unique<Drive>();
    d->letter = upper_ascii(letter);
    d->figures = DiskFigures{cluster_bytes, free_bytes};
    // Without the directory bit, resolve and find_first would reject the root.
    d->root.attr = attr_directory;
    drives_.push_back(std::move(d));
    // The first drive added becomes the current one; until then, paths without a letter fail.
    if (current_ == nullptr) current_ = drives_.back().get();
}

void MemoryDos::add_dir(const std::string& path, uint8_t attr, uint16_t date, uint16_t time) {
    add_file(path, 0, static_cast<uint8_t>(attr | attr_directory), date, time);
}

void MemoryDos::add_file(const std::string& path, uint64_t size, uint8_t attr, uint16_t date,
                         uint16_t time) {
    std::string name;
    Node* parent = parent_for_new(path, name);
    // Parent directories are not made on the way, so a tree has to be added from the top down.
    if (parent == nullptr || !valid_dos_name(name) || child_named(*parent, name) != nullptr)
        throw std::invalid_argument("cannot add " + path);
    auto node = std::make_unique<Node>();
    node->name = name;
    node->attr = attr;
    node->date = date;
    node->time = time;
    // The size stands on its own and `text` stays empty: file_length reports the size given here,
    // while read_text_file returns no characters until set_text or close_text stores some.
    node->size = size;
    node->parent = parent;
    // The node is on the heap, so pointers to it survive when `children` grows.
    parent->children.push_back(std::move(node));
}

void MemoryDos::set_disk_figures(const std::string& dir_path, uint64_t cluster_bytes,
                                 uint64_t free_bytes) {
    Node* node = resolve(dir_path);
    if (node == nullptr || !node->is_dir()) throw std::invalid_argument("no directory");
    node->own_figures = true;
    node->figures = DiskFigures{cluster_bytes, free_bytes};
}

void MemoryDos::set_text(const std::string& path, const std::string& bytes) {
    Node* node = resolve(path);
    if (node == nullptr) {
        add_file(path, 0);
        node = resolve(path);
    }
    if (node->is_dir()) throw std::invalid_argument("a directory has no text");
    // An existing file keeps its attributes and date; only its text and size change.
    node->text = bytes;
    node->size = bytes.size();
}

std::string MemoryDos::text_of(const std::string& path) const {
    const Node* node = resolve(path);
    if (node == nullptr || node->is_dir()) throw std::invalid_argument("no file " + path);
    return node->text;
}

bool MemoryDos::exists(const std::string& path) const { return resolve(path) != nullptr; }

uint8_t MemoryDos::attr_of(const std::string& path) const {
    const Node* node = resolve(path);
    if (node == nullptr) throw std::invalid_argument("no entry " + path);
    return node->attr;
}

void MemoryDos::set_current(const std::string& dir_path) {
    Location where;
    // change_directory moves only within the named drive, so locate is needed to learn which drive
    // to make current.
    if (!locate(dir_path, where) || change_directory(dir_path.c_str()) != 0)
        throw std::invalid_argument("no directory " + dir_path);
    current_ = where.drive;
}

void MemoryDos::refuse(const std::string& path, int code, const std::string& text) {
    Node* node = resolve(path);
    if (node == nullptr) throw std::invalid_argument("no entry " + path);
    // Applies to this entry alone, not to those below it, and find_first still lists it. A code of
    // 0 lifts the refusal.
    node->refusal_code = code;
    node->refusal_text = text;
}

void MemoryDos::set_entry_info(const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& lines) {
    Node* node = resolve(path);
    if (node == nullptr) throw std::invalid_argument("no entry " + path);
    node->has_info = true;
    node->info = lines;
}

int MemoryDos::refusal(const Node* node) {
    // Null counts as not refused, so callers can pass a failed lookup straight in and deal with it
    // separately.
    if (node == nullptr || node->refusal_code == 0) return 0;
    return fail(node->refusal_code, node->refusal_text);
}

// ---- Find first and find next ----

int MemoryDos::find_first(const char* pattern, uint8_t mask, FindRecord& record) {
    if (pattern == nullptr) return dos_file_not_found;
    const SplitPath split = split_last_component(pattern);
    const std::string dir_part(split.directory);
    const std::string_view last = split.last;
    if (last.empty()) return dos_file_not_found;

    Location where;
    // An empty directory part means the current directory. The added dot ends the path in a
    // component that is taken away again: "C:" becomes "C:.", the current directory of C.
    if (!locate(dir_part.empty() ? "." : dir_part + ".", where)) return dos_path_not_found;
    Node* dir = resolve(join_dos_path(where.drive->letter, where.parts));
    if (dir == nullptr || !dir->is_dir()) return dos_path_not_found;

    Snapshot snap;
    const auto offer = [&](const std::string& name, const Node& node) {
        if (dos_match(last, name) && find_mask_admits(node.attr, mask))
            snap.entries.push_back(record_of(name, node));
    };
    // A root offers no dot entries. Elsewhere they pass the same pattern and mask tests as the
    // children.
    if (dir != &where.drive->root) {
        offer(".", *dir);
        // The root carries no date of its own, so ".." directly below it repeats the directory's
        // own data.
        offer("..", dir->parent != &where.drive->root ? *dir->parent : *dir);
    }
    for (const auto& c : dir->children) offer(c->name, *c);
    // Leaves before anything is stored, so a search without a match keeps the previous `last_find`
    // and uses no snapshot.
    if (snap.entries.empty()) return dos_no_more_files;

    where.drive->last_find = where.parts;
    where.drive->has_last_find = true;
    snapshots_.push_back(std::move(snap));
    record = snapshots_.back().entries[0];
    // The state holds the snapshot's number, counted from 1 so that a zeroed record names no
    // search, then the next position, 1, as entry 0 is returned now.
    put_u32(record.search_state, static_cast<uint32_t>(snapshots_.size()));
    put_u32(record.search_state + 4, 1);
    return 0;
}

// The position lives in the caller's record and not in the snapshot, so nested searches, or two
// copies of one record, advance independently.
int MemoryDos::find_next(FindRecord& record) {
    const uint32_t id = get_u32(record.search_state);
    const uint32_t next = get_u32(record.search_state + 4);
    if (id == 0 || id > snapshots_.size()) return dos_no_more_files;
    const Snapshot& snap = snapshots_[id - 1];
    // The position is left alone at the end, so further calls give the same answer.
    if (next >= snap.entries.size()) return dos_no_more_files;
    // The assignment below replaces the whole record, search state included, so the state is saved
    // first and put back after it.
    uint8_t state[sizeof record.search_state];
    std::memcpy(state, record.search_state, sizeof state);
    record = snap.entries[next];
    std::memcpy(record.search_state, state, sizeof state);
    put_u32(record.search_state + 4, next + 1);
    return 0;
}

// ---- Attributes and deletion ----

int MemoryDos::get_attributes(const char* path, uint16_t& attributes) {
    begin();
    const Node* node = resolve(path);
    // A root has no record in any directory, so it is answered like a missing entry.
    if (node == nullptr || node->parent == nullptr)
        return fail(dos_file_not_found, "No such entry");
    if (const int code = refusal(node)) return code;
    attributes = node->attr;
    return 0;
}

int MemoryDos::set_attributes(const char* path, uint16_t attributes) {
    begin();
    Node* node = resolve(path);
    if (node == nullptr || node->parent == nullptr)
        return fail(dos_file_not_found, "No such entry");
    if (const int code = refusal(node)) return code;
    // The directory and volume bits say what an entry is; they cannot be set or cleared.
    const uint8_t kind = node->attr & (attr_directory | attr_volume);
    // The mask lets in bits 0 to 2 and 5 of the caller's value, so 0x3F becomes 0x27; the entry's
    // own kind bits are then added back.
    node->attr = static_cast<uint8_t>((attributes & 0x27) | kind);
    return 0;
}

int MemoryDos::delete_file(const char* path) {
    begin();
    Node* node = resolve(path);
    if (node == nullptr || node->parent == nullptr) return fail(dos_file_not_found, "No such file");
    // Asked before the attribute tests, so the code set by refuse wins over a read-only or
    // directory error.
    if (const int code = refusal(node)) return code;
    if ((node->attr & attr_read_only) != 0) return fail(dos_access_denied, "The file is read-only");
    if ((node->attr & (attr_directory | attr_volume)) != 0)
        return fail(dos_access_denied, "Not a file");
    auto& siblings = node->parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == node) {
            // Destroys the node, and `node` dangles from here on; the code below uses only the
            // path.
            siblings.erase(it);
            break;
        }
    }
    // Logs successful deletions only, with the path as the caller wrote it.
    deleted.emplace_back(path);
    return 0;
}

// ---- Drives and directories ----

int MemoryDos::current_drive() { return current_ == nullptr ? 3 : current_->letter - 'A' + 1; }

void MemoryDos::select_drive(int drive) {
    if (drive < 1 || drive > 26) return;
    // A letter without a drive leaves the current drive as it was.
    if (Drive* d = drive_of_letter(static_cast<char>('A' + drive - 1))) current_ = d;
}

int MemoryDos::current_directory(int drive, char* buffer, std::size_t capacity) {
    const Drive* d = drive == 0 ? current_ : drive_of_letter(static_cast<char>('A' + drive - 1));
    // The range test is needed as well as the lookup, because the cast to char can wrap: 259 gives
    // 'A' + 258 = 323, which narrows to 67, the letter C.
    if (d == nullptr || drive < 0 || drive > 26) {
        if (capacity > 0) buffer[0] = '\0';
        return dos_invalid_drive;
    }
    return copy_out(join_dos_path(d->letter, d->cwd), buffer, capacity);
}

int MemoryDos::change_directory(const char* path) {
    begin();
    Location where;
    // `path` must not be null. Only the named drive's directory changes; the current drive stays,
    // as with CD in DOS.
    if (*path == '\0' || !locate(path, where)) return fail(dos_path_not_found, "No such directory");
    const Node* node = resolve(path);
    if (node == nullptr || !node->is_dir()) return fail(dos_path_not_found, "No such directory");
    if (const int code = refusal(node)) return code;
    // Keep the names as stored, whatever case the path was typed in.
    std::vector<std::string> stored;
    // Climbs to the root, whose parent is null, and puts each name in front, so the list reads
    // from the root down.
    for (const Node* n = node; n->parent != nullptr; n = n->parent)
        stored.insert(stored.begin(), n->name);
    where.drive->cwd = stored;
    return 0;
}

int MemoryDos::full_path(const char* path, char* buffer, std::size_t capacity) {
    Location where;
    if (!locate(path, where)) {
        if (capacity > 0) buffer[0] = '\0';
        return dos_invalid_drive;
    }
    // The entry need not exist. The result is in upper case, while current_directory gives the
    // names as stored.
    const std::string text = upper_ascii(join_dos_path(where.drive->letter, where.parts));
    if (capacity == 0) return dos_failed;
    // Unlike copy_out, a text that is too long leaves its beginning in the buffer: "C:\DOCS" with
    // capacity 5 gives "C:\D" and a failure code.
    if (text.size() + 1 > capacity) {
        std::memcpy(buffer, text.c_str(), capacity - 1);
        buffer[capacity - 1] = '\0';
        return dos_failed;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

int MemoryDos::disk_free(int drive, DiskFigures& figures) {
    Drive* d = drive == 0 ? current_ : drive_of_letter(static_cast<char>('A' + drive - 1));
    if (d == nullptr || drive < 0 || drive > 26) return dos_invalid_drive;
    const Node* node = nullptr;
    if (d->has_last_find) node = resolve(join_dos_path(d->letter, d->last_find));
    // Used when there was no search yet or its directory is gone.
    if (node == nullptr) node = resolve(join_dos_path(d->letter, d->cwd));
    // The nearest directory with its own figures wins; the drive's figures apply only when the
    // climb passes the root without finding any.
    for (; node != nullptr; node = node->parent) {
        if (node->own_figures) {
            figures = node->figures;
            return 0;
        }
    }
    figures = d->figures;
    return 0;
}

// ---- Text files, standard streams ----

uint64_t MemoryDos::file_length(const char* name) {
    const Node* node = resolve(name);
    // A missing file, a directory and an empty file give the same 0.
    return (node == nullptr || node->is_dir()) ? 0 : node->size;
}

long MemoryDos::read_text_file(const char* name, char* buffer, std::size_t capacity) {
    const Node* node = resolve(name);
    if (node == nullptr || node->is_dir() || capacity == 0) return -1;
    std::size_t out = 0;
    const std::string& t = node->text;
    // `out + 1` keeps room for the terminator. Text that does not fit is cut without an error.
    for (std::size_t i = 0; i < t.size() && out + 1 < capacity; ++i) {
        // Drops the carriage return only before a line feed: "a\r\nb" gives "a\nb", and a lone one
        // is kept.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
        buffer[out++] = t[i];
    }
    buffer[out] = '\0';
    return static_cast<long>(out);
}

TextHandle MemoryDos::open_text_write(const char* name) {
    begin();
    auto w = std::make_unique<Writer>();
    if (equal_ignoring_case(name, "prn")) {
        w->printer = true;
    } else {
        std::string leaf;
        const Node* parent = parent_for_new(name, leaf);
        // The lookup is guarded because a null parent is reported only on the next line.
        const Node* existing = parent ? child_named(*parent, leaf) : nullptr;
        // Errors come back negated, since handles count up from 0 and a positive code would look
        // like one.
        if (parent == nullptr) return -fail(dos_path_not_found, "No such directory");
        if (!valid_dos_name(leaf)) return -fail(dos_path_not_found, "Not a valid DOS name");
        if (const int code = refusal(existing)) return -code;
        if (existing != nullptr && (existing->attr & attr_directory) != 0)
            return -fail(dos_access_denied, "A directory has that name");
        if (existing != nullptr && (existing->attr & attr_read_only) != 0)
            return -fail(dos_access_denied, "The file is read-only");
        // The tree is untouched until close_text, so an existing file keeps its old text while
        // this one is written.
        w->path = name;
    }
    writers_.push_back(std::move(w));
    return static_cast<TextHandle>(writers_.size() - 1);
}

void MemoryDos::write_text(TextHandle handle, const char* text) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size()) return;
    Writer& w = *writers_[handle];
    // Text sent to a closed handle is dropped.
    if (w.open) w.bytes += with_crlf(text);
}

int MemoryDos::close_text(TextHandle handle) {
    begin();
    if (handle < 0 || static_cast<std::size_t>(handle) >= writers_.size())
        return fail(dos_invalid_handle, "Not an open file");
    Writer& w = *writers_[handle];
    if (!w.open) return fail(dos_invalid_handle, "Not an open file");
    // Closed before the outcome is known, so a failed close cannot be repeated on the same handle.
    w.open = false;
    if (w.printer) {
        printer += w.bytes;
        return 0;
    }
    // Looked up afresh, as the entry may have been deleted, created or made read-only since the
    // file was opened.
    Node* node = resolve(w.path);
    if (node == nullptr) {
        std::string leaf;
        Node* parent = parent_for_new(w.path, leaf);
        if (parent == nullptr) return dos_failed;
        add_file(w.path, 0);
        node = resolve(w.path);
    }
    if (node == nullptr || node->is_dir() || (node->attr & attr_read_only) != 0)
        return fail(dos_access_denied, "The file can no longer be written");
    node->text = w.bytes;
    node->size = w.bytes.size();
    // Replaces the attributes, so a hidden or system file loses those bits when written.
    node->attr = attr_archive;
    node->date = pack_date(date.year, date.month, date.day);
    node->time = 0;
    return 0;
}

void MemoryDos::console_text(const std::string& text) { console_.write(text.data(), text.size()); }

void MemoryDos::write_stdout(const char* text) { console_text(with_crlf(text)); }

bool MemoryDos::read_stdin_line(char* buffer, std::size_t limit) {
    return console_.read_line(buffer, limit);
}

// ---- The command interpreter ----

int MemoryDos::run_cd(const std::string& argument) {
    // No argument, or a bare drive such as "D:", prints that drive's directory and changes
    // nothing.
    if (argument.empty() || (argument.size() == 2 && argument[1] == ':')) {
        const Drive* d = argument.empty() ? current_ : drive_of_letter(argument[0]);
        if (d == nullptr) {
            console_text("Invalid directory\r\n");
            return fail(dos_invalid_drive, "");
        }
        console_text(join_dos_path(d->letter, d->cwd) + "\r\n");
        return 0;
    }
    const int code = change_directory(argument.c_str());
    if (code != 0) console_text("Invalid directory\r\n");
    return code;
}

int MemoryDos::run_command(const char* line) {
    begin();
    // Logged before any parsing, with leading blanks and CD commands included.
    commands.emplace_back(line);
    std::string text = line;
    const std::size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? "" : text.substr(start);
    // CD counts as the built-in only before the end, a blank, a separator or a dot: "CD.." and
    // "CD\" qualify, "CDPLAY" is a program.
    if (text.size() >= 2 && upper_ascii(text[0]) == 'C' && upper_ascii(text[1]) == 'D' &&
        (text.size() == 2 || text[2] == ' ' || is_dos_separator(text[2]) || text[2] == '.')) {
        std::string argument = text.substr(2);
        const std::size_t from = argument.find_first_not_of(' ');
        const std::size_t to = argument.find_last_not_of(' ');
        // Trims both ends: "CD  \DOCS " leaves "\DOCS". The test for npos comes first because a
        // blank argument has no range to cut.
        argument = from == std::string::npos ? "" : argument.substr(from, to - from + 1);
        return run_cd(argument);
    }
    // A program given a refused entry is not started, as the host's interpreter does not
    // start a viewer on an entry that is no longer the one listed.
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos) {
        const std::size_t from = text.find_first_not_of(' ', blank);
        if (from != std::string::npos) {
            // Takes the first argument only. Without a further blank, find gives npos, the length
            // becomes huge and substr stops at the end of the text.
            const std::string argument = text.substr(from, text.find(' ', from) - from);
            // An argument that names no entry resolves to null, which is not refused, so the
            // command goes ahead.
            if (const int code = refusal(resolve(argument))) {
                console_text("File not found\r\n");
                return code;
            }
        }
    }
    console_.release_terminal();
    // Runs between release and reclaim, so the callback finds the terminal as a started program
    // would. Without a callback the command is only logged, and the result is 0 either way.
    if (on_command) on_command(text);
    console_.reclaim_terminal();
    return 0;
}

}  // namespace velk

namespace velk {
namespace {

void add_info_line(EntryInfo& info, const char* label, const std::string& text, InfoFit fit) {
    // Lines beyond the limit are dropped silently.
    if (info.count >= entry_info_max_lines) return;
    EntryInfoLine& line = info.lines[info.count++];
    // snprintf cuts a label or text that is too long and still terminates it.
    std::snprintf(line.label, sizeof line.label, "%s", label);
    std::snprintf(line.text, sizeof line.text, "%s", text.c_str());
    line.fit = fit;
}

std::string attribute_letters(uint8_t attr) {
    std::string letters;
    const std::pair<uint8_t, char> bits[] = {{attr_read_only, 'R'}, {attr_hidden, 'H'},
                                             {attr_system, 'S'},    {attr_volume, 'V'},
                                             {attr_directory, 'D'}, {attr_archive, 'A'}};
    // Each bit keeps its own column, so a read-only file with the archive bit gives "R----A".
    for (auto [bit, letter] : bits) letters += (attr & bit) ? letter : '-';
    return letters;
}

}  // namespace

// The record's own lines: its stored name, attributes, size and stored date and time.
int MemoryDos::entry_info(const char* path, EntryInfo& info) {
    begin();
    // Emptied before the checks, so a failed call leaves no lines from an earlier entry.
    info.count = 0;
    const Node* node = resolve(path);
    if (node == nullptr || node->parent == nullptr)
        return fail(dos_file_not_found, "No such entry");
    if (const int code = refusal(node)) return code;
    if (node->has_info) {
        // The fit depends on the count before the line is added, so only the first line wraps and
        // the later ones are cut in the middle.
        for (const auto& [label, text] : node->info)
            add_info_line(info, label.c_str(), text,
                          info.count == 0 ? InfoFit::wrap : InfoFit::cut_middle);
        return 0;
    }
    char text[64];
    add_info_line(info, "Name", node->name, InfoFit::wrap);
    add_info_line(info, "Attributes", attribute_letters(node->attr), InfoFit::cut_middle);
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(node->size));
    add_info_line(info, "Size", node->is_dir() ? std::string("directory") : text,
                  InfoFit::cut_middle);
    // Unpacks the DOS fields: date 22639 is 44, 3 and 15, so 2024-03-15; time 28079 is 13, 45 and
    // 15, so 13:45:30, as seconds are stored in steps of two. A date of 0 prints as 1980-00-00.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (node->date >> 9),
                  (node->date >> 5) & 15, node->date & 31, node->time >> 11, (node->time >> 5) & 63,
                  (node->time & 31) * 2);
    add_info_line(info, "Stored time", text, InfoFit::cut_middle);
    return 0;
}

}  // namespace velk
