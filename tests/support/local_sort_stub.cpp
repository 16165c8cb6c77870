// LOCAL ONLY, never committed: lets the scan tests link until the sort lands.
#include "table/sort.h"
namespace velk { void apply_sort(Program&) {} }
