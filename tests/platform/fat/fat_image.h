// FAT images for the tests, built at run time by mkfs.fat and filled by mtools, and the
// oracles' answers parsed: mdir's listing, mattrib's letters, fsck.fat's verdict and cluster
// counts. Every image lives in a fresh directory of its own, removed at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velk::fat_test {

struct Command {
    int status = 0;
    std::string output;  // standard output and standard error
};

// Runs a shell command line with mtools' environment (no drive checks, no user config).
Command run(const std::string& line);
std::string quoted(const std::string& text);

std::vector<uint8_t> load(const std::string& path);
void save(const std::string& path, const std::vector<uint8_t>& bytes);

// A directory of its own under $TMPDIR (or /tmp), removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

enum class ImageKind { floppy12, disk16, disk32, mbr16 };
const char* kind_name(ImageKind kind);
// The kind as a test parameter's name ("Fat12Floppy").
std::string kind_parameter_name(ImageKind kind);

// An image of `kind` with a fixed tree of files (long names, hidden, system and read-only
// files, empty and multi-cluster files, nested directories). `offset` is where the file
// system starts in the image (after the MBR for mbr16).
struct BuiltImage {
    std::string file;
    uint64_t offset = 0;
    std::string mtools_image() const;  // "-i FILE" or "-i FILE@@OFFSET"
};
BuiltImage build_image(const ScratchDir& dir, ImageKind kind);

// One line of `mdir -a`.
struct MdirEntry {
    std::string name;  // upper-cased NAME.EXT
    bool directory = false;
    uint64_t size = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::string long_name;
};
std::vector<MdirEntry> mdir(const BuiltImage& image, const std::string& path);
// The attribute letters that mattrib shows for each entry of a directory, by upper-cased
// name ("RHSA" order, as a sorted set of letters).
std::map<std::string, std::string> mattrib(const BuiltImage& image, const std::string& dir);

// fsck.fat -n over the file system (copied out of an MBR image first): exit status and
// output; used and total clusters from its last line.
struct FsckVerdict {
    int status = -1;
    std::string output;
    uint64_t used_clusters = 0, total_clusters = 0;
};
FsckVerdict fsck(const BuiltImage& image, bool verbose = true);

std::string upper(std::string text);

}  // namespace velk::fat_test
