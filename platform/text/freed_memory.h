// A program that fills long lists again and again (one client's thousands of
// rows, a window refilled) keeps what it freed for the next list, rather than
// handing it back to the system at once: taken back, every page costs a
// fault, which can double a refill. Called once, first thing in main().
#pragma once

#include <malloc.h>

namespace text {

inline void keepFreedMemory()
{
    // A list of up to 32 MB comes from the heap, not a mapping of its own,
    // and up to 256 MB freed at the heap's top stays for the next: never more
    // than the most the program held at once.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

} // namespace text
