// Heap use of the C++ side of a benchmark: heap_count.cpp replaces the global
// operator new/delete of the executable it is linked into and counts bytes.
#pragma once

namespace bench {

long long HeapBytes();      // bytes allocated and not yet freed
long long HeapPeak();       // the most HeapBytes() reached since ResetHeapPeak()
void ResetHeapPeak();       // the peak starts again from HeapBytes()

}  // namespace bench
