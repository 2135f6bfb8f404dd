// The drawing as the canvas shows it: a Lanczos resample of the whole drawing,
// computed only where it meets the canvas window.
//
// Conventions of the resample, referred to by everything that shows the drawing:
// - The displayed drawing is the whole drawing resampled to Dw x Dh with
//   Dw = max(1, floor(w * zoom)) and Dh = max(1, floor(h * zoom)), each axis on
//   its own: source pixels per displayed pixel s = w / Dw (resp. h / Dh).
// - Pixel centres are at half-integers. Displayed pixel i takes the source
//   pixels j with |j + 0.5 - c| < support, c = (i + 0.5) * s, support =
//   3 * max(1, s) (the window is widened when zoomed out, so that thin ink lines
//   keep their weight), clipped to the drawing's edges [0, w) only; the weight of
//   j is lanczos3((j + 0.5 - c) / max(1, s)), lanczos3(x) = sinc(x) sinc(x / 3)
//   for |x| < 3, else 0. The weights are normalised to a sum of 1 and then
//   rounded to fixed point with 22 fraction bits.
// - The two passes are separable, each rounding to 8 bits (half up) and clamping
//   to 0..255: for zoom >= 1 the horizontal pass (along each row) comes first,
//   then the vertical one; for zoom < 1 the vertical pass first (the cheaper
//   order in each case). Integer sums make the result
//   independent of the order in which a pass adds its terms.
// - The displayed drawing's top-left pixel sits at canvas pixel
//   (round(offset_x), round(offset_y)), halves away from zero, as the toolkit
//   places an image item given by real coordinates.
#pragma once

#include <cstdint>
#include <optional>

#include <opencv2/core.hpp>

namespace karvel {

// Displayed size in pixels of a drawing w x h at `zoom`.
struct DisplayedSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// max(1, floor(w * zoom)) x max(1, floor(h * zoom)) for w, h >= 1. None when
// w or h is below 1, when zoom is not finite or not above zero, or when a side
// would reach 2^52 pixels (no canvas position could address it).
std::optional<DisplayedSize> displayed_size(int width, int height, double zoom);

// Where the displayed drawing meets the canvas window, in both frames.
struct ViewportRect {
  std::int64_t display_x = 0;  // first visible displayed pixel
  std::int64_t display_y = 0;
  int width = 0;               // visible pixels, at most the canvas size
  int height = 0;
  std::int64_t canvas_x = 0;   // canvas position of (display_x, display_y)
  std::int64_t canvas_y = 0;
  friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

// The visible part of a drawing width x height under the view, within the canvas
// window [0, canvas_width) x [0, canvas_height). None when nothing is visible,
// for the same reasons as resample_viewport. Cheap: no pixel is touched.
std::optional<ViewportRect> visible_rect(int width, int height, double zoom, double offset_x, double offset_y,
                                         int canvas_width, int canvas_height);

// The pixels of `rect` (from visible_rect for this drawing and zoom) of the
// displayed drawing. `drawing` is CV_8UC3; zoom finite and above zero.
cv::Mat resample_rect(const cv::Mat& drawing, double zoom, const ViewportRect& rect);

// The part of the displayed drawing that meets the canvas window.
struct ViewportTile {
  cv::Mat pixels;              // CV_8UC3 BGR, the visible displayed pixels
  std::int64_t canvas_x = 0;   // canvas position of pixels' top-left pixel
  std::int64_t canvas_y = 0;
  std::int64_t display_x = 0;  // the same pixel in the displayed drawing
  std::int64_t display_y = 0;
};

// Resamples the part of `drawing` (CV_8UC3) that the view (zoom, offsets in
// canvas pixels) puts inside the canvas window [0, canvas_width) x
// [0, canvas_height). Time and memory follow the canvas size and the source
// pixels it covers, never the displayed size. None when nothing is visible:
// empty or non-CV_8UC3 drawing, canvas without pixels, zoom or offsets not
// finite, zoom not above zero, or a view that misses the canvas. Never throws
// for such inputs (only on memory exhaustion).
std::optional<ViewportTile> resample_viewport(const cv::Mat& drawing, double zoom, double offset_x,
                                              double offset_y, int canvas_width, int canvas_height);

}  // namespace karvel
