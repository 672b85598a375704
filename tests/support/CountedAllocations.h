#pragma once

// Linking this replaces the program's global operator new and delete: every allocation is counted,
// so a test or benchmark can see that a hot path allocates nothing, and one chosen allocation can
// be made to fail.
long Allocations();      // made so far in the whole process
long LiveAllocations();  // made and not yet freed
// Makes the allocation with this number (as Allocations() counts them) throw std::bad_alloc; -1
// for none.
void FailAllocation(long number);
