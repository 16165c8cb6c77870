// A program over the in-memory screen and DOS, with a DOS that also counts what start-up
// and the refresh ask of it, and a way to run start-up with a command line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/startup.h"
#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "state/program.h"

namespace velk {

// The in-memory DOS, recording the calls that start-up and the refresh make.
class SpyDos : public MemoryDos {
public:
    using MemoryDos::MemoryDos;
    int find_first(const char* pattern, uint8_t mask, FindRecord& record) override {
        find_patterns.emplace_back(pattern);
        return MemoryDos::find_first(pattern, mask, record);
    }
    int disk_free(int drive, DiskFigures& figures) override {
        disk_drives.push_back(drive);
        return MemoryDos::disk_free(drive, figures);
    }
    long read_text_file(const char* name, char* buffer, std::size_t capacity) override {
        ++text_reads;
        return MemoryDos::read_text_file(name, buffer, capacity);
    }
    std::vector<std::string> find_patterns;
    std::vector<int> disk_drives;
    int text_reads = 0;
};

struct StartupRig {
    MemoryVideo video;
    SpyDos dos{video.console()};
    std::unique_ptr<Program> program = std::make_unique<Program>(video, dos);
    Program& p = *program;

    // Runs start-up with these arguments after the program's name. The exit code of a stop,
    // or -1 when start-up finished with the first listing on the screen.
    int start(std::vector<const char*> args = {}) {
        args.insert(args.begin(), "velk");
        try {
            start_up(p, static_cast<int>(args.size()), args.data());
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
        return -1;
    }

    // Fills every cell with a character and attribute that no drawing uses, so a cell left
    // alone shows.
    void fill_screen(uint8_t ch, uint8_t attr) {
        for (int i = 0; i < video_cols * video.rows(); ++i) video.store(i, ch, attr);
    }
};

}  // namespace velk
