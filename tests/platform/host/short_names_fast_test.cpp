// The short-name maker against the plain procedure it replaced, on random and adversarial
// name sets: the same names, tails included. The alias of one name worked out from the names
// that can meet it agrees with the whole directory's, and the names given in a directory stay
// as the directory changes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/host/directory_names.h"
#include "platform/host/short_names.h"
#include "platform/host/short_names_reference.h"

namespace velk {
namespace {

// Names built from a few stems, so that they collide: cases, dots, spaces, tails of their own.
std::vector<std::string> random_names(std::mt19937& rng, std::size_t count) {
    static const char* const stems[] = {"longname", "LongName", "longna~1", "LONGNA~2", "long",
                                        "lon",      "my file",  "MYFILE~1", ".profile", "a",
                                        "ab~10",    "abcde~12", "x.y.z",    "readme",   "README"};
    static const char* const exts[] = {"", ".txt", ".TXT", ".text", ".c", ".", ".tar.gz", ".t~1"};
    std::uniform_int_distribution<std::size_t> stem(0, std::size(stems) - 1);
    std::uniform_int_distribution<std::size_t> ext(0, std::size(exts) - 1);
    std::uniform_int_distribution<int> number(0, 40);
    std::vector<std::string> names;
    for (std::size_t i = 0; names.size() < count; ++i) {
        std::string n = stems[stem(rng)];
        if (const int k = number(rng); k > 20) n += std::to_string(k);
        n += exts[ext(rng)];
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        if (i > count * 50) break;
    }
    return names;
}

// Groups of `per_group` names sharing 6 characters, every group sharing the first 4.
std::vector<std::string> adversarial_names(std::size_t groups, std::size_t per_group) {
    std::vector<std::string> names;
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t i = 0; i < per_group; ++i) {
            std::string n = "advr";
            n += static_cast<char>('a' + g / 26 % 26);
            n += static_cast<char>('a' + g % 26);
            n += "-member-" + std::to_string(i) + ".dat";
            names.push_back(n);
        }
    return names;
}

TEST(ShortNamesFast, AgreesWithThePlainProcedure) {
    std::mt19937 rng(20261225);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::string> names = random_names(rng, 1 + round % 60);
        EXPECT_EQ(make_short_names(names), reference::make_short_names(names)) << round;
    }
    struct Case {
        std::size_t groups;
        std::size_t per_group;
    };
    for (const Case c : {Case{1, 120}, Case{30, 100}, Case{120, 20}, Case{2, 1200}}) {
        const std::vector<std::string> names = adversarial_names(c.groups, c.per_group);
        EXPECT_EQ(make_short_names(names), reference::make_short_names(names))
            << c.groups << " x " << c.per_group;
    }
}

TEST(ShortNamesFast, OneNameAgreesWithItsWholeDirectory) {
    std::mt19937 rng(7);
    for (int round = 0; round < 100; ++round) {
        std::vector<std::string> names = random_names(rng, 2 + round % 40);
        if (round % 10 == 0) {
            const std::vector<std::string> more = adversarial_names(12, 100);
            names.insert(names.end(), more.begin(), more.end());
        }
        const std::vector<std::string> whole = reference::make_short_names(names);
        for (std::size_t i = 0; i < names.size(); i += 1 + names.size() / 25) {
            DirectoryNames fresh;
            EXPECT_EQ(fresh.name_one(names, names[i]), whole[i]) << names[i];
        }
    }
}

// A directory as it changes: each step's names, and the DOS names expected after it.
struct Step {
    std::vector<std::string> hosts;
    std::vector<std::string> dos;
};

TEST(ShortNamesFast, GivenNamesStayAsTheDirectoryChanges) {
    const std::vector<std::vector<Step>> stories = {
        // A new name that sorts first does not take the listed one's tail.
        {{{"longnameB"}, {"LONGNA~1"}}, {{"longnameA", "longnameB"}, {"LONGNA~2", "LONGNA~1"}}},
        // A host name equal to a given alias gets an alias itself, and so does its case twin.
        {{{"My Files"}, {"MYFILE~1"}},
         {{"My Files", "myfile~1", "MYFILE~1"}, {"MYFILE~1", "MYFILE~3", "MYFILE~2"}}},
        // A name kept as it is stays so when a case twin arrives, which gets an alias.
        {{{"readme.txt"}, {"README.TXT"}},
         {{"README.TXT", "readme.txt"}, {"README~1.TXT", "README.TXT"}}},
        // A given name stays taken when its entry goes: a name made later cannot have it
        // (byte order puts the upper-case LONGNA~1 first).
        {{{"long name 1", "long name 2"}, {"LONGNA~1", "LONGNA~2"}},
         {{"long name 2"}, {"LONGNA~2"}},
         {{"long name 2", "long name 0", "LONGNA~1"}, {"LONGNA~2", "LONGNA~4", "LONGNA~3"}},
         // The lowest free tail for a new name, and the old entry back under its own.
         {{"long name 1", "long name 9"}, {"LONGNA~1", "LONGNA~5"}}},
    };
    for (std::size_t s = 0; s < stories.size(); ++s) {
        DirectoryNames given;
        for (std::size_t k = 0; k < stories[s].size(); ++k) {
            const Step& step = stories[s][k];
            std::vector<DirectoryNames::Id> ids;
            given.name_all(step.hosts, ids);
            std::vector<std::string> got;
            for (DirectoryNames::Id id : ids)
                got.emplace_back(id == DirectoryNames::none ? "" : given.dos(id));
            EXPECT_EQ(got, step.dos) << "story " << s << " step " << k;
        }
    }
}

TEST(ShortNamesFast, NameOneIsKeptForTheWholeListingLater) {
    DirectoryNames given;
    EXPECT_EQ(given.name_one(std::vector<std::string>{"longnameB"}, "longnameB"), "LONGNA~1");
    std::vector<DirectoryNames::Id> ids;
    given.name_all({"longnameA", "longnameB", "longnameC"}, ids);
    EXPECT_EQ(given.dos(ids[0]), "LONGNA~2");
    EXPECT_EQ(given.dos(ids[1]), "LONGNA~1");
    EXPECT_EQ(given.dos(ids[2]), "LONGNA~3");
    EXPECT_EQ(given.find_dos("longna~1"), ids[1]);
    EXPECT_EQ(given.find_host("longnameC"), ids[2]);
    EXPECT_EQ(given.find_host("LONGNAMEC"), DirectoryNames::none);
}

}  // namespace
}  // namespace velk
