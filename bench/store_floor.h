// The store-only floor of a pass, an instrument of the benchmark (never a
// path of the program): the stores of the program's pass without its tests.
// What a pass cannot go below on this machine, however its tests are made:
// each segment cleared as the x86 paths clear it (a string store; elsewhere
// memset), then the segment's marks replayed from a list of their cells,
// in the order the pass makes them, with the same segments for the same work
// array and segment length.
#pragma once

#include <cstdint>

// Works out the list for a work array at `cells` (the head of the pass
// depends on its alignment) and segments of at most segmentCells. Returns
// the number of marks listed (124,821 for a sound list).
std::int32_t PrepareStoreFloor(const std::int32_t* cells, std::int32_t segmentCells);

// One replay into the cells that PrepareStoreFloor was given: every cell
// cleared once, every mark of a pass made once. Returns 5133, the pass's
// count, so that it is timed and checked as a pass is.
std::int32_t StoreFloorPass(std::int32_t* cells);
