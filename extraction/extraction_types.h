// Shared vocabulary of the line-extraction library.
//
// Conventions, written once for every extraction header:
// - A mask is a 2-D single-channel cv::Mat indexed row first (mask.at(y, x));
//   an element greater than 0 is ink. Masks the library makes are CV_8U 0/1.
//   Masks given to the library are never modified; returned masks are new.
// - An image point is (x, y) in pixels: x the column (to the right), y the row
//   (downwards), from the top-left pixel (0, 0), no half-pixel offset.
// - A pixel is an image point with integer coordinates.
// - Pixel order: by x, then by y, so (2, 9) comes before (3, 0). Wherever a set
//   of pixels is enumerated and no other order is stated, it is this one; it
//   only decides between otherwise equal candidates. OpenCV scans rows first:
//   the code sorts or iterates columns outside to honour it.
// - Rounding a coordinate to a pixel sends halves to the even integer
//   (std::nearbyint in the default rounding mode).
// - A search that finds nothing gives std::nullopt, an empty list or an
//   unchanged copy; errors (ExtractionError) come only from malformed input.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calibration/records.h"

namespace karvel {

// Malformed input to an extraction function; the message is a French sentence.
class ExtractionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct Pixel {
  int x = 0;
  int y = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
  // Pixel order: x first, then y.
  friend std::strong_ordering operator<=>(const Pixel&, const Pixel&) = default;
};

struct PixelHash {
  std::size_t operator()(const Pixel& p) const noexcept {
    const auto ux = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x));
    const auto uy = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y));
    return std::hash<std::uint64_t>{}((ux << 32) | uy);
  }
};

// An ordered list of image points with double coordinates.
using Polyline = std::vector<Point>;

// A path of pixels, each adjacent to the next.
using PixelPath = std::vector<Pixel>;

}  // namespace karvel
