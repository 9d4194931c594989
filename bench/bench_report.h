// The benchmark's report as text: the table of its rows, the warnings about
// wide spreads, the legend, and the durations of its progress lines. Plain
// C++, so that it is tested on its own (tests/bench) and builds for Windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a row times.
enum class BenchRowKind {
  kPath,       // a path of the program's pass, in this process
  kCommand,    // another program's pass, run by a command (e.g. the WebAssembly build under node)
  kFloor,      // the store-only floor
  kReference,  // the plain loop
};

// One row of the table: per round, the time of a round's passes and its
// ratios to the reference and to the floor of the same round.
struct BenchRow {
  std::string name;
  BenchRowKind kind;
  bool chosen;                       // the path the program takes on this machine
  std::string legend;                // what the row is, one line
  std::vector<double> milliseconds;  // a round's passes, per round
  std::vector<double> ratio;         // to the reference, per round
  std::vector<double> floorRatio;    // to the floor, per round
};

// A row whose times spread (slowest - fastest) over more than this part of
// their median gets a warning under the table.
constexpr double kSpreadWarningPart = 0.10;

double Median(std::vector<double> values);

// The table: a line of headers, a line of their units, a line per row, every
// column as wide as its widest cell, the numbers right-aligned under the end
// of their headers; the chosen path's name marked " *". Per row: the median
// time, the spread (slowest - fastest) in percent of it, the median per pass
// (`passes` a round) and per marking store (`marksPerPass` a pass), and the
// ratios' medians and ranges.
std::string FormatTable(const std::vector<BenchRow>& rows, std::int32_t passes,
                        std::int32_t marksPerPass);

// A line per row whose spread exceeds kSpreadWarningPart of its median;
// empty if none does.
std::string SpreadWarnings(const std::vector<BenchRow>& rows);

// A line per row, its name and its legend, the names padded to one width;
// and, if a row is chosen, what the mark means.
std::string FormatLegend(const std::vector<BenchRow>& rows);

// A duration for a person: "40 s", "3 min 10 s" (rounded to 10 s from 1 min
// on), "1 h 5 min".
std::string FormatDuration(double seconds);
