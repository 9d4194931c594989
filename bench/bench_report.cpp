#include "bench_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename... Args>
std::string Text(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

double Smallest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

// A ratio's cell: its median over the rounds and its range.
std::string RatioCell(const std::vector<double>& ratios) {
  return Text("%.3f (%.2f-%.2f)", Median(ratios), Smallest(ratios), Largest(ratios));
}

// (slowest - fastest) / median.
double Spread(const std::vector<double>& milliseconds) {
  return (Largest(milliseconds) - Smallest(milliseconds)) / Median(milliseconds);
}

struct Column {
  const char* header;
  const char* unit;
  bool left;  // the names; every other column is right-aligned
};

constexpr Column kColumns[] = {
    {"row", "", true},
    {"median", "ms", false},
    {"spread", "%", false},
    {"per pass", "us", false},
    {"per mark", "ns", false},
    {"to reference", "x (range)", false},
    {"to floor", "x (range)", false},
};
constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
constexpr const char* kGap = "  ";

std::string Padded(const std::string& text, std::size_t width, bool left) {
  const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
  return left ? text + pad : pad + text;
}

// The lines of a table whose cells are given, each column padded to its
// widest cell; no spaces at the ends of the lines.
std::string Lay(const std::vector<std::vector<std::string>>& lines) {
  std::size_t widths[kColumnCount] = {};
  for (const auto& line : lines) {
    for (std::size_t c = 0; c < kColumnCount; ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  std::string text;
  for (const auto& line : lines) {
    std::string out;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (c > 0) out += kGap;
      out += Padded(line[c], widths[c], kColumns[c].left);
    }
    out.erase(out.find_last_not_of(' ') + 1);
    text += out + "\n";
  }
  return text;
}

}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string FormatTable(const std::vector<BenchRow>& rows, std::int32_t passes,
                        std::int32_t marksPerPass) {
  std::vector<std::vector<std::string>> lines(2);
  for (const Column& column : kColumns) {
    lines[0].emplace_back(column.header);
    lines[1].emplace_back(column.unit);
  }
  for (const BenchRow& row : rows) {
    const double median = Median(row.milliseconds);
    const double microsecondsPerPass = median * 1000.0 / passes;
    lines.push_back({
        row.name + (row.chosen ? " *" : ""),
        Text("%.1f", median),
        Text("%.1f", 100.0 * Spread(row.milliseconds)),
        Text("%.2f", microsecondsPerPass),
        Text("%.3f", microsecondsPerPass * 1000.0 / marksPerPass),
        row.kind == BenchRowKind::kReference ? "-" : RatioCell(row.ratio),
        row.kind == BenchRowKind::kFloor ? "-" : RatioCell(row.floorRatio),
    });
  }
  return Lay(lines);
}

std::string SpreadWarnings(const std::vector<BenchRow>& rows) {
  std::string text;
  for (const BenchRow& row : rows) {
    const double median = Median(row.milliseconds);
    const double spread = Largest(row.milliseconds) - Smallest(row.milliseconds);
    if (!(spread > kSpreadWarningPart * median)) continue;
    text += Text("warning: %s's times spread over %.0f %% of their median (%.1f .. %.1f ms).\n",
                 row.name.c_str(), 100.0 * spread / median, Smallest(row.milliseconds),
                 Largest(row.milliseconds));
  }
  if (!text.empty()) {
    text +=
        "         Other load on the machine, most likely: the ratios, taken within\n"
        "         each round, suffer less than the times; more rounds (--rounds) or\n"
        "         a quieter machine help.\n";
  }
  return text;
}

std::string FormatLegend(const std::vector<BenchRow>& rows) {
  std::size_t width = 0;
  bool chosen = false;
  for (const BenchRow& row : rows) {
    width = std::max(width, row.name.size());
    chosen = chosen || row.chosen;
  }
  std::string text;
  std::string indent(width + std::strlen(kGap) + 1, ' ');
  indent[0] = '\n';
  for (const BenchRow& row : rows) {
    std::string legend = row.legend;
    for (std::size_t at = legend.find('\n'); at != std::string::npos;
         at = legend.find('\n', at + indent.size())) {
      legend.replace(at, 1, indent);
    }
    text += Padded(row.name, width, true) + kGap + legend + "\n";
  }
  if (chosen) {
    text += Padded("*", width, true) + kGap +
            "the path the program takes on this machine: what its own run times\n";
  }
  return text;
}

std::string FormatDuration(double seconds) {
  if (seconds < 59.5) return Text("%.0f s", std::max(seconds, 1.0));
  const auto tens = static_cast<std::int64_t>(std::lround(seconds / 10.0));
  if (tens < 360) {
    const std::int64_t minutes = tens / 6;
    const std::int64_t rest = tens % 6 * 10;
    if (rest == 0) return Text("%d min", static_cast<int>(minutes));
    return Text("%d min %d s", static_cast<int>(minutes), static_cast<int>(rest));
  }
  const auto minutes = static_cast<std::int64_t>(std::lround(seconds / 60.0));
  if (minutes % 60 == 0) return Text("%d h", static_cast<int>(minutes / 60));
  return Text("%d h %d min", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
}
