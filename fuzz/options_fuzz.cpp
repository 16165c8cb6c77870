// Feeds arbitrary command lines (arguments separated by NUL bytes) to the reading of the
// options: an unknown option is always one of the arguments and begins with '-', an answer
// is given only for the one argument, and a listing is asked for only by the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> words = {"velk"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    const int argc = static_cast<int>(argv.size());

    if (velk::option_answer(argc, argv.data()) != nullptr && argc != 2) std::abort();
    const bool listing = velk::asks_for_listing(argc, argv.data());
    if (listing && std::strcmp(argv[1], "--listing") != 0) std::abort();
    const char* unknown = velk::unknown_option(argc, argv.data());
    if (unknown != nullptr) {
        bool found = false;
        for (int i = listing ? 2 : 1; i < argc; ++i) found = found || argv[i] == unknown;
        if (!found || unknown[0] != '-') std::abort();
    }
    return 0;
}
