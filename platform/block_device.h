// A disk as the FAT drive sees it: bytes at offsets, read and written whole, with the
// durability and locking that safe changes need. The host implements it over an image file
// or a block device; tests and the fuzz target serve it from memory. No POSIX type leaks
// through it, so the FAT code stays free of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velk {

// Why a device operation failed, for the one-line reasons the program shows.
struct DeviceError {
    std::string reason;  // "" when nothing failed
};

class BlockDevice {
public:
    virtual ~BlockDevice() = default;

    // Bytes the device holds (an image file's length, a block device's size).
    virtual uint64_t size() const = 0;
    // The logical sector size: 512 for an image file, the device's own for a block device.
    virtual uint32_t logical_sector_size() const = 0;

    // Reads exactly `length` bytes at `offset`: false, with a reason, on an error or when the
    // range runs past the end.
    virtual bool read(uint64_t offset, void* buffer, std::size_t length, DeviceError& error) = 0;
    // Writes exactly `length` bytes at `offset`; false, with a reason, when it could not.
    virtual bool write(uint64_t offset, const void* data, std::size_t length,
                       DeviceError& error) = 0;
    // Puts every write so far on stable storage before returning; false when it could not.
    virtual bool sync(DeviceError& error) = 0;

    // False when changes are not allowed (opened read only, a mounted or claimed device, the
    // backing file of a loop device); `why` then says so.
    virtual bool writable(std::string& why) const = 0;

    // Takes the exclusive locks that every change holds, without blocking for long; false,
    // with a reason, when another program holds one. unlock gives them back.
    virtual bool lock(DeviceError& error) = 0;
    virtual void unlock() = 0;
};

}  // namespace velk
