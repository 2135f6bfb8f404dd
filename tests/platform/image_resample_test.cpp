// The viewport resample must show exactly the pixels of the whole displayed
// drawing. The reference below resamples the whole drawing the plain way, pixel
// by pixel from the rule written in the header, and the visible part is compared
// with a crop of it, bit for bit.
#include "platform/image_resample.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace karvel {
namespace {

double ref_lanczos(double x) {
  if (std::fabs(x) >= 3.0) return 0.0;
  auto sinc = [](double t) { return t == 0.0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t); };
  return sinc(x) * sinc(x / 3.0);
}

// Fixed-point weights for displayed pixel i: (source index, weight) pairs.
std::vector<std::pair<int, std::int64_t>> ref_weights(int n, std::int64_t m, std::int64_t i) {
  const double s = static_cast<double>(n) / static_cast<double>(m);
  const double fs = s > 1.0 ? s : 1.0;
  const double support = 3.0 * fs;
  const double c = (static_cast<double>(i) + 0.5) * s;
  std::vector<std::pair<int, double>> raw;
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    if (std::fabs(j + 0.5 - c) < support) {
      const double w = ref_lanczos((j + 0.5 - c) / fs);
      raw.emplace_back(j, w);
      sum += w;
    }
  }
  std::vector<std::pair<int, std::int64_t>> out;
  for (auto [j, w] : raw) out.emplace_back(j, static_cast<std::int64_t>(std::nearbyint(w / sum * (1 << 22))));
  return out;
}

std::uint8_t ref_byte(std::int64_t acc) {
  std::int64_t v = (acc + (std::int64_t{1} << 21)) >> 22;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Horizontal pass of the whole image to width m (64-bit sums: no overflow
// shortcut is shared with the code under test).
cv::Mat ref_horizontal(const cv::Mat& src, std::int64_t m) {
  cv::Mat out(src.rows, static_cast<int>(m), CV_8UC3);
  for (std::int64_t i = 0; i < m; ++i) {
    const auto w = ref_weights(src.cols, m, i);
    for (int y = 0; y < src.rows; ++y) {
      for (int ch = 0; ch < 3; ++ch) {
        std::int64_t acc = 0;
        for (auto [j, wj] : w) acc += wj * src.at<cv::Vec3b>(y, j)[ch];
        out.at<cv::Vec3b>(y, static_cast<int>(i))[ch] = ref_byte(acc);
      }
    }
  }
  return out;
}

cv::Mat ref_vertical(const cv::Mat& src, std::int64_t m) {
  cv::Mat out(static_cast<int>(m), src.cols, CV_8UC3);
  for (std::int64_t i = 0; i < m; ++i) {
    const auto w = ref_weights(src.rows, m, i);
    for (int x = 0; x < src.cols; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        std::int64_t acc = 0;
        for (auto [j, wj] : w) acc += wj * src.at<cv::Vec3b>(j, x)[ch];
        out.at<cv::Vec3b>(static_cast<int>(i), x)[ch] = ref_byte(acc);
      }
    }
  }
  return out;
}

cv::Mat ref_whole(const cv::Mat& src, double zoom) {
  const auto dw = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(src.cols * zoom)));
  const auto dh = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(src.rows * zoom)));
  if (zoom >= 1.0) return ref_vertical(ref_horizontal(src, dw), dh);
  return ref_horizontal(ref_vertical(src, dh), dw);
}

long ref_round(double v) { return static_cast<long>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

// A drawing with what makes resampling hard: noise, sharp thin lines, flat areas.
cv::Mat test_drawing(int w, int h, unsigned seed) {
  cv::Mat img(h, w, CV_8UC3);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      cv::Vec3b& p = img.at<cv::Vec3b>(y, x);
      if (x % 7 == 3 || y % 11 == 5) {
        p = cv::Vec3b(0, 0, 0);
      } else if (x < w / 3) {
        p = cv::Vec3b(255, 255, 255);
      } else {
        p = cv::Vec3b(static_cast<uchar>(byte(rng)), static_cast<uchar>(byte(rng)),
                      static_cast<uchar>(byte(rng)));
      }
    }
  }
  return img;
}

struct View {
  double zoom, ox, oy;
  int cw, ch;
};

class ViewportMatchesWholeResample : public ::testing::TestWithParam<View> {};

TEST_P(ViewportMatchesWholeResample, VisiblePixelsAreACropOfTheWholeDrawing) {
  const View v = GetParam();
  const cv::Mat src = test_drawing(53, 37, 7);
  const cv::Mat whole = ref_whole(src, v.zoom);
  const auto tile = resample_viewport(src, v.zoom, v.ox, v.oy, v.cw, v.ch);

  // Expected visible rectangle in displayed pixels.
  const long x0 = ref_round(v.ox), y0 = ref_round(v.oy);
  const long bx = std::max(0L, -x0), ex = std::min<long>(whole.cols, v.cw - x0);
  const long by = std::max(0L, -y0), ey = std::min<long>(whole.rows, v.ch - y0);
  if (ex <= bx || ey <= by) {
    EXPECT_FALSE(tile.has_value());
    return;
  }
  ASSERT_TRUE(tile.has_value());
  EXPECT_EQ(tile->display_x, bx);
  EXPECT_EQ(tile->display_y, by);
  EXPECT_EQ(tile->canvas_x, x0 + bx);
  EXPECT_EQ(tile->canvas_y, y0 + by);
  const cv::Mat expected = whole(cv::Rect(static_cast<int>(bx), static_cast<int>(by),
                                          static_cast<int>(ex - bx), static_cast<int>(ey - by)));
  ASSERT_EQ(tile->pixels.size(), expected.size());
  ASSERT_EQ(tile->pixels.type(), CV_8UC3);
  EXPECT_EQ(cv::norm(tile->pixels, expected, cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    VariedViews, ViewportMatchesWholeResample,
    ::testing::Values(
        View{1.0, 20.0, 20.0, 200, 200},     // at full size, all visible
        View{1.0, -10.4, -3.6, 30, 25},      // cropped on every side
        View{2.0, -100.0, 50.0, 40, 60},     // zoomed in, left part off-canvas
        View{3.7, -61.5, -12.5, 33, 41},     // half-pixel offsets round away from zero
        View{8.0, -250.0, -180.0, 64, 48},   // deep inside, both edges far away
        View{8.0, -400.0, -270.0, 64, 48},   // bottom-right corner of the drawing
        View{1.5, 3.2, 2.9, 500, 500},       // fractional magnification
        View{0.5, 0.0, 0.0, 20, 20},         // zoomed out, whole
        View{0.37, -4.0, -2.0, 9, 7},        // zoomed out, cropped
        View{0.1, 5.0, 5.0, 30, 30},         // strong reduction: wide support
        View{0.0005, 0.0, 0.0, 10, 10},      // one displayed pixel
        View{1.0, 300.0, 0.0, 100, 100},     // right of the canvas: nothing
        View{2.0, -200.0, 0.0, 100, 100}));  // left of the canvas: nothing

TEST(ResampleViewport, InvalidViewsDrawNothingAndRaiseNothing) {
  const cv::Mat src = test_drawing(10, 10, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { double zoom, ox, oy; int cw, ch; };
  for (const Case c : {Case{0.0, 0, 0, 50, 50}, Case{-1.0, 0, 0, 50, 50}, Case{nan, 0, 0, 50, 50},
                       Case{inf, 0, 0, 50, 50}, Case{1.0, nan, 0, 50, 50}, Case{1.0, 0, -inf, 50, 50},
                       Case{1.0, 1e300, 0, 50, 50}, Case{1.0, -1e300, 0, 50, 50},
                       Case{1.0, 0, 0, 0, 50}, Case{1.0, 0, 0, 50, -3}, Case{1e300, 0, 0, 50, 50}}) {
    EXPECT_NO_THROW({
      const auto tile = resample_viewport(src, c.zoom, c.ox, c.oy, c.cw, c.ch);
      EXPECT_FALSE(tile.has_value()) << c.zoom << " " << c.ox << " " << c.oy;
    });
  }
  EXPECT_FALSE(resample_viewport(cv::Mat(), 1.0, 0, 0, 10, 10).has_value());
  EXPECT_FALSE(resample_viewport(cv::Mat(5, 5, CV_8UC1, cv::Scalar(0)), 1.0, 0, 0, 10, 10).has_value());
}

TEST(ResampleViewport, HugeZoomStillComputesOnlyTheCanvas) {
  // A zoom no wheel reaches (from a hand-edited project): the displayed drawing
  // would be 10^10 pixels wide, yet only the canvas is computed.
  const cv::Mat src = test_drawing(40, 30, 3);
  const auto tile = resample_viewport(src, 1e9, -2.05e10, -1.05e10, 64, 32);
  ASSERT_TRUE(tile.has_value());
  EXPECT_EQ(tile->pixels.cols, 64);
  EXPECT_EQ(tile->pixels.rows, 32);
  // Deep inside one source pixel, every displayed pixel is that pixel's colour.
  const cv::Vec3b expected = src.at<cv::Vec3b>(10, 20);
  EXPECT_EQ(tile->pixels.at<cv::Vec3b>(0, 0), expected);
  EXPECT_EQ(tile->pixels.at<cv::Vec3b>(31, 63), expected);
}

TEST(ResampleViewport, ZoomOutKeepsAThinLineVisible) {
  // A one-pixel black line on white, reduced ten times: the widened support
  // gives it a tenth of its weight instead of letting it fall between samples.
  cv::Mat src(100, 200, CV_8UC3, cv::Scalar(255, 255, 255));
  src.col(104).setTo(cv::Scalar(0, 0, 0));
  const auto tile = resample_viewport(src, 0.1, 0, 0, 20, 10);
  ASSERT_TRUE(tile.has_value());
  int darkest = 255;
  for (int x = 0; x < tile->pixels.cols; ++x) darkest = std::min<int>(darkest, tile->pixels.at<cv::Vec3b>(5, x)[0]);
  EXPECT_LT(darkest, 240);
}

TEST(DisplayedSize, TruncatesAndKeepsAtLeastOnePixel) {
  struct Case { int w, h; double zoom; std::int64_t ew, eh; };
  for (const Case c : {Case{1000, 750, 0.1, 100, 75}, Case{1000, 750, 0.0005, 1, 1},
                       Case{333, 10, 1.5, 499, 15}, Case{14043, 9933, 8.0, 112344, 79464}}) {
    const auto s = displayed_size(c.w, c.h, c.zoom);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->width, c.ew);
    EXPECT_EQ(s->height, c.eh);
  }
  EXPECT_FALSE(displayed_size(10, 10, 0.0).has_value());
  EXPECT_FALSE(displayed_size(10, 10, -2.0).has_value());
  EXPECT_FALSE(displayed_size(10, 10, std::numeric_limits<double>::quiet_NaN()).has_value());
  EXPECT_FALSE(displayed_size(0, 10, 1.0).has_value());
}

}  // namespace
}  // namespace karvel
