// A printing module built for the next version of the entry, for the test that
// the program refuses it. Its print does nothing: a program that called it
// anyway would show no message and print nothing.

#include "listings/print_entry.h"

namespace {

void PrintNothing(const PrintRequest&) {}

} // namespace

extern "C" __attribute__((visibility("default"))) const PrintEntry fendrel_print_entry{
    kPrintEntryVersion + 1, &PrintNothing, nullptr};
