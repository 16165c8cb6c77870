// The BIOS scan codes of the keys the program reads: the number the keyboard service gives for
// each key in its low byte (read_key), whatever the character. The key table, the console's
// line input, the deletion question, the help pages and the tests name keys by these.
#pragma once

namespace velk {

enum ScanCode : int {
    k_none = 0,  // a character typed with no key of its own (an ALT+number code, a UTF-8 one)
    k_esc = 1,
    k_percent = 6,  // the 5 % key
    k_plus = 13,    // the = + key
    k_backspace = 14,
    k_tab = 15,
    k_w = 17,
    k_e = 18,
    k_r = 19,
    k_t = 20,
    k_y = 21,
    k_u = 22,
    k_i = 23,
    k_p = 25,
    k_enter = 28,
    k_a = 30,
    k_s = 31,
    k_d = 32,
    k_f = 33,
    k_l = 38,
    k_x = 45,
    k_c = 46,
    k_v = 47,
    k_n = 49,
    k_space = 57,
    k_f1 = 59,
    k_home = 71,
    k_up = 72,
    k_pgup = 73,
    k_left = 75,
    k_right = 77,
    k_end = 79,
    k_down = 80,
    k_pgdn = 81,
    k_del = 83,
};

}  // namespace velk
