// Project save/load and export builds on a network of 10 000 stations and
// 10 000 shots (one long series with a branch every hundred stations).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <cstdio>
#include <filesystem>

#include "files/exports.h"
#include "files/file_io.h"
#include "files/project_file.h"

namespace {

using namespace karvel;

// A synthetic project with every part filled in, so that saving and exporting go through points,
// entrance, scale, stations and shots.
struct BigNetwork {
  std::optional<std::string> image_path = std::string("scans/grande_cavite.png");
  std::vector<GeoRefPoint> gps{{"Col", 900.5, 100.25, 45.001, 5.001}, {"Pic", 20.0, 30.0, 44.999, 4.998}};
  std::optional<EntryPoint> entry = EntryPoint{400.0, 600.0, 45.0, 5.0};
  std::optional<ScaleInfo> scale = ScaleInfo{100, 500, 300, 500, 100, 500, 100, 300, 20.0, 20.0};
  StationMap stations;
  std::vector<ManualSegment> segments;
  std::string color = "Bleu", label = "Rouge";

  BigNetwork() {
    stations.set("0", {400.0, 600.0});
    std::string prev = "0";
    // Stations 1 to 9999 join station "0", which makes 10 000.
    for (int i = 1; i < 10000; ++i) {
      const std::string name = std::to_string(i);
      // x repeats every 97 stations while y falls steadily, so no two stations coincide: station
      // 100 lies at x = 409.411, y = 526.9.
      stations.set(name, {400.0 + (i % 97) * 3.137, 600.0 - i * 0.731});
      // Every hundredth station hangs on "0" and the next ones continue from it: shot 100 is "0"
      // to "100", shot 101 is "100" to "101".
      segments.push_back({i % 100 == 0 ? std::string("0") : prev, name});
      prev = name;
    }
    // The last shot closes a loop back to the start and brings the 9999 shots of the series to 10
    // 000.
    segments.push_back({"9999", "0"});
  }
  ProjectSnapshot snapshot() const {
    // The values are matched by position, so their order must follow the fields of
    // ProjectSnapshot.
    return {image_path, gps, entry, scale, stations, segments, 1.25, 20.0, -35.5, color, 3, label, 9, nullptr};
  }
  ExportState state() const { return {segments, stations, entry, scale, image_path}; }
};

const BigNetwork& network() {
  static const BigNetwork n;
  return n;
}

void BM_SaveProject(benchmark::State& st) {
  const BigNetwork& n = network();
  // The snapshot is taken inside the loop, so its cost is part of the timing.
  for (auto _ : st) benchmark::DoNotOptimize(build_project_document(n.snapshot()));
}
// The whole command's work: the document, then the file replaced (fsync included).
void BM_SaveProjectToFile(benchmark::State& st) {
  const BigNetwork& n = network();
  const std::string path = (std::filesystem::temp_directory_path() / "karvel_bench_project.json").string();
  for (auto _ : st) write_text_file_atomically(path, build_project_document(n.snapshot()));
  // Removed after the loop, outside the measured time.
  std::remove(path.c_str());
}
void BM_LoadProjectFromFile(benchmark::State& st) {
  const std::string path = (std::filesystem::temp_directory_path() / "karvel_bench_project_in.json").string();
  // Written once before timing starts; the loop measures reading and parsing only.
  write_text_file_atomically(path, build_project_document(network().snapshot()));
  for (auto _ : st) benchmark::DoNotOptimize(parse_project_document(read_whole_file(path)));
  std::remove(path.c_str());
}
void BM_LoadProject(benchmark::State& st) {
  const std::string text = build_project_document(network().snapshot());
  // Parses from memory, so the gap to BM_LoadProjectFromFile is the cost of reading the file.
  for (auto _ : st) benchmark::DoNotOptimize(parse_project_document(text));
  st.counters["bytes"] = static_cast<double>(text.size());
}
void BM_BuildKml(benchmark::State& st) {
  const BigNetwork& n = network();
  for (auto _ : st) benchmark::DoNotOptimize(build_kml(n.state(), "ffe78c31", 3, std::nullopt, 12.5));
}
void BM_BuildTrox(benchmark::State& st) {
  const BigNetwork& n = network();
  // The date is passed in as fixed text, so every iteration builds the same document.
  for (auto _ : st) benchmark::DoNotOptimize(build_trox(n.state(), 12.5, "21/12/2026"));
}

// Each benchmark is repeated five times and only the aggregates, such as mean and deviation, are
// printed, which makes noise from the disk or the system visible.
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveProjectToFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadProjectFromFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildKml)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildTrox)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
