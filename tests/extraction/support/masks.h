// Small masks drawn as text ('#' or any character other than '.' and ' ' is
// ink) and seeded random masks for the differential tests.
#pragma once

#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "extraction/extraction_types.h"

namespace karvel {
// Readable failure messages for points and pixels.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace karvel

namespace karvel::testing {

inline cv::Mat mask_from_text(std::initializer_list<std::string> rows) {
  const int h = static_cast<int>(rows.size());
  const int w = h == 0 ? 0 : static_cast<int>(rows.begin()->size());
  cv::Mat m = cv::Mat::zeros(h, w, CV_8U);
  int y = 0;
  for (const std::string& row : rows) {
    for (int x = 0; x < w && x < static_cast<int>(row.size()); ++x) {
      if (row[x] != '.' && row[x] != ' ') m.at<uchar>(y, x) = 1;
    }
    ++y;
  }
  return m;
}

inline cv::Mat mask_from_pixels(int rows, int cols, std::initializer_list<Pixel> pixels) {
  cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
  for (const Pixel& p : pixels) m.at<uchar>(p.y, p.x) = 1;
  return m;
}

inline std::vector<Pixel> ink_pixels(const cv::Mat& m) {
  std::vector<Pixel> out;
  for (int x = 0; x < m.cols; ++x)
    for (int y = 0; y < m.rows; ++y)
      if (m.at<uchar>(y, x)) out.push_back({x, y});
  return out;
}

// A mask of random strokes of random widths, some blobs and some speckle.
inline cv::Mat random_stroke_mask(std::mt19937& rng, int rows, int cols, int strokes) {
  cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
  std::uniform_int_distribution<int> xs(-3, cols + 2), ys(-3, rows + 2), width(1, 5), kind(0, 9);
  for (int s = 0; s < strokes; ++s) {
    const int k = kind(rng);
    if (k < 7) {
      cv::line(m, {xs(rng), ys(rng)}, {xs(rng), ys(rng)}, cv::Scalar(1), width(rng));
    } else if (k < 9) {
      cv::circle(m, {xs(rng), ys(rng)}, width(rng) * 2, cv::Scalar(1), k == 7 ? -1 : 1);
    } else {
      for (int i = 0; i < 6; ++i) {
        const int x = xs(rng), y = ys(rng);
        if (x >= 0 && y >= 0 && x < cols && y < rows) m.at<uchar>(y, x) = 1;
      }
    }
  }
  return m;
}

// Random sparse pixels: graphs of any shape, rings, junctions and isolated pixels.
inline cv::Mat random_sparse_mask(std::mt19937& rng, int rows, int cols, double density) {
  cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
  std::bernoulli_distribution ink(density);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) m.at<uchar>(y, x) = ink(rng) ? 1 : 0;
  return m;
}

}  // namespace karvel::testing
