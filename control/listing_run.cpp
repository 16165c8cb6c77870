// The listing to standard output: start-up runs as for the screen, over a screen that nobody
// sees, with its messages on the console; the scan's table-full warning waits for no key.
// The listing itself is the listing writer's, with no page breaks.
#include "control/listing_run.h"

#include "control/startup.h"
#include "listing/listing.h"

namespace velk {

int list_to_standard_output(Program& p, int argc, const char* const* argv, TextHandle out) {
    p.control.listing_only = 1;
    try {
        start_up(p, argc, argv);
    } catch (const ProgramExit& exit) {
        p.platform.dos.close_text(out);
        return exit.code;
    }
    write_listing_text(p, out);
    return p.platform.dos.close_text(out) == 0 ? exit_normal : exit_failure;
}

}  // namespace velk
