// Building the test images with mkfs.fat and mtools, and reading the oracles' answers.
#include "fat_image.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace velk::fat_test {
namespace {

// The images and the answers they are checked against come from mkfs.fat, mtools and fsck.fat, run
// through the shell. build_image formats a file inside the caller's ScratchDir and has fill
// populate it; the BuiltImage it returns carries the path and byte offset that mdir, mattrib and
// fsck need. Shell commands go through run, which hands back status and output; must turns a
// non-zero status into an exception while an image is being built. The ScratchDir has to outlive
// the image, since its destructor deletes the directory.
constexpr uint64_t mbr_partition_lba = 2048;
constexpr uint64_t sector_bytes = 512;

void must(const std::string& line) {
    Command c = run(line);
    if (c.status != 0) throw std::runtime_error("failed: " + line + "\n" + c.output);
}

// Least significant byte first, the order of MBR fields: 2048 (0x800) becomes 00 08 00 00. The
// caller ensures that at + 3 lies inside b.
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The source files, with fixed times, and their places in the image.
void fill(const ScratchDir& dir, const BuiltImage& image) {
    std::string src = dir.path("src");
    std::string i = image.mtools_image();
    // The && chain stops at the first failure, so must sees it. Each touch follows the write that
    // would reset the time, and the seconds are even because FAT stores them in steps of two. The
    // 40 files of MANY, with "." and "..", need at least 42 * 32 = 1344 bytes of entries, more
    // than one sector.
    must("mkdir -p " + quoted(src) + " && cd " + quoted(src) +
         " && printf 'hello\\n' > README.TXT && touch -d '2023-05-06 07:08:10' README.TXT"
         " && head -c 1000 /dev/urandom > 'Long File Name.txt'"
         " && touch -d '2001-02-03 04:05:06' 'Long File Name.txt'"
         " && : > EMPTY.DAT && head -c 70000 /dev/urandom > BIG.BIN"
         " && head -c 4096 /dev/urandom > EXACT.BIN && printf 'x' > lower.txt"
         " && printf 'hidden' > HIDDEN.TXT && printf 'system' > SYSTEM.SYS"
         " && printf 'read only' > RO.TXT && printf 'deep' > DEEP.TXT"
         " && touch -d '1999-12-31 23:59:58' HIDDEN.TXT DEEP.TXT"
         " && for n in $(seq 1 40); do printf \"file $n\" > F$n.TXT; done");
    // mcopy's -m keeps the source times; without it the copies would carry the time of copying.
    // SUB is made before SUB/NESTED, and the attributes are set once the files are in place.
    must("cd " + quoted(src) + " && mcopy -m " + i +
         " README.TXT 'Long File Name.txt' EMPTY.DAT BIG.BIN EXACT.BIN lower.txt ::/"
         " && mmd " +
         i + " ::/SUB ::/SUB/NESTED ::/MANY" + " && mcopy -m " + i +
         " HIDDEN.TXT SYSTEM.SYS RO.TXT ::/SUB/" + " && mcopy -m " + i +
         " DEEP.TXT ::/SUB/NESTED/" + " && mcopy -m " + i + " F*.TXT ::/MANY/" + " && mattrib " +
         i + " +h ::/SUB/HIDDEN.TXT && mattrib " + i + " +s ::/SUB/SYSTEM.SYS" + " && mattrib " +
         i + " +r ::/SUB/RO.TXT");
}

}  // namespace

Command run(const std::string& line) {
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    setenv("MTOOLSRC", "/dev/null", 1);
    Command result;
    // The parentheses make 2>&1 cover every command of a && chain, not just the last one.
    FILE* pipe = popen(("(" + line + ") 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1, so it cannot pass for success.
    // Callers judge the status themselves.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::string& text) {
    // Between single quotes the shell expands nothing, so only the quote itself needs care: it
    // closes the string, adds an escaped quote and reopens, turning it's into 'it'\''s'.
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<uint8_t> load(const std::string& path) {
    // Opening at the end makes tellg the file's size, hence the seek back before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchDir::ScratchDir() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velk-fat-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy. The name it
    // picks is unique, which keeps tests running side by side apart.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = name.data();
}

ScratchDir::~ScratchDir() { run("rm -rf " + quoted(root_)); }

const char* kind_name(ImageKind kind) {
    switch (kind) {
        case ImageKind::floppy12: return "FAT12 floppy";
        case ImageKind::disk16: return "FAT16 disk";
        case ImageKind::disk32: return "FAT32 disk";
        case ImageKind::mbr16: return "FAT16 partition behind an MBR";
    }
    return "";
}

// Test parameter names may not hold blanks, so the texts of kind_name cannot serve here unchanged.
std::string kind_parameter_name(ImageKind kind) {
    switch (kind) {
        case ImageKind::floppy12: return "Fat12Floppy";
        case ImageKind::disk16: return "Fat16Disk";
        case ImageKind::disk32: return "Fat32Disk";
        case ImageKind::mbr16: return "Fat16BehindMbr";
    }
    return "";
}

std::string BuiltImage::mtools_image() const {
    return "-i " + quoted(offset == 0 ? file : file + "@@" + std::to_string(offset));
}

BuiltImage build_image(const ScratchDir& dir, ImageKind kind) {
    BuiltImage image;
    image.file = dir.path("disk.img");
    // -C creates the file, with the size given in blocks of 1024 bytes: 1440 makes 1474560 bytes.
    // The label is checked by the read tests, so the two must change together.
    std::string mkfs = "mkfs.fat -C -n VELKTEST -i 1234ABCD ";
    switch (kind) {
        case ImageKind::floppy12: must(mkfs + quoted(image.file) + " 1440"); break;
        case ImageKind::disk16: must(mkfs + "-F 16 " + quoted(image.file) + " 32768"); break;
        case ImageKind::disk32: must(mkfs + "-F 32 " + quoted(image.file) + " 65536"); break;
        case ImageKind::mbr16: {
            std::string part = dir.path("part.img");
            must(mkfs + "-F 16 " + quoted(part) + " 16384");
            std::vector<uint8_t> bytes(mbr_partition_lba * sector_bytes, 0);
            std::vector<uint8_t> fs = load(part);
            // The first partition entry starts at byte 446 of the MBR: type at +4, first sector at
            // +8, sector count at +12. The 16384 KiB partition gives a count of 32768.
            std::size_t entry = 446;
            bytes[entry + 4] = 0x06;  // FAT16 over 32 MiB... as DOS names it
            put32(bytes, entry + 8, mbr_partition_lba);
            put32(bytes, entry + 12, static_cast<uint32_t>(fs.size() / sector_bytes));
            bytes[510] = 0x55;
            bytes[511] = 0xAA;
            bytes.insert(bytes.end(), fs.begin(), fs.end());
            save(image.file, bytes);
            run("rm -f " + quoted(part));
            // Set before fill runs, because mtools_image uses it to point mtools behind the MBR:
            // 2048 * 512 = 1048576, so the argument ends in @@1048576.
            image.offset = mbr_partition_lba * sector_bytes;
            break;
        }
    }
    fill(dir, image);
    return image;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<MdirEntry> mdir(const BuiltImage& image, const std::string& path) {
    Command c = run("mdir -a " + image.mtools_image() + " " + quoted("::" + path));
    if (c.status != 0) throw std::runtime_error("mdir failed: " + c.output);
    // Groups 1 and 2 are the fixed-width name and extension, 3 the size or <DIR>, 4 to 8 date and
    // time, 9 the long name, which may be empty. Headings and totals do not match and are skipped.
    static const std::regex line(
        R"(^(.{8}) (.{3}) +(<DIR>|[0-9]+) +([0-9]{4})-([0-9]{2})-([0-9]{2}) +([0-9]+):([0-9]{2}) *(.*)$)");
    std::vector<MdirEntry> entries;
    std::istringstream in(c.output);
    std::string text;
    auto trim = [](std::string s) {
        // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        MdirEntry e;
        std::string base = trim(m[1]), ext = trim(m[2]);
        e.name = upper(ext.empty() ? base : base + "." + ext);
        e.directory = m[3] == "<DIR>";
        e.size = e.directory ? 0 : std::stoull(m[3]);
        e.year = std::stoi(m[4]);
        e.month = std::stoi(m[5]);
        e.day = std::stoi(m[6]);
        e.hour = std::stoi(m[7]);
        e.minute = std::stoi(m[8]);
        e.long_name = trim(m[9]);
        // mdir's order is kept; the read test compares entries by position.
        entries.push_back(e);
    }
    return entries;
}

std::map<std::string, std::string> mattrib(const BuiltImage& image, const std::string& dir) {
    Command c = run("mattrib " + image.mtools_image() + " " + quoted("::" + dir + "/*"));
    std::map<std::string, std::string> letters;
    std::istringstream in(c.output);
    std::string text;
    while (std::getline(in, text)) {
        std::size_t at = text.find("::");
        if (at == std::string::npos) continue;
        std::string set;
        // Only the part before "::" is searched, since the path may contain the same letters. The
        // fixed loop order gives "RA" for a read-only archive file, whatever columns mattrib uses.
        for (char l : std::string("RHSA"))
            if (text.substr(0, at).find(l) != std::string::npos) set += l;
        std::string name = text.substr(text.rfind('/') + 1);
        letters[upper(name)] = set;
    }
    return letters;
}

FsckVerdict fsck(const BuiltImage& image, bool verbose) {
    std::string target = image.file;
    if (image.offset != 0) {
        target = image.file + ".part";
        std::vector<uint8_t> all = load(image.file);
        save(target,
             std::vector<uint8_t>(all.begin() + static_cast<long>(image.offset), all.end()));
    }
    Command c = run(std::string(verbose ? "fsck.fat -n -v " : "fsck.fat -n ") + quoted(target));
    FsckVerdict v;
    v.status = c.status;
    v.output = c.output;
    // A summary such as "9 files, 300/2847 clusters" gives 300 used and 2847 in total. Without a
    // match both counts stay 0.
    static const std::regex counts(R"(([0-9]+) files, ([0-9]+)/([0-9]+) clusters)");
    std::smatch m;
    if (std::regex_search(c.output, m, counts)) {
        v.used_clusters = std::stoull(m[2]);
        v.total_clusters = std::stoull(m[3]);
    }
    if (target != image.file) run("rm -f " + quoted(target));
    return v;
}

}  // namespace velk::fat_test
