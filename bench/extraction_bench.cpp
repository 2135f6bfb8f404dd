// Timings of the extraction library on a 5000 x 5000 drawing of crossing
// strokes (about 300 000 skeleton pixels). Not a test: run in Release.
#include <benchmark/benchmark.h>

#include <random>

#include <opencv2/imgproc.hpp>

#include "calibration/dornel_core.h"

namespace {

using namespace karvel;

// The input of each stage of the extraction, prepared once so that a benchmark can time one stage
// without running those before it.
struct Drawing {
  cv::Mat ink;       // the strokes, whole
  cv::Mat skeleton;  // skeleton of the strokes with small cuts in them
  cv::Mat bridged;
  std::vector<Polyline> polylines;
};

// Built on the first call and then shared. Each benchmark calls it before its timing loop, so the
// costly preparation stays out of the measurements.
const Drawing& drawing() {
  static const Drawing d = [] {
    Drawing d;
    const int n = 5000;
    // The fixed seed makes runs comparable: with the same standard library, each one draws the
    // same strokes.
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> pos(0, n - 1), slope(-400, 400), width(4, 9);
    d.ink = cv::Mat::zeros(n, n, CV_8U);
    for (int k = 0; k < 30; ++k) {
      // Each round adds one mostly horizontal and one mostly vertical stroke, 60 in all, so that
      // they cross often. An end may fall outside the image, and OpenCV clips it.
      const int y = pos(rng), x = pos(rng);
      cv::line(d.ink, {0, y}, {n - 1, y + slope(rng)}, cv::Scalar(1), width(rng));
      cv::line(d.ink, {x, 0}, {x + slope(rng), n - 1}, cv::Scalar(1), width(rng));
    }
    cv::Mat cut = d.ink.clone();
    // Filled discs of radius 2, about 5 pixels across, can sever a thin stroke or pierce a wide
    // one. They go into a copy because the whole ink is needed below as support for the bridging.
    for (int k = 0; k < 3000; ++k) cv::circle(cut, {pos(rng), pos(rng)}, 2, cv::Scalar(0), -1);
    d.skeleton = mask_to_skeleton(cut);
    d.bridged = bridge_nearby_skeleton_gaps(d.skeleton, d.ink);
    d.polylines = skeleton_to_polylines(d.bridged, 0.0, 0.0, d.ink);
    return d;
  }();
  return d;
}

void BM_MaskToSkeleton(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(mask_to_skeleton(d.ink));
  state.counters["skeleton_px"] = cv::countNonZero(d.skeleton);
}

void BM_BridgeGaps(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(bridge_nearby_skeleton_gaps(d.skeleton, d.ink));
  // The difference of the two counts is the net number of pixels that bridging added.
  state.counters["bridge_px"] = cv::countNonZero(d.bridged) - cv::countNonZero(d.skeleton);
}

void BM_SkeletonToPolylinesWithSupport(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(skeleton_to_polylines(d.bridged, 0.0, 0.0, d.ink));
  state.counters["polylines"] = static_cast<double>(d.polylines.size());
}

void BM_SkeletonToMainPolyline(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) {
    // The reference point is the centre of the 5000-pixel drawing.
    benchmark::DoNotOptimize(skeleton_to_main_polyline(d.bridged, Point{2500.0, 2500.0}, 0.0, 0.0, d.ink));
  }
}

void BM_SkeletonToComponentWalks(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(skeleton_to_component_walks(d.bridged));
}

void BM_MergeNearbyPolylines(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(merge_nearby_polylines(d.polylines, d.ink));
}

// Starts from the same polylines as the benchmark above but passes no ink, so the two timings can
// be compared.
void BM_MergeNearbyPolylinesVirtual(benchmark::State& state) {
  const Drawing& d = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(merge_nearby_polylines_virtual(d.polylines));
}

BENCHMARK(BM_MaskToSkeleton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeGaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonToPolylinesWithSupport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonToMainPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonToComponentWalks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNearbyPolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNearbyPolylinesVirtual)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
