// DXF output speed: LINE entities per second on one core, for whole-pixel
// coordinates (a run without correction) and for arbitrary doubles (a run
// with correction), written to a file in the temporary folder and to
// /dev/null. Both wall-clock and CPU time (user + system of this thread) are
// reported: on a shared machine the CPU figure is the steadier one.
// Usage: dxf_write_bench [entities] [folder]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "dxf/dxf_writer.h"

namespace {

struct Line {
  double x1, y1, x2, y2;
};

// Runs as a 4000-pixel-wide scan would give them.
std::vector<Line> wholePixelLines(std::size_t count) {
  std::vector<Line> lines(count);
  std::mt19937_64 rng(1);
  for (std::size_t i = 0; i < count; ++i) {
    const double start = static_cast<double>(rng() % 4000);
    const double row = static_cast<double>(5000 - i / 40 % 5000);
    lines[i] = {start, row, start + static_cast<double>(rng() % 50), row};
  }
  return lines;
}

// The same runs bent by a bilinear correction.
std::vector<Line> arbitraryLines(std::size_t count) {
  std::vector<Line> lines = wholePixelLines(count);
  auto bend_x = [](double x, double y) { return 0.2541 * x + 0.0013 * y + 1e-7 * x * y + 12.5; };
  auto bend_y = [](double x, double y) { return -0.0011 * x + 0.2539 * y - 2e-7 * x * y - 7.25; };
  for (Line& l : lines) {
    l = {bend_x(l.x1, l.y1), bend_y(l.x1, l.y1), bend_x(l.x2, l.y2), bend_y(l.x2, l.y2)};
  }
  return lines;
}

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Rate {
  double wall = 0;  // entities per second of elapsed time
  double cpu = 0;   // entities per second of this thread's CPU time
};

Rate entitiesPerSecond(const std::string& path, const std::vector<Line>& lines) {
  const double cpu_start = threadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  rl::DxfFile file(path);
  file.WriteDxfPrologue();
  for (const Line& l : lines) file.WriteDxfLine("0", l.x1, l.y1, l.x2, l.y2);
  file.WriteDxfEpilogue();
  file.close();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double n = static_cast<double>(lines.size());
  return {n / elapsed.count(), n / (threadCpuSeconds() - cpu_start)};
}

void Report(const char* what, const char* where, Rate best, std::uintmax_t bytes) {
  std::cout << what << " -> " << where << ": " << static_cast<long long>(best.wall / 1000.0)
            << " k entities/s wall, " << static_cast<long long>(best.cpu / 1000.0) << " k entities/s CPU";
  if (bytes != 0) std::cout << " (" << bytes / (1024 * 1024) << " MiB file)";
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  const std::string disk_file = (folder / ("rl_dxf_bench_" + std::to_string(::getpid()) + ".dxf")).string();

  struct Set {
    const char* name;
    std::vector<Line> lines;
  };
  const Set sets[] = {{"whole-pixel", wholePixelLines(count)}, {"arbitrary  ", arbitraryLines(count)}};
  constexpr int kRepeats = 3;
  for (const Set& set : sets) {
    for (const std::string& target : {disk_file, std::string("/dev/null")}) {
      Rate best;
      for (int i = 0; i < kRepeats; ++i) {
        const Rate r = entitiesPerSecond(target, set.lines);
        best = {std::max(best.wall, r.wall), std::max(best.cpu, r.cpu)};
      }
      const std::uintmax_t bytes = target == disk_file ? std::filesystem::file_size(target) : 0;
      Report(set.name, target == disk_file ? "disk file" : "/dev/null", best, bytes);
    }
  }
  std::filesystem::remove(disk_file);
  return 0;
}
