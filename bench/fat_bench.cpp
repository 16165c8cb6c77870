// Speed of the FAT drive's free-cluster count on a 32 GiB FAT32 image as mkfs.fat makes it by
// default (16 KiB clusters, an 8 MiB FAT), read from the page cache through a plain file
// device. The image is sparse and made once in $TMPDIR (or /tmp). The counters show that the
// count reads the FAT in bounded pieces: the longest single read, not the FAT's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fat/fat_volume.h"

namespace velk {
namespace {

constexpr uint64_t image_kib = 32ull * 1024 * 1024;

// An image file read with pread; the FAT code needs nothing more for counting.
class FileDevice : public BlockDevice {
public:
    explicit FileDevice(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
        size_ = fd_ < 0 ? 0 : static_cast<uint64_t>(lseek(fd_, 0, SEEK_END));
    }
    ~FileDevice() override {
        if (fd_ >= 0) close(fd_);
    }
    uint64_t size() const override { return size_; }
    uint32_t logical_sector_size() const override { return 512; }
    bool read(uint64_t offset, void* buffer, std::size_t length, DeviceError& error) override {
        if (length > largest_read) largest_read = length;
        ssize_t got = pread(fd_, buffer, length, static_cast<off_t>(offset));
        if (got != static_cast<ssize_t>(length)) {
            error.reason = "short read";
            return false;
        }
        return true;
    }
    bool write(uint64_t, const void*, std::size_t, DeviceError& error) override {
        error.reason = "read only";
        return false;
    }
    bool sync(DeviceError&) override { return true; }
    bool writable(std::string& why) const override {
        why = "read only";
        return false;
    }
    bool lock(DeviceError&) override { return true; }
    void unlock() override {}
    std::size_t largest_read = 0;

private:
    int fd_;
    uint64_t size_ = 0;
};

std::string image_path() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/velk-fat-bench-32g.img";
    if (access(path.c_str(), R_OK) != 0) {
        std::string line =
            "mkfs.fat -C -F 32 '" + path + "' " + std::to_string(image_kib) + " >/dev/null";
        if (std::system(line.c_str()) != 0) return "";
    }
    return path;
}

void free_count_32g(benchmark::State& state) {
    std::string path = image_path();
    if (path.empty()) {
        state.SkipWithError("mkfs.fat could not make the image");
        return;
    }
    FileDevice device(path);
    std::string reason;
    auto volume = FatVolume::mount(device, {}, reason);
    if (!volume) {
        state.SkipWithError(reason.c_str());
        return;
    }
    uint64_t free = 0;
    volume->free_bytes(free);  // brings the FAT into the page cache
    for (auto _ : state) {
        FatResult r = volume->free_bytes(free);
        benchmark::DoNotOptimize(r);
        if (!r.ok()) state.SkipWithError(r.reason.c_str());
    }
    state.counters["cluster_bytes"] = volume->bytes_per_cluster();
    state.counters["clusters"] = volume->cluster_count();
    state.counters["free_GiB"] = static_cast<double>(free) / (1ull << 30);
    state.counters["largest_read_bytes"] = static_cast<double>(device.largest_read);
}
BENCHMARK(free_count_32g)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velk

BENCHMARK_MAIN();
