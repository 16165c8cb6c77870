// A fresh real directory for tests of the host DOS: made under /tmp with a name that is
// already a valid 8.3 name (so its DOS form is known), entered as the working directory, and
// removed with everything in it afterwards. Helpers make the kinds of entries the tests need
// and read the results back through the DOS seam.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/host_dos.h"
#include "platform/memory/memory_video.h"

namespace velk::testing {

class HostDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        char name[] = "/tmp/vkXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        ASSERT_EQ(chdir(root.c_str()), 0);
        std::string upper = root.substr(5);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        dos_root = "C:\\TMP\\" + upper;
        if (const char* path = std::getenv("PATH")) old_path_ = path;
    }

    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        if (old_cwd_ >= 0) {
            if (fchdir(old_cwd_) != 0) ADD_FAILURE() << "cannot go back";
            close(old_cwd_);
        }
        // Directories made unreadable or read-only on purpose are opened up again first.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
        }
        chmod(root.c_str(), 0700);
        for (const std::string& sub : opened_) chmod(sub.c_str(), 0700);
        std::filesystem::remove_all(root, ec);
    }

    std::string host(const std::string& rel) const { return root + "/" + rel; }
    std::string at(const std::string& rel) const { return dos_root + "\\" + rel; }

    void make_file(const std::string& rel, const std::string& text = "", mode_t mode = 0644) {
        std::ofstream(host(rel), std::ios::binary) << text;
        ASSERT_EQ(chmod(host(rel).c_str(), mode), 0) << rel;
    }
    void make_dir(const std::string& rel, mode_t mode = 0755) {
        ASSERT_EQ(mkdir(host(rel).c_str(), 0700), 0) << rel;
        ASSERT_EQ(chmod(host(rel).c_str(), mode), 0) << rel;
        if (mode != 0755) opened_.push_back(host(rel));
    }
    void make_link(const std::string& to, const std::string& rel) {
        ASSERT_EQ(symlink(to.c_str(), host(rel).c_str()), 0) << rel;
    }
    // A program that the interpreter can find on PATH: a shell script in `dir`.
    void make_script(const std::string& rel, const std::string& body) {
        make_file(rel, "#!/bin/sh\n" + body, 0755);
    }
    void put_first_on_path(const std::string& rel) {
        setenv("PATH", (host(rel) + ":" + old_path_).c_str(), 1);
    }
    bool exists(const std::string& rel) const {
        struct stat st {};
        return lstat(host(rel).c_str(), &st) == 0;
    }
    std::string contents(const std::string& rel) const {
        std::ifstream in(host(rel), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    mode_t mode_of(const std::string& rel) const {
        struct stat st {};
        lstat(host(rel).c_str(), &st);
        return st.st_mode & 07777;
    }
    // Host names in `rel` that the program left behind while writing (its temporary files).
    std::vector<std::string> leftovers(const std::string& rel = ".") const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(host(rel))) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".velk-", 0) == 0) found.push_back(name);
        }
        return found;
    }

    // Lists the fixture, as the scan does before any action on its entries.
    void list_fixture() { ASSERT_FALSE(find_all(dos, at("*.*")).empty()); }
    // Every record that find first/next give for `pattern`, in order.
    static std::vector<FindRecord> find_all(Dos& d, const std::string& pattern,
                                            uint8_t mask = 0x17) {
        std::vector<FindRecord> out;
        FindRecord r;
        if (d.find_first(pattern.c_str(), mask, r) != 0) return out;
        do out.push_back(r);
        while (d.find_next(r) == 0);
        return out;
    }
    static std::vector<std::string> names_of(const std::vector<FindRecord>& records) {
        std::vector<std::string> out;
        for (const FindRecord& r : records) out.emplace_back(r.find_name);
        return out;
    }
    static std::vector<std::string> find_names(Dos& d, const std::string& pattern,
                                               uint8_t mask = 0x17) {
        return names_of(find_all(d, pattern, mask));
    }
    // The record of the entry named `name` among those that `pattern` finds.
    static FindRecord record_named(Dos& d, const std::string& pattern, const std::string& name) {
        for (const FindRecord& r : find_all(d, pattern))
            if (name == r.find_name) return r;
        ADD_FAILURE() << name << " not found";
        return FindRecord{};
    }

    std::string root;      // host path of the directory
    std::string dos_root;  // its DOS form, C:\TMP\VK...
    MemoryConsole console;
    HostDos dos{console};

private:
    int old_cwd_ = -1;
    std::string old_path_;
    std::vector<std::string> opened_;
};

}  // namespace velk::testing
