// Where the listing goes: the p key's question box and typed name, names that write nothing,
// and the u key's velkuser.fil around the user's velkuser.bat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/listing_fixture.h"
#include "platform/screen.h"
#include "screen/failure_box.h"

namespace velk::testing {
namespace {

class ListingWrite : public ListingFixture {
protected:
    ListingWrite() {
        add_file("README  ", "TXT", 1234, "09:30a", "01-15-93");
        add_dir("UTIL", "02:05p", "03-02-93");
    }
    const std::string expected =
        header_1993 +
        "    README   TXT        1234      2048       814  60.3   09:30a   01-15-93\r\n"
        "    UTIL           ...dir...      2048      2048  0.0    02:05p   03-02-93\r\n"
        "\r\n" +
        summary_lines;
};

TEST_F(ListingWrite, QuestionBoxOverRowsTwelveToFourteen) {
    p.control.colour_normal = 0x17;
    p.control.colour_frame = 0x1E;
    type_name("list.txt");
    write_listing(p, ListingPurpose::print);

    const std::string line(69, '\xC4');
    const std::string blank(5, ' ');
    EXPECT_EQ(video.row_text(11), std::string(80, ' '));
    EXPECT_EQ(video.row_text(12), blank + "\xDA" + line + "\xBF" + "    ");
    EXPECT_EQ(video.row_text(13), blank + "\xB3" + "File to print? (prn for printer) list.txt" +
                                      std::string(28, ' ') + "\xB3" + "    ");
    EXPECT_EQ(video.row_text(14), blank + "\xC0" + line + "\xD9" + "    ");
    EXPECT_EQ(video.row_text(15), std::string(80, ' '));

    // Two hex digits per cell: the box's lines and the question in colour_frame, the typed
    // name and the rest of the inside in the fill, the cells beside the box as they were.
    auto cells = [](int count, const char* attr) {
        std::string s;
        for (int i = 0; i < count; ++i) s += attr;
        return s;
    };
    const std::string frame_row = cells(5, "07") + cells(71, "1E") + cells(4, "07");
    EXPECT_EQ(video.row_attrs(12), frame_row);
    EXPECT_EQ(video.row_attrs(14), frame_row);
    EXPECT_EQ(video.row_attrs(13), cells(5, "07") + cells(1, "1E") + cells(33, "1E") +
                                       cells(36, "17") + cells(1, "1E") + cells(4, "07"));
    EXPECT_EQ(dos.text_of("C:\\LIST.TXT"), expected);
}

TEST_F(ListingWrite, TypedNameUpToSixtyThreeCharacters) {
    // C:\D1234567\...\D1\ABCDEFGH.LST: 63 characters.
    std::string dir = "C:";
    for (const char* part : {"D1234567", "D1234567", "D1234567", "D1234567", "D1234567", "D1"}) {
        dir += std::string("\\") + part;
        dos.add_dir(dir);
    }
    const std::string name = dir + "\\ABCDEFGH.LST";
    ASSERT_EQ(name.size(), 63u);
    type_name(name);
    write_listing(p, ListingPurpose::print);
    EXPECT_EQ(dos.text_of(name), expected);
    EXPECT_EQ(std::string(p.listing.listing_name), name);
}

// Nothing is written, and nothing is left behind, for a line that the console refuses, an
// empty line, or a name that cannot be opened as a file.
TEST_F(ListingWrite, NamesThatWriteNothing) {
    dos.set_text("C:\\RO.LST", "old listing\r\n");
    dos.add_file("C:\\LOCKED.LST", 5, attr_read_only);
    const std::string too_long = "C:\\" + std::string(61, 'A');  // 64 characters
    struct Case {
        std::string typed;
        std::string must_not_exist;
        const char* reason;  // the failure box's reason; null where nothing was tried
    };
    const std::vector<Case> cases = {
        {too_long, too_long, nullptr},
        {"", "", nullptr},
        {"C:\\DOS", "", "A directory has that name"},
        {"C:\\NOWHERE\\X.LST", "C:\\NOWHERE\\X.LST", "No such directory"},
        {"C:\\LOCKED.LST", "", "The file is read-only"},
        {"Q:\\LIST.TXT", "Q:\\LIST.TXT", "No such directory"},
        {"BAD*NAME.LST", "BAD*NAME.LST", "Not a valid DOS name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        scroll_window(p.platform, 0, 0, 24, 79, 0, 6, 0x07);
        type_name(c.typed);
        // The key that closes the failure box; where no box comes, it stays unread.
        video.keys.push_back(1);
        write_listing(p, ListingPurpose::print);
        EXPECT_TRUE(video.memory_console.lines.empty());
        EXPECT_EQ(video.keys.empty(), c.reason != nullptr);
        video.keys.clear();
        const std::string told = video.row_text(11).substr(7, 36);
        EXPECT_EQ(told, c.reason ? "The listing could not be written to:" : std::string(36, ' '));
        if (c.reason) {
            EXPECT_EQ(video.row_text(12).substr(7, c.typed.size()), c.typed);
            EXPECT_EQ(video.row_text(13).substr(7, std::strlen(c.reason)), c.reason);
        }
        if (!c.must_not_exist.empty()) {
            EXPECT_FALSE(dos.exists(c.must_not_exist));
        }
        EXPECT_TRUE(dos.printer.empty());
        EXPECT_EQ(p.listing.print_to_printer, 0);
    }
    EXPECT_EQ(dos.attr_of("C:\\DOS"), attr_directory);
    EXPECT_EQ(dos.text_of("C:\\RO.LST"), "old listing\r\n");
    EXPECT_EQ(dos.attr_of("C:\\LOCKED.LST"), attr_read_only);
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_TRUE(dos.deleted.empty());
}

TEST_F(ListingWrite, NoAnswerAtAllWritesNothing) {
    write_listing(p, ListingPurpose::print);  // the console has no line to give
    EXPECT_EQ(p.listing.listing_name[0], '\0');
    EXPECT_TRUE(dos.printer.empty());
    EXPECT_TRUE(dos.commands.empty());
}

TEST_F(ListingWrite, UserCommandRunsTheBatchFileOnVelkuserFil) {
    dos.set_current("C:\\DOS");
    std::vector<std::string> seen;
    dos.on_command = [&](const std::string& line) {
        seen.push_back(line);
        // The batch file finds the complete listing in the current directory.
        EXPECT_EQ(dos.text_of("C:\\DOS\\VELKUSER.FIL"), expected);
    };
    write_listing(p, ListingPurpose::user_command);
    EXPECT_EQ(seen, std::vector<std::string>{"velkuser.bat"});
    EXPECT_EQ(dos.commands, std::vector<std::string>{"velkuser.bat"});
    EXPECT_EQ(dos.deleted, std::vector<std::string>{"velkuser.fil"});
    EXPECT_FALSE(dos.exists("C:\\DOS\\VELKUSER.FIL"));
    EXPECT_EQ(std::string(p.listing.listing_name), "velkuser.fil");
    // No question is asked and nothing is drawn for the u key.
    EXPECT_EQ(video.generation(), 0u);
}

TEST_F(ListingWrite, VelkuserFilGoesWhateverTheBatchFileDid) {
    // The batch file replaces the listing with a file of its own.
    dos.on_command = [&](const std::string&) { dos.set_text("C:\\VELKUSER.FIL", "mine\r\n"); };
    write_listing(p, ListingPurpose::user_command);
    EXPECT_FALSE(dos.exists("C:\\VELKUSER.FIL"));
    EXPECT_EQ(dos.deleted, std::vector<std::string>{"velkuser.fil"});
}

TEST_F(ListingWrite, UserCommandStopsWhenVelkuserFilCannotBeWritten) {
    dos.add_dir("C:\\VELKUSER.FIL");
    video.keys.push_back(1);
    write_listing(p, ListingPurpose::user_command);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(video.row_text(12).substr(7, 12), "velkuser.fil");
    EXPECT_TRUE(dos.commands.empty());
    EXPECT_TRUE(dos.deleted.empty());
    EXPECT_EQ(dos.attr_of("C:\\VELKUSER.FIL"), attr_directory);
}

// The box over the list that tells a listing not written: its name, cut in the middle when it
// is too long for the box, the reason, and the key that closes it.
TEST_F(ListingWrite, AFailedWriteIsToldInABoxWithTheNameAndTheReason) {
    p.control.colour_normal = 0x17;
    p.control.colour_new = 0x1E;
    p.control.colour_frame = 0x1F;
    std::string dir = "C:";
    for (const char* part : {"D1234567", "D1234567", "D1234567", "D1234567", "D1234567"}) {
        dir += std::string("\\") + part;
        dos.add_dir(dir);
    }
    const std::string name = dir + "\\ABCDEFGHIJK.LST";  // 63 characters, not an 8.3 name
    ASSERT_EQ(name.size(), 63u);
    type_name(name);
    video.keys.push_back(1);
    write_listing(p, ListingPurpose::print);
    EXPECT_TRUE(video.keys.empty());

    const std::string line(69, '\xC4');
    const std::string side = "     \xB3 ";
    const auto inside = [&](const std::string& text) {
        return side + text + std::string(68 - text.size(), ' ') + "\xB3    ";
    };
    EXPECT_EQ(video.row_text(9), std::string(80, ' '));
    EXPECT_EQ(video.row_text(10), "     \xDA" + line + "\xBF    ");
    EXPECT_EQ(video.row_text(11), inside("The listing could not be written to:"));
    EXPECT_EQ(video.row_text(12), inside(name));
    // The echo of the long typed name ran on past the question box, beside this one.
    EXPECT_EQ(video.row_text(13).substr(0, 76), inside("Not a valid DOS name").substr(0, 76));
    EXPECT_EQ(video.row_text(14).substr(5, 71), inside("Press any key to continue.").substr(5, 71));
    EXPECT_EQ(video.row_text(15), "     \xC0" + line + "\xD9    ");
    EXPECT_EQ(video.row_text(16), std::string(80, ' '));
    const auto cells = [](int count, const char* attr) {
        std::string s;
        for (int i = 0; i < count; ++i) s += attr;
        return s;
    };
    EXPECT_EQ(video.row_attrs(11), cells(5, "07") + cells(1, "1F") + cells(1, "17") +
                                       cells(36, "1E") + cells(32, "17") + cells(1, "1F") +
                                       cells(4, "07"));
    EXPECT_EQ(video.row_attrs(14), cells(5, "07") + cells(1, "1F") + cells(1, "17") +
                                       cells(26, "1F") + cells(42, "17") + cells(1, "1F") +
                                       cells(4, "07"));

    // A name longer than the box's row keeps both ends.
    char cut[failure_text_width + 1];
    const std::string long_name = std::string(40, 'A') + std::string(40, 'B');
    cut_in_middle(long_name.c_str(), failure_text_width, cut, sizeof cut);
    EXPECT_EQ(std::string(cut), std::string(32, 'A') + "..." + std::string(32, 'B'));
    cut_in_middle("short", failure_text_width, cut, sizeof cut);
    EXPECT_STREQ(cut, "short");
}

// Printing without a printer: the box says so, names "prn", and nothing is printed.
TEST_F(ListingWrite, APrinterThatFailsIsTold) {
    class NoPrinterDos : public MemoryDos {
    public:
        using MemoryDos::MemoryDos;
        TextHandle open_text_write(const char* name) override {
            if (std::string(name) == "prn") return -1;
            return MemoryDos::open_text_write(name);
        }
        const char* last_error_text() const override { return "lpr was not found"; }
    };
    NoPrinterDos none(video.memory_console);
    none.add_drive('C', 2048, 1234432);
    Program q(video, none);
    q.table = p.table;
    q.screen = p.screen;
    type_name("prn");
    video.keys.push_back(1);
    write_listing(q, ListingPurpose::print);
    EXPECT_TRUE(video.keys.empty());
    EXPECT_EQ(video.row_text(11).substr(7, 33), "The listing could not be printed:");
    EXPECT_EQ(video.row_text(12).substr(7, 4), "prn ");
    EXPECT_EQ(video.row_text(13).substr(7, 18), "lpr was not found ");
    EXPECT_EQ(q.listing.print_to_printer, 0);
}

}  // namespace
}  // namespace velk::testing
