// Standard input, output and error as the program expects them at start.
#pragma once

namespace velk {

// Opens each of file descriptors 0 to 2 that is closed on /dev/null, so that no file the
// program opens later takes its place. main calls it first.
void prepare_standard_streams();

}  // namespace velk
