// Repaint of the main window's canvas on an A0 scan at 300 dpi (14043 x 9933)
// with 2000 stations and 2000 shots, in a 1680 x 980 canvas. Run under a virtual
// display:
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/bench_repaint_bench
// Every repaint is followed by the toolkit's idle work, so the time includes
// putting the photo and the items on screen. Peak memory is the process's high
// water mark (VmHWM), printed at the end beside the drawing's own size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/dornel_app.h"
#include "platform/tcl_bridge.h"

namespace {

constexpr int kWidth = 14043;
constexpr int kHeight = 9933;
constexpr int kCanvasW = 1680;
constexpr int kCanvasH = 980;

long long vm_hwm_kb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}

struct Scene {
  std::unique_ptr<karvel::TclInterp> tk;
  std::unique_ptr<karvel::DornelAppV5> app;
  long long hwm_before_drawing_kb = 0;

  Scene() {
    tk = karvel::TclInterp::create_with_tk();
    app = std::make_unique<karvel::DornelAppV5>(*tk);
    tk->update();
    // Size the root so that the canvas itself is 1680 x 980.
    for (int pass = 0; pass < 3; ++pass) {
      const long long cw = tk->call_int({"winfo", "width", app->canvas});
      const long long ch = tk->call_int({"winfo", "height", app->canvas});
      const long long rw = tk->call_int({"winfo", "width", app->root});
      const long long rh = tk->call_int({"winfo", "height", app->root});
      tk->call({"wm", "geometry", app->root,
                std::to_string(rw + kCanvasW - cw) + "x" + std::to_string(rh + kCanvasH - ch)});
      tk->update();
    }
    hwm_before_drawing_kb = vm_hwm_kb();

    // A scan-like drawing: paper with noise and ink lines every few pixels.
    cv::Mat drawing(kHeight, kWidth, CV_8UC3);
    cv::randu(drawing, cv::Scalar(200, 200, 200), cv::Scalar(256, 256, 256));
    for (int x = 0; x < kWidth; x += 37) drawing.col(x).setTo(cv::Scalar(30, 30, 30));
    for (int y = 0; y < kHeight; y += 41) drawing.row(y).setTo(cv::Scalar(30, 30, 30));
    app->image_path = "a0_300dpi.png";
    app->original_image = std::move(drawing);

    std::mt19937 rng(42);
    std::uniform_real_distribution<double> ux(0, kWidth), uy(0, kHeight);
    for (int i = 0; i < 2000; ++i) app->station_coords.set(std::to_string(i), {ux(rng), uy(rng)});
    for (int i = 1; i < 2000; ++i) app->manual_segments.push_back({std::to_string(i - 1), std::to_string(i)});
    app->manual_segments.push_back({"1999", "0"});
    const karvel::Point p0 = *app->station_coords.find("0");
    app->entry_point = karvel::EntryPoint{p0.x, p0.y, 45.0, 5.0};
    app->current_depart_name = "1999";
  }

  // The view centred on the drawing's middle.
  void centre(double zoom) {
    app->zoom = zoom;
    app->offset_x = kCanvasW / 2.0 - kWidth / 2.0 * zoom;
    app->offset_y = kCanvasH / 2.0 - kHeight / 2.0 * zoom;
  }

  void repaint() {
    app->_redraw();
    tk->call({"update", "idletasks"});
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// A repaint that must compute its pixels: a new view (zooming, the first paint).
void BM_RepaintNewView(benchmark::State& state) {
  Scene& s = scene();
  const double zoom = static_cast<double>(state.range(0)) / 10.0;
  s.centre(zoom);
  for (auto _ : state) {
    s.app->_shown_drawing.reset();
    s.repaint();
  }
  state.SetLabel("zoom " + std::to_string(zoom));
}
BENCHMARK(BM_RepaintNewView)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// A repaint at an unchanged view (a click that adds a station, a preference).
void BM_RepaintSameView(benchmark::State& state) {
  Scene& s = scene();
  const double zoom = static_cast<double>(state.range(0)) / 10.0;
  s.centre(zoom);
  s.repaint();
  for (auto _ : state) s.repaint();
  state.SetLabel("zoom " + std::to_string(zoom));
}
BENCHMARK(BM_RepaintSameView)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Dragging at zoom 8: every step moves the view by a few pixels.
void BM_PanZoom8(benchmark::State& state) {
  Scene& s = scene();
  s.centre(8.0);
  int step = 0;
  for (auto _ : state) {
    s.app->offset_x += (step % 200 < 100) ? 7.0 : -7.0;
    s.app->offset_y += (step % 160 < 80) ? 3.0 : -3.0;
    ++step;
    s.repaint();
  }
}
BENCHMARK(BM_PanZoom8)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The overlay alone (no drawing pixels), to tell the two costs apart.
void BM_OverlayOnly(benchmark::State& state) {
  Scene& s = scene();
  s.centre(1.0);
  s.repaint();
  for (auto _ : state) s.repaint();
}
BENCHMARK(BM_OverlayOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The drawing's pixels alone (the survey set aside), at a new view each time.
void BM_DrawingOnlyNewView(benchmark::State& state) {
  Scene& s = scene();
  const double zoom = static_cast<double>(state.range(0)) / 10.0;
  s.centre(zoom);
  karvel::StationMap stations;
  std::vector<karvel::ManualSegment> shots;
  std::optional<karvel::EntryPoint> entry;
  std::swap(stations, s.app->station_coords);
  std::swap(shots, s.app->manual_segments);
  std::swap(entry, s.app->entry_point);
  for (auto _ : state) {
    s.app->_shown_drawing.reset();
    s.repaint();
  }
  std::swap(stations, s.app->station_coords);
  std::swap(shots, s.app->manual_segments);
  std::swap(entry, s.app->entry_point);
  state.SetLabel("zoom " + std::to_string(zoom));
}
BENCHMARK(BM_DrawingOnlyNewView)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The items alone, without letting the toolkit draw them.
void BM_OverlayItemsOnly(benchmark::State& state) {
  Scene& s = scene();
  s.centre(1.0);
  s.repaint();
  for (auto _ : state) s.app->_redraw();
  s.tk->call({"update", "idletasks"});
}
BENCHMARK(BM_OverlayItemsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Scene& s = scene();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double drawing_mb = static_cast<double>(kWidth) * kHeight * 3 / (1024.0 * 1024.0);
  const double peak_mb = static_cast<double>(vm_hwm_kb()) / 1024.0;
  const double base_mb = static_cast<double>(s.hwm_before_drawing_kb) / 1024.0;
  std::printf("canvas %lld x %lld\n", s.tk->call_int({"winfo", "width", s.app->canvas}),
              s.tk->call_int({"winfo", "height", s.app->canvas}));
  std::printf("peak memory %.0f MiB: window before the drawing %.0f MiB, drawing %.0f MiB, "
              "repaint beyond both %.0f MiB\n",
              peak_mb, base_mb, drawing_mb, peak_mb - base_mb - drawing_mb);
  return 0;
}
