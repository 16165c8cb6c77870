// The in-memory twin of a block device, for tests, benchmarks and fuzz targets: the bytes of a
// disk image in memory, a writable switch, a lock that a test can hold as another program
// would, and a journal of the writes and syncs in order, so a test can replay a change up to
// any sync as a crash would have left it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/block_device.h"

namespace velk {

class MemoryBlockDevice : public BlockDevice {
public:
    explicit MemoryBlockDevice(std::vector<uint8_t> bytes, uint32_t sector_size = 512);

    // One step of the journal: a write of `bytes` at `offset`, or a sync.
    struct Step {
        bool sync = false;
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
    };

    std::vector<uint8_t> bytes;
    std::vector<Step> journal;
    bool allow_writes = true;
    std::string read_only_why = "read only";
    bool held_elsewhere = false;  // another program holds the lock
    int failing_write = -1;       // the index of the write that fails, as a full disk would
    bool locked = false;          // this device's lock is taken
    int reads = 0;                // read calls so far
    int writes = 0;               // write calls so far, failed ones included
    uint64_t largest_read = 0;    // longest single read, in bytes

    uint64_t size() const override;
    uint32_t logical_sector_size() const override;
    bool read(uint64_t offset, void* buffer, std::size_t length, DeviceError& error) override;
    bool write(uint64_t offset, const void* data, std::size_t length, DeviceError& error) override;
    bool sync(DeviceError& error) override;
    bool writable(std::string& why) const override;
    bool lock(DeviceError& error) override;
    void unlock() override;

private:
    uint32_t sector_size_;
};

}  // namespace velk
