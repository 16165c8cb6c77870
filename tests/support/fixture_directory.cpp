// Fixture directories with valid 8.3 names: the name is drawn at random and made with
// create_directory, which fails when it exists, so two tests never share one.
#include "support/fixture_directory.h"

#include <random>
#include <stdexcept>

namespace velk::test {

namespace fs = std::filesystem;

fs::path make_fixture_directory(std::string_view prefix) {
    if (prefix.empty() || prefix.size() > 2)
        throw std::invalid_argument("a fixture prefix has one or two letters");
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int random_chars = 6;
    static constexpr int attempts = 100;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < random_chars; ++i) name += alphabet[pick(random)];
        fs::path path = fs::path("/tmp") / name;
        if (fs::create_directory(path)) return path;
    }
    throw std::runtime_error("no fresh fixture directory under /tmp");
}

std::string fixture_dos_path(const fs::path& directory) {
    std::string dos = "C:";
    for (const fs::path& part : directory.relative_path()) {
        std::string name = part.string();
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        dos += "\\" + name;
    }
    return dos;
}

}  // namespace velk::test
