// The in-memory block device: reads and writes bounded by the image's length, every write
// and sync journalled.
#include "platform/memory/memory_block_device.h"

#include <algorithm>
#include <cstring>

namespace velk {

// Keeps the disk image in `bytes` and changes it in place; a write that succeeds is then copied to
// the journal, with syncs as markers between. Calls never grow the image, and the public switches
// and counters steer and record them.
MemoryBlockDevice::MemoryBlockDevice(std::vector<uint8_t> image, uint32_t sector_size)
    : bytes(std::move(image)), sector_size_(sector_size) {}

uint64_t MemoryBlockDevice::size() const { return bytes.size(); }

uint32_t MemoryBlockDevice::logical_sector_size() const { return sector_size_; }

static bool in_range(uint64_t offset, std::size_t length, uint64_t total) {
    // Comparing with the rest avoids `offset + length`, which could wrap. Of 1024 bytes, offset
    // 1000 admits length 24 but not 25.
    return offset <= total && length <= total - offset;
}

bool MemoryBlockDevice::read(uint64_t offset, void* buffer, std::size_t length,
                             DeviceError& error) {
    // Counted before the range check, so reads that fail count too.
    ++reads;
    largest_read = std::max<uint64_t>(largest_read, length);
    if (!in_range(offset, length, bytes.size())) {
        error.reason = "read beyond the end of the device";
        return false;
    }
    if (length > 0) std::memcpy(buffer, bytes.data() + offset, length);
    return true;
}

bool MemoryBlockDevice::write(uint64_t offset, const void* data, std::size_t length,
                              DeviceError& error) {
    if (!allow_writes) {
        error.reason = read_only_why;
        return false;
    }
    // Compares the count before this call, so 0 fails the first write and -1 fails none. Calls
    // refused as read only returned earlier and are not counted.
    if (writes++ == failing_write) {
        error.reason = "input/output error";
        return false;
    }
    if (!in_range(offset, length, bytes.size())) {
        error.reason = "write beyond the end of the device";
        return false;
    }
    const auto* from = static_cast<const uint8_t*>(data);
    if (length > 0) std::memcpy(bytes.data() + offset, from, length);
    // Reached only after the bytes changed, so replaying the journal repeats no failed write.
    journal.push_back(Step{false, offset, std::vector<uint8_t>(from, from + length)});
    return true;
}

bool MemoryBlockDevice::sync(DeviceError&) {
    journal.push_back(Step{true, 0, {}});
    return true;
}

bool MemoryBlockDevice::writable(std::string& why) const {
    if (allow_writes) return true;
    why = read_only_why;
    return false;
}

bool MemoryBlockDevice::lock(DeviceError& error) {
    if (held_elsewhere) {
        error.reason = "the disk is locked by another program";
        return false;
    }
    locked = true;
    return true;
}

void MemoryBlockDevice::unlock() { locked = false; }

}  // namespace velk
