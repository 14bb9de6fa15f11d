// Every allocation of the process is counted, so a frame can show that it allocates nothing.
#pragma once

#include <cstddef>

// How many times operator new has run in this process so far.
std::size_t AllocationCount();
