// One row of the stored table of edge cases (edge_table.inc): an operation,
// its operands by their fields, and the result the x87 gave.
#pragma once

#include <cstdint>

#include "numeric/operations.h"

struct EdgeRow {
  operations::Operation op;
  std::uint16_t aSignExponent;
  std::uint64_t aSignificand;
  std::uint16_t bSignExponent;  // 0 for an operation of one operand
  std::uint64_t bSignificand;
  operations::Result expected;
};
