// A small survey network for the export and project tests: entrance at image
// (400, 600), 45° N 5° E; 10 pixels per metre, north up the image.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"
#include "files/exports.h"

namespace karvel::testing {

struct Network {
  std::vector<ManualSegment> segments;
  StationMap stations;
  std::optional<EntryPoint> entry = EntryPoint{400.0, 600.0, 45.0, 5.0};
  std::optional<ScaleInfo> scale = ScaleInfo{100, 500, 300, 500, 100, 500, 100, 300, 20.0, 20.0};
  std::optional<std::string> image_path = std::string("/data/topos/Grotte du Loup.v2.jpg");
  std::vector<GeoRefPoint> gps;

  ExportState state() const { return {segments, stations, entry, scale, image_path}; }
};

// Stations 0 (entrance), 1 (10 m north), 2 (10 m east of 1), "A&1" (10 m west
// of 1); shots 0→1, 1→2, 1→A&1.
inline Network small_network() {
  Network n;
  n.stations.set("0", {400.0, 600.0});
  n.stations.set("1", {400.0, 500.0});
  n.stations.set("2", {500.0, 500.0});
  n.stations.set("A&1", {300.0, 500.0});
  n.segments = {{"0", "1"}, {"1", "2"}, {"1", "A&1"}};
  n.gps = {{"Col", 900.0, 100.0, 45.001, 5.001}};
  return n;
}

inline std::string data_dir() {
  const char* d = std::getenv("KARVEL_TEST_DATA");
  return d ? std::string(d) + "/files" : std::string("tests/data/files");
}

inline std::string read_data_file(const std::string& name) {
  std::ifstream in(data_dir() + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace karvel::testing
