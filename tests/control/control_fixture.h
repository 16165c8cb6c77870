// A program over the in-memory screen and DOS for the key loop's tests: a table of entries
// built as the scan builds them (and, for the file actions, files on the in-memory disk behind
// them), the first page drawn, and helpers that read the list rows of the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "control/keys.h"
#include "control/startup.h"
#include "platform/memory/memory_dos.h"
#include "platform/memory/memory_video.h"
#include "platform/scan_codes.h"
#include "platform/screen.h"
#include "screen/entry_list.h"
#include "screen/info_lines.h"
#include "screen/title.h"
#include "state/program.h"

namespace velk {

// The in-memory screen, with keys that the user types only once the deletion question is
// shown: the typed-ahead keys are dropped, then these arrive.
class QuestionVideo : public MemoryVideo {
public:
    void discard_typeahead() override {
        MemoryVideo::discard_typeahead();
        ++questions;
        question_row = row_text(13);
        if (!after_question.empty()) {
            keys.push_back(after_question.front());
            after_question.pop_front();
        }
        // Keys typed after the answer (one that closes a box after the question).
        keys.insert(keys.end(), after_answer.begin(), after_answer.end());
        after_answer.clear();
    }
    // Every row of the screen as it stood when a key was read: what a box showed.
    int read_key() override {
        std::vector<std::string> rows_now;
        for (int row = 0; row < rows(); ++row) rows_now.push_back(row_text(row));
        screens.push_back(rows_now);
        return MemoryVideo::read_key();
    }
    std::vector<std::vector<std::string>> screens;
    // Row `row` as the latest key found it.
    std::string at_key(int row) const { return screens.empty() ? "" : screens.back()[row]; }
    std::deque<int> after_question;  // one answer for each question, in order
    std::deque<int> after_answer;    // typed after the first answer
    int questions = 0;
    std::string question_row;  // row 13 as the question showed it
};

struct ControlFixture : ::testing::Test {
    QuestionVideo video;
    MemoryDos dos{video.memory_console};
    Program p{video, dos};

    static constexpr uint8_t normal = 0x07;
    static constexpr uint8_t cursor = 0x70;
    static constexpr uint8_t marked = 0x01;

    ControlFixture() {
        dos.add_drive('C', 2048, 1'000'000);
        dos.add_dir("C:\\DOS");
        dos.set_current("C:\\DOS");
        video.set_rows(25);
        set_info_texts(p);
        std::strcpy(p.control.file_spec, "C:\\DOS\\*.*");
    }

    // A 50-line screen: last_row 49, 44 rows per column.
    void use_50_lines() {
        video.set_rows(50);
        p.control.last_row = 49;
    }

    // A figure of up to eight digits as the table's 9-character text.
    static void size_text(char (&out)[10], uint64_t value) {
        char text[32];
        std::snprintf(text, sizeof text, "%8llu",
                      static_cast<unsigned long long>(value % 100000000));
        std::memcpy(out, text, sizeof out - 1);
        out[sizeof out - 1] = '\0';
    }

    // Entry i of the table as the scan would make it for file Fiii.TXT of 100 + i bytes.
    void set_entry(int i, const char* name, const char* ext, uint64_t size, bool dir = false) {
        FileEntry& e = p.table.entries[i];
        e = FileEntry{};
        std::snprintf(e.name, sizeof e.name, dir ? "%.8s" : "%-8.8s", name);
        std::snprintf(e.ext, sizeof e.ext, "%-3s", ext);
        if (dir) {
            std::strcpy(e.size_text, "...dir...");
            std::strcpy(e.total_text, "...dir...");
            std::strcpy(e.waste_text, "...dir...");
            e.kind_mark = 'x';
            e.attrib = attr_directory;
        } else {
            const uint64_t waste = (2048 - size % 2048) % 2048;
            size_text(e.size_text, size);
            size_text(e.waste_text, waste);
            size_text(e.total_text, size + waste);
            e.size_value = size;
            e.waste_value = waste;
            e.total_value = size + waste;
            e.attrib = attr_archive;
            e.efficiency = size == 0 ? 0.0f : static_cast<float>(100.0 * size / (size + waste));
        }
        std::strcpy(e.time_text, "10:00a");
        std::strcpy(e.date_text, "01-15-93");
        e.colour = normal;
        e.base_colour = normal;
    }

    // `count` files F000.TXT, F001.TXT, ... (on the disk too when `on_disk`, unless already
    // there), title and first page drawn.
    void fill(int count, bool on_disk = false) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d", i % 1000);
            set_entry(i, name, "TXT", 100 + i);
            const std::string path = std::string("C:\\DOS\\") + name + ".TXT";
            if (on_disk && !dos.exists(path)) dos.add_file(path, 100 + i);
        }
        p.table.entry_count = static_cast<int16_t>(count);
        show();
    }

    // The control state of a fresh start over the same listing, for tests that run several
    // cases in a row.
    void reset_control() {
        p.control = ControlState{};
        std::strcpy(p.control.file_spec, "C:\\DOS\\*.*");
    }

    // The screen of a fresh listing: title, first page, bottom lines.
    void show() {
        p.screen.title_ready = 0;
        draw_title(p);
        p.control.top_index = 0;
        p.control.end_index = static_cast<int16_t>(page_size(p));
        draw_page(p);
        draw_info_lines(p);
    }

    // Runs start-up as the program would with these arguments: the settings file, the first
    // scan and the first listing on the screen. The exit code of a stop, or -1.
    int start(std::vector<const char*> args = {}) {
        args.insert(args.begin(), "velk");
        try {
            start_up(p, static_cast<int>(args.size()), args.data());
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
        return -1;
    }

    // Highlights the entry named `name` (as the list shows it) on the first page.
    void highlight_named(const std::string& name) {
        const int index = index_of(name);
        ASSERT_GE(index, 0) << name;
        highlight(index);
        ASSERT_EQ(p.control.active_index, index) << name;
    }

    void press(std::initializer_list<int> keys) {
        for (int key : keys) handle_key(p, key);
    }
    void press_n(int key, int times) {
        for (int i = 0; i < times; ++i) handle_key(p, key);
    }

    // Runs the key and gives the exit code it ended the program with; -1 when it returned.
    int press_to_end(int key) {
        try {
            handle_key(p, key);
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
        return -1;
    }

    // Moves the highlight onto entry `index` of the page with the arrows (starting the mode
    // when it is off).
    void highlight(int index) {
        if (p.control.active_mode == 0) handle_key(p, k_right);
        while (p.control.active_index < index) handle_key(p, k_right);
        while (p.control.active_index > index) handle_key(p, k_left);
    }

    // The table index of the entry named `name` (as the list shows it, blanks trimmed).
    int index_of(const std::string& name) const {
        for (int i = 0; i < p.table.entry_count; ++i) {
            std::string n = p.table.entries[i].name;
            std::string e = p.table.entries[i].ext;
            while (!n.empty() && n.back() == ' ') n.pop_back();
            while (!e.empty() && e.back() == ' ') e.pop_back();
            if ((e.empty() ? n : n + "." + e) == name) return i;
        }
        return -1;
    }

    // The entry line of file Fiii.TXT in size mode 0, as the list shows it.
    static std::string line(int i) {
        char text[64];
        std::snprintf(text, sizeof text, "F%03d     TXT  %9d 10:00a 01-15-93", i, 100 + i);
        return text;
    }
    // `cells` attribute cells of `hex`, as row_attrs writes them.
    static std::string attrs(int cells, const char* hex) {
        std::string s;
        for (int i = 0; i < cells; ++i) s += hex;
        return s;
    }
    static std::string blank39() { return std::string(39, ' '); }

    // A list row: the left entry, the divider, a blank, the right entry (-1 for none).
    static std::string list_row(int left, int right) {
        return (left < 0 ? blank39() : line(left)) + "\xB3 " +
               (right < 0 ? blank39() : line(right));
    }

    // The whole list area with entries from..to-1 laid out as a page of `rows` rows.
    void expect_page(int from, int to) {
        const int rows = p.control.last_row - 5;
        for (int r = 0; r < rows; ++r) {
            const int left = from + r < to ? from + r : -1;
            const int right = from + rows + r < to ? from + rows + r : -1;
            EXPECT_EQ(video.row_text(2 + r), list_row(left, right)) << "row " << 2 + r;
        }
    }

    // The screen positions (row, col) of every entry drawn in the cursor colour.
    std::vector<std::pair<int, int>> highlights() const {
        std::vector<std::pair<int, int>> at;
        for (int row = 2; row <= p.control.last_row - 4; ++row)
            for (int col : {0, 41})
                if (video.cell(row, col).attr == cursor && video.cell(row, col + 38).attr == cursor)
                    at.emplace_back(row, col);
        return at;
    }

    // The index of the file shown at a screen position, from its name on the screen.
    int shown_at(int row, int col) const {
        const std::string text = video.row_text(row).substr(col, 4);
        if (text[0] != 'F') return -1;
        return std::stoi(text.substr(1));
    }

    // The one highlighted entry by its name on the screen; -1 for none, -2 for several.
    int highlighted() const {
        const auto at = highlights();
        if (at.empty()) return -1;
        if (at.size() > 1) return -2;
        return shown_at(at[0].first, at[0].second);
    }

    // How many entries of the list area are drawn in `attr`.
    int entries_in(uint8_t attr) const {
        int n = 0;
        for (int row = 2; row <= p.control.last_row - 4; ++row)
            for (int col : {0, 41})
                if (video.cell(row, col).attr == attr && video.cell(row, col + 38).attr == attr &&
                    video.row_text(row).substr(col, 1) != " ")
                    ++n;
        return n;
    }
};

}  // namespace velk
