// A FAT drive's disk on the host: an image file or a block device (an SD card, a USB stick).
// A block device is opened exclusively, which the kernel refuses while it or one of its
// partitions is mounted or otherwise claimed; its size and logical sector size come from the
// device. Such a device, an image file that backs a loop device, and a file that could only be
// opened for reading are read only. Every change holds both an flock and a whole-file OFD
// write lock, the kinds that other programs (an emulator) take on a disk image.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/block_device.h"

namespace velk {

class HostBlockDevice : public BlockDevice {
public:
    // Opens `path`; nullptr, with the reason in words ("no such file", "permission
    // denied"), when it cannot be used at all.
    static std::unique_ptr<HostBlockDevice> open_path(const std::string& path, std::string& reason);
    ~HostBlockDevice() override;
    HostBlockDevice(const HostBlockDevice&) = delete;
    HostBlockDevice& operator=(const HostBlockDevice&) = delete;

    uint64_t size() const override { return size_; }
    uint32_t logical_sector_size() const override { return sector_size_; }
    bool read(uint64_t offset, void* buffer, std::size_t length, DeviceError& error) override;
    bool write(uint64_t offset, const void* data, std::size_t length, DeviceError& error) override;
    bool sync(DeviceError& error) override;
    bool writable(std::string& why) const override;
    bool lock(DeviceError& error) override;
    void unlock() override;

    bool is_block_device() const { return block_device_; }

private:
    HostBlockDevice() = default;

    int fd_ = -1;
    bool block_device_ = false;
    uint64_t size_ = 0;
    uint32_t sector_size_ = 512;
    dev_t file_dev_ = 0;
    ino_t file_ino_ = 0;
    std::string read_only_why_;  // empty while changes are allowed
    bool locked_ = false;
};

// The backing file of a loop device that has the device and inode given, by the loop
// devices' records in /sys/block and their status; empty when no loop device is backed by it.
std::string loop_device_backed_by(dev_t dev, ino_t ino);

// Why the kernel refuses the block device `device` to an exclusive open: it is mounted, one of
// its partitions is ("its partition /dev/sdb1 is mounted"), or another device holds it.
std::string claimed_device_reason(dev_t device);

// The reason of a failed system call in the words the program shows ("no such file").
std::string reason_of_errno(int error);

}  // namespace velk
