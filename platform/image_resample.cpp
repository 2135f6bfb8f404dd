#include "platform/image_resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <opencv2/core/utility.hpp>

namespace karvel {
namespace {

constexpr int kPrecisionBits = 22;
constexpr std::int32_t kHalf = std::int32_t{1} << (kPrecisionBits - 1);
constexpr double kLanczosA = 3.0;
// Sides of 2^52 pixels and more would leave no exact double for a pixel index.
constexpr double kMaxDisplayedSide = 4503599627370496.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) {
  if (x <= -kLanczosA || x >= kLanczosA) return 0.0;
  return sinc(x) * sinc(x / kLanczosA);
}

// Fixed-point weights of a run of displayed pixels along one axis.
struct AxisWeights {
  std::vector<std::int64_t> first;   // first source index of each displayed pixel
  std::vector<int> count;            // number of source pixels it reads
  std::vector<std::int32_t> weight;  // `stride` entries per displayed pixel
  int stride = 0;

  std::int64_t source_begin() const { return first.front(); }
  std::int64_t source_end() const { return first.back() + count.back(); }
};

// Weights of displayed pixels [out_begin, out_end) when `source_len` pixels are
// shown as `display_len`; the rule is the one stated in the header.
AxisWeights axis_weights(std::int64_t source_len, std::int64_t display_len, std::int64_t out_begin,
                         std::int64_t out_end) {
  const double scale = static_cast<double>(source_len) / static_cast<double>(display_len);
  const double filter_scale = std::max(scale, 1.0);
  const double support = kLanczosA * filter_scale;
  AxisWeights table;
  table.stride = static_cast<int>(std::ceil(support) * 2.0 + 1.0);
  const std::size_t n = static_cast<std::size_t>(out_end - out_begin);
  table.first.resize(n);
  table.count.resize(n);
  table.weight.assign(n * static_cast<std::size_t>(table.stride), 0);
  std::vector<double> w(static_cast<std::size_t>(table.stride));
  for (std::size_t k = 0; k < n; ++k) {
    const double i = static_cast<double>(out_begin + static_cast<std::int64_t>(k));
    const double center = (i + 0.5) * scale;
    // Source j is read when |j + 0.5 - center| < support.
    std::int64_t lo = static_cast<std::int64_t>(std::floor(center - support - 0.5)) + 1;
    std::int64_t hi = static_cast<std::int64_t>(std::ceil(center + support - 0.5));
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, source_len);
    double sum = 0.0;
    int m = 0;
    for (std::int64_t j = lo; j < hi && m < table.stride; ++j, ++m) {
      w[static_cast<std::size_t>(m)] = lanczos3((static_cast<double>(j) + 0.5 - center) / filter_scale);
      sum += w[static_cast<std::size_t>(m)];
    }
    table.first[k] = lo;
    table.count[k] = m;
    std::int32_t* out = &table.weight[k * static_cast<std::size_t>(table.stride)];
    for (int t = 0; t < m; ++t) {
      const double normalised = sum != 0.0 ? w[static_cast<std::size_t>(t)] / sum : 0.0;
      out[t] = static_cast<std::int32_t>(std::nearbyint(normalised * (1 << kPrecisionBits)));
    }
  }
  return table;
}

std::uint8_t to_byte(std::int32_t acc) {
  const std::int32_t v = acc >> kPrecisionBits;
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(v, 0, 255));
}

// One row along x: `src` holds pixels of source columns from `src_col0` on.
void horizontal_row(const std::uint8_t* src, std::int64_t src_col0, const AxisWeights& wx,
                    std::uint8_t* dst) {
  const std::size_t n = wx.first.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = src + (wx.first[i] - src_col0) * 3;
    const std::int32_t* w = &wx.weight[i * static_cast<std::size_t>(wx.stride)];
    std::int32_t b = kHalf, g = kHalf, r = kHalf;
    for (int t = 0; t < wx.count[i]; ++t, p += 3) {
      b += w[t] * p[0];
      g += w[t] * p[1];
      r += w[t] * p[2];
    }
    dst[3 * i] = to_byte(b);
    dst[3 * i + 1] = to_byte(g);
    dst[3 * i + 2] = to_byte(r);
  }
}

// acc[c] += w * src[c]: the inner loop of the vertical pass, where the time
// goes when zoomed out; a wider vector unit is used where the processor has one.
__attribute__((target_clones("avx2", "default"))) void accumulate_row(std::int32_t* acc,
                                                                     const std::uint8_t* src,
                                                                     std::int32_t w, std::size_t n) {
  for (std::size_t c = 0; c < n; ++c) acc[c] += w * src[c];
}

// One displayed row along y: rows(k) gives the bytes of source row first + k.
template <class RowAt>
void vertical_row(RowAt rows, const std::int32_t* w, int count, std::size_t bytes,
                  std::vector<std::int32_t>& acc, std::uint8_t* dst) {
  acc.assign(bytes, kHalf);
  std::int32_t* a = acc.data();
  for (int t = 0; t < count; ++t) accumulate_row(a, rows(t), w[t], bytes);
  for (std::size_t c = 0; c < bytes; ++c) dst[c] = to_byte(a[c]);
}

// Visible displayed range [begin, end) along one axis, or an empty range.
struct Span {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  std::int64_t origin = 0;  // canvas pixel of displayed pixel 0
};

// The toolkit places an image item at its coordinate rounded half away from zero.
std::int64_t canvas_origin(double offset) {
  return static_cast<std::int64_t>(offset + (offset >= 0.0 ? 0.5 : -0.5));
}

Span visible_span(std::int64_t display_len, double offset, int canvas_len) {
  Span s;
  // Far beyond any canvas: nothing can be visible, and the cast must stay exact.
  if (std::fabs(offset) >= kMaxDisplayedSide) return s;
  s.origin = canvas_origin(offset);
  s.begin = std::max<std::int64_t>(0, -s.origin);
  s.end = std::min<std::int64_t>(display_len, static_cast<std::int64_t>(canvas_len) - s.origin);
  if (s.end < s.begin) s.end = s.begin;
  return s;
}

}  // namespace

std::optional<DisplayedSize> displayed_size(int width, int height, double zoom) {
  if (width < 1 || height < 1 || !std::isfinite(zoom) || !(zoom > 0.0)) return std::nullopt;
  const double w = std::floor(static_cast<double>(width) * zoom);
  const double h = std::floor(static_cast<double>(height) * zoom);
  if (w >= kMaxDisplayedSide || h >= kMaxDisplayedSide) return std::nullopt;
  DisplayedSize size;
  size.width = std::max<std::int64_t>(1, static_cast<std::int64_t>(w));
  size.height = std::max<std::int64_t>(1, static_cast<std::int64_t>(h));
  return size;
}

std::optional<ViewportRect> visible_rect(int width, int height, double zoom, double offset_x, double offset_y,
                                         int canvas_width, int canvas_height) {
  if (canvas_width < 1 || canvas_height < 1) return std::nullopt;
  if (!std::isfinite(offset_x) || !std::isfinite(offset_y)) return std::nullopt;
  const auto size = displayed_size(width, height, zoom);
  if (!size) return std::nullopt;
  const Span sx = visible_span(size->width, offset_x, canvas_width);
  const Span sy = visible_span(size->height, offset_y, canvas_height);
  if (sx.end <= sx.begin || sy.end <= sy.begin) return std::nullopt;
  ViewportRect r;
  r.display_x = sx.begin;
  r.display_y = sy.begin;
  r.width = static_cast<int>(sx.end - sx.begin);
  r.height = static_cast<int>(sy.end - sy.begin);
  r.canvas_x = sx.origin + sx.begin;
  r.canvas_y = sy.origin + sy.begin;
  return r;
}

cv::Mat resample_rect(const cv::Mat& drawing, double zoom, const ViewportRect& rect) {
  const auto size = displayed_size(drawing.cols, drawing.rows, zoom);
  CV_Assert(size && drawing.type() == CV_8UC3 && rect.width > 0 && rect.height > 0);
  const AxisWeights wx = axis_weights(drawing.cols, size->width, rect.display_x, rect.display_x + rect.width);
  const AxisWeights wy = axis_weights(drawing.rows, size->height, rect.display_y, rect.display_y + rect.height);
  const int out_w = rect.width;
  const int out_h = rect.height;
  cv::Mat out(out_h, out_w, CV_8UC3);
  const std::size_t out_bytes = static_cast<std::size_t>(out_w) * 3;
  if (zoom >= 1.0) {
    // Horizontal first, on the few source rows the visible rows read.
    const int row0 = static_cast<int>(wy.source_begin());
    const int rows = static_cast<int>(wy.source_end() - wy.source_begin());
    cv::Mat across(rows, out_w, CV_8UC3);
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
      for (int y = range.start; y < range.end; ++y) {
        horizontal_row(drawing.ptr<std::uint8_t>(row0 + y), 0, wx, across.ptr<std::uint8_t>(y));
      }
    });
    cv::parallel_for_(cv::Range(0, out_h), [&](const cv::Range& range) {
      std::vector<std::int32_t> acc;
      for (int r = range.start; r < range.end; ++r) {
        const int first = static_cast<int>(wy.first[static_cast<std::size_t>(r)]) - row0;
        vertical_row([&](int t) { return across.ptr<std::uint8_t>(first + t); },
                     &wy.weight[static_cast<std::size_t>(r) * static_cast<std::size_t>(wy.stride)],
                     wy.count[static_cast<std::size_t>(r)], out_bytes, acc, out.ptr<std::uint8_t>(r));
      }
    });
  } else {
    // Vertical first, one displayed row at a time over the source columns the
    // visible columns read, so no intermediate image of source width is kept.
    const std::int64_t col0 = wx.source_begin();
    const std::size_t src_bytes = static_cast<std::size_t>(wx.source_end() - col0) * 3;
    cv::parallel_for_(cv::Range(0, out_h), [&](const cv::Range& range) {
      std::vector<std::int32_t> acc;
      std::vector<std::uint8_t> line(src_bytes);
      for (int r = range.start; r < range.end; ++r) {
        const int first = static_cast<int>(wy.first[static_cast<std::size_t>(r)]);
        vertical_row([&](int t) { return drawing.ptr<std::uint8_t>(first + t) + col0 * 3; },
                     &wy.weight[static_cast<std::size_t>(r) * static_cast<std::size_t>(wy.stride)],
                     wy.count[static_cast<std::size_t>(r)], src_bytes, acc, line.data());
        horizontal_row(line.data(), col0, wx, out.ptr<std::uint8_t>(r));
      }
    });
  }

  return out;
}

std::optional<ViewportTile> resample_viewport(const cv::Mat& drawing, double zoom, double offset_x,
                                              double offset_y, int canvas_width, int canvas_height) {
  if (drawing.empty() || drawing.type() != CV_8UC3) return std::nullopt;
  const auto rect = visible_rect(drawing.cols, drawing.rows, zoom, offset_x, offset_y, canvas_width, canvas_height);
  if (!rect) return std::nullopt;
  ViewportTile tile;
  tile.pixels = resample_rect(drawing, zoom, *rect);
  tile.display_x = rect->display_x;
  tile.display_y = rect->display_y;
  tile.canvas_x = rect->canvas_x;
  tile.canvas_y = rect->canvas_y;
  return tile;
}

}  // namespace karvel
