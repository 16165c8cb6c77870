// Starts VELK: builds the program state over the terminal and the host filesystem and runs
// the two halves of main.
#include "app/run.h"

int main(int argc, char** argv) { return velk::run_velk(argc, argv); }
