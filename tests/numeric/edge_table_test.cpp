// The software arithmetic against the stored x87 results of the edge cases
// (edge_table.inc, written on x86 by tools/edge_table/write_edge_table.cpp).
// This is the check that runs on every processor; on x86 the table is also
// held to the x87 itself, so that a stale table cannot pass.
#include "numeric/edge_table.h"

#include <gtest/gtest.h>

#include "numeric/extended.h"
#include "numeric/operations.h"
#include "numeric/x87_oracle.h"

namespace {

using operations::Operation;

constexpr EdgeRow kEdges[] = {
#include "numeric/edge_table.inc"
};

Extended OperandA(const EdgeRow& row) {
  return ValueOf(ExtendedBits{row.aSignificand, row.aSignExponent});
}

Extended OperandB(const EdgeRow& row) {
  return ValueOf(ExtendedBits{row.bSignificand, row.bSignExponent});
}

TEST(EdgeTable, SoftwareGivesTheStoredX87Results) {
  for (const EdgeRow& row : kEdges) {
    const operations::Result got = operations::Software(row.op, OperandA(row), OperandB(row));
    EXPECT_EQ(operations::Hex(got), operations::Hex(row.expected))
        << operations::Describe(row.op, OperandA(row), OperandB(row));
  }
}

// Every operation has rows: a table that lost one would pass silently.
TEST(EdgeTable, CoversEveryOperation) {
  for (int op = 0; op < static_cast<int>(Operation::kCount); ++op) {
    bool found = false;
    for (const EdgeRow& row : kEdges) found = found || static_cast<int>(row.op) == op;
    EXPECT_TRUE(found) << operations::kNames[op];
  }
}

#if SIEVEBENCH_HAS_X87
TEST(EdgeTable, StoredResultsAreTheX87s) {
  for (const EdgeRow& row : kEdges) {
    const operations::Result x87 = x87::Hardware(row.op, OperandA(row), OperandB(row));
    EXPECT_EQ(operations::Hex(x87), operations::Hex(row.expected))
        << operations::Describe(row.op, OperandA(row), OperandB(row));
  }
}
#else
TEST(EdgeTable, StoredResultsAreTheX87s) {
  GTEST_SKIP() << "no x87 on this processor to hold the stored results to";
}
#endif

}  // namespace
