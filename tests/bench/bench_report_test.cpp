// The benchmark's report as a reader meets it: columns that line up under
// their headers, the chosen path marked, ratio ranges from low to high, a warning exactly for the
// rows whose spread exceeds a tenth of their median, a legend whose lines keep their indent, and
// durations rounded for a person.
#include "bench_report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

BenchRow Row(const char* name, BenchRowKind kind, std::vector<double> milliseconds,
             bool chosen = false) {
  std::vector<double> ratios(milliseconds.size(), 0.9);
  return {name, kind, chosen, std::string("what ") + name + " is", milliseconds, ratios, ratios};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of a run with long and short names and numbers of many widths.
std::vector<BenchRow> SampleRows() {
  return {
      Row("plain", BenchRowKind::kPath, {4307.0, 4390.5, 5794.0, 4400.0, 4350.0}),
      Row("avx2", BenchRowKind::kPath, {950.0, 951.0, 949.5, 950.5, 952.0}, true),
      Row("wasm-simd128", BenchRowKind::kCommand, {1201.0, 1199.0, 1200.0, 1202.0, 1198.0}),
      Row("floor", BenchRowKind::kFloor, {801.0, 799.0, 800.0, 802.0, 798.0}),
      Row("reference", BenchRowKind::kReference, {10999.0, 11000.0, 11001.0, 11002.0, 10998.0}),
  };
}

TEST(BenchReportTest, EveryColumnLinesUpUnderItsHeader) {
  const std::vector<std::string> lines = Lines(FormatTable(SampleRows(), 50000, 124821));
  ASSERT_EQ(lines.size(), 2U + 5U);
  // The header line's columns: a name, then runs of words separated by at
  // least two spaces. Each header's end is its column's right edge (the
  // first column's start is its left edge).
  const std::string& header = lines[0];
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t gap = header.find("  ", at);
    const std::size_t end = gap == std::string::npos ? header.size() : gap;
    ends.push_back(end);
    at = header.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  ASSERT_EQ(ends.size(), 7U) << header;
  for (std::size_t row = 1; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size()) << "trailing blanks: " << line;
    // Every right-aligned cell ends where its header ends; a cell is
    // followed by a blank (or the end of the line).
    for (std::size_t c = 1; c < ends.size(); ++c) {
      ASSERT_LE(ends[c], line.size()) << "row " << row << ": " << line;
      EXPECT_NE(line[ends[c] - 1], ' ') << "column " << c << ", row " << row << ":\n" << line;
      if (ends[c] < line.size()) {
        EXPECT_EQ(line[ends[c]], ' ') << "column " << c << ", row " << row << ":\n" << line;
      }
    }
    if (row >= 2) {
      EXPECT_NE(line[0], ' ') << line;  // the names are left-aligned
    }
  }
  EXPECT_EQ(lines[1].substr(ends[1] - 2, 2), "ms");  // the units under their headers
}

TEST(BenchReportTest, TheChosenPathIsMarkedAndTheRatiosThatDoNotApplyAreDashes) {
  const std::vector<std::string> lines = Lines(FormatTable(SampleRows(), 50000, 124821));
  EXPECT_EQ(lines[3].rfind("avx2 *", 0), 0U) << lines[3];
  for (std::size_t row : {2U, 4U, 5U, 6U}) {
    EXPECT_EQ(lines[row].find('*'), std::string::npos) << lines[row];
  }
  // The floor is not divided by itself, nor the reference.
  EXPECT_EQ(lines[5].substr(lines[5].size() - 1), "-") << lines[5];
  EXPECT_NE(lines[6].find(" - "), std::string::npos) << lines[6];
  // 950.5 ms for 50,000 passes: 19.01 us a pass, 0.152 ns a mark.
  EXPECT_NE(lines[3].find(" 19.01 "), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find(" 0.152 "), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("0.900 (0.90-0.90)"), std::string::npos) << lines[3];
  // plain: (5794 - 4307) / 4390.5.
  EXPECT_NE(lines[2].find(" 33.9 "), std::string::npos) << lines[2];
}

TEST(BenchReportTest, ARatioCellIsItsMedianAndItsRangeSmallestToLargest) {
  // Rounds in no order, the smallest and largest in the middle; the floor
  // ratios another set, so that the two columns cannot be mixed up.
  BenchRow row = Row("sse2", BenchRowKind::kPath, {1.0, 1.0, 1.0, 1.0, 1.0});
  row.ratio = {0.82, 0.80, 0.83, 0.81, 0.815};
  row.floorRatio = {1.12, 1.25, 1.10, 1.16, 1.14};
  const std::vector<std::string> lines = Lines(FormatTable(
      {row, Row("floor", BenchRowKind::kFloor, {1.0, 1.0, 1.0, 1.0, 1.0})}, 50000, 124821));
  EXPECT_NE(lines[2].find("  0.815 (0.80-0.83)  1.140 (1.10-1.25)"), std::string::npos) << lines[2];
}

TEST(BenchReportTest, AWarningForEachRowWhoseSpreadExceedsATenthOfItsMedian) {
  struct Case {
    std::vector<double> milliseconds;
    bool warned;
  };
  const Case cases[] = {
      {{100.0, 95.0, 105.0}, false},          // a spread of exactly a tenth
      {{100.0, 95.0, 105.01}, true},          // just over
      {{100.0, 100.0, 100.0, 100.0}, false},  // none
      {{4307.0, 4400.0, 5794.0}, true},       // the busy machine of the report
      {{95.0, 100.0, 104.0, 105.1}, false},   // an even count: the median is 102, not 100
      {{94.5, 96.0, 100.0, 104.5}, true},     // the median is 98, not 100
  };
  for (const Case& test : cases) {
    const std::vector<BenchRow> rows = {Row("sse2", BenchRowKind::kPath, test.milliseconds),
                                        Row("floor", BenchRowKind::kFloor, {1.0, 1.0, 1.0})};
    const std::string warnings = SpreadWarnings(rows);
    EXPECT_EQ(warnings.find("warning: sse2's") != std::string::npos, test.warned)
        << test.milliseconds.back() << "\n"
        << warnings;
    EXPECT_EQ(warnings.find("floor"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.empty(), !test.warned) << warnings;
  }
  const std::string busy = SpreadWarnings(SampleRows());
  EXPECT_NE(
      busy.find("warning: plain's times spread over 34 % of their median (4307.0 .. 5794.0 ms)."),
      std::string::npos)
      << busy;
  EXPECT_EQ(Lines(busy).size(), 4U) << busy;  // plain's line and the advice
}

TEST(BenchReportTest, TheLegendNamesEveryRowAndKeepsItsIndent) {
  std::vector<BenchRow> rows = SampleRows();
  rows[0].legend = "first line\nsecond line";
  const std::vector<std::string> lines = Lines(FormatLegend(rows));
  ASSERT_EQ(lines.size(), 7U);  // five rows, plain's second line, the mark
  EXPECT_EQ(lines[0], "plain         first line");
  EXPECT_EQ(lines[1], "              second line");
  EXPECT_EQ(lines[2], "avx2          what avx2 is");
  EXPECT_EQ(lines[6].rfind("*             the path the program takes", 0), 0U) << lines[6];
  rows[1].chosen = false;
  EXPECT_EQ(FormatLegend(rows).find('*'), std::string::npos);
}

TEST(BenchReportTest, DurationsAreRoundedForAPerson) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0.2, "1 s"},    {40.4, "40 s"},        {59.4, "59 s"},        {59.6, "1 min"},
      {64.0, "1 min"}, {65.0, "1 min 10 s"},  {190.0, "3 min 10 s"}, {3594.0, "59 min 50 s"},
      {3596.0, "1 h"}, {3900.0, "1 h 5 min"},
  };
  for (const Case& test : cases) EXPECT_EQ(FormatDuration(test.seconds), test.text) << test.seconds;
}

}  // namespace
