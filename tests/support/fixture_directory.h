// Fixture directories for the end-to-end tests: a fresh directory under /tmp whose name is a
// valid 8.3 name in lower case (a prefix of one or two letters and six random letters and
// digits). Its DOS name is then its own upper-cased name, whatever else lies beside it, so
// tests running at the same time cannot change each other's DOS paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velk::test {

// Makes the directory and returns its path; throws when no fresh name could be made. `prefix`
// is one or two lower-case letters.
std::filesystem::path make_fixture_directory(std::string_view prefix);

// A fixture directory that is removed with everything in it when the test ends.
struct FixtureDirectory {
    std::filesystem::path path;
    explicit FixtureDirectory(std::string_view prefix = "vt")
        : path(make_fixture_directory(prefix)) {}
    ~FixtureDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FixtureDirectory(const FixtureDirectory&) = delete;
    FixtureDirectory& operator=(const FixtureDirectory&) = delete;
};

// The directory's DOS path as the host DOS names it on drive C: ("C:\TMP\VKA1B2C3").
std::string fixture_dos_path(const std::filesystem::path& directory);

}  // namespace velk::test
