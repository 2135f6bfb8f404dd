// What the canvas shows, computed without the toolkit: the view transform, the
// inside test, and the overlay of marks the repaint draws over the drawing.
//
// Image positions are pixels of the full-size drawing (x right, y down from its
// top-left corner); canvas positions are canvas pixels. The view maps one to the
// other per axis: canvas = offset + image * zoom. Overlay sizes are canvas pixels
// and do not follow the zoom.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"

namespace karvel {

// The view: canvas pixels per image pixel, and the canvas position of image (0, 0).
struct View {
  double zoom = 1.0;
  double offset_x = 20.0;
  double offset_y = 20.0;
};

// (offset_x + x * zoom, offset_y + y * zoom).
Point image_to_canvas(const View& view, double x, double y);
// ((cx - offset_x) / zoom, (cy - offset_y) / zoom), plain floating-point
// division: a zoom of 0 (only from a hand-edited project) gives infinite or NaN
// positions, which inside_image refuses, so such a view takes no clicks.
Point canvas_to_image(const View& view, double cx, double cy);
// 0 <= x < width and 0 <= y < height (NaN is outside); false without a drawing.
bool inside_image(std::optional<std::pair<int, int>> drawing_size, double x, double y);

// The two strokes of an upright cross of half-length `size` centred on a canvas
// point: horizontal first, then vertical, each as x1, y1, x2, y2.
struct CrossLines {
  double horizontal[4];
  double vertical[4];
};
CrossLines cross_lines(Point center, int size);

// Where a label's bottom-left corner goes for a mark at canvas point `mark`:
// 10 px right and 10 px up, so the text sits above and to the right.
Point label_anchor(Point mark);

// Canvas coordinates x1, y1, x2, y2, ... of a path of canvas points; empty when
// the path has fewer than two points (no line is drawn then).
std::vector<double> path_coords(const std::vector<Point>& canvas_points);

// One thing the repaint draws, in image positions; the repaint turns each into
// canvas items through the cross, label and path primitives.
struct OverlayMark {
  enum class Kind { cross, label, path };
  Kind kind = Kind::cross;
  std::vector<Point> points;  // one point, or the path's points
  std::string color;
  int size = 0;   // cross half-length, px
  int width = 0;  // line width, px (crosses and paths)
  std::string text;  // labels
  friend bool operator==(const OverlayMark&, const OverlayMark&) = default;
};

// The survey state the overlay reads.
struct OverlayState {
  const std::vector<GeoRefPoint>& reference_points;
  const std::optional<EntryPoint>& entry_point;
  const std::vector<ManualSegment>& manual_segments;
  const StationMap& station_coords;
  const std::optional<std::string>& current_depart_name;
  const std::string& mode;
  const std::string& scale_click_mode;
  const std::vector<Point>& pending_scale_points;
  // The name of each pending scale point, same length as pending_scale_points.
  const std::vector<std::string>& pending_scale_names;
  std::string trace_color;   // line colour of the shots
  int trace_width = 3;       // px
  std::string label_color;   // station and GPS-point labels
};

// The marks over the drawing, in stacking order: GPS points (cross, then label
// "R<i>:<name>", numbered from 1), the entrance (cross, then "Entrée" in orange),
// the shots whose two stations exist (others skipped silently), the stations in
// map order (the current departure's cross larger), and, while a scale is being
// defined or points of one are pending, those points with their guide lines.
// Never throws for a consistent state; a shorter name list gives empty names.
std::vector<OverlayMark> overlay_marks(const OverlayState& state);

// The part of the canvas the window shows, in canvas coordinates:
// left <= x <= right, top <= y <= bottom.
struct CanvasWindow {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// What leaving out labels needs of their font: the height of one line, px, and
// the width the toolkit lays a one-line text out to, px. The width is asked
// only for labels anchored left of the window, where the answer depends on it;
// without it such labels are kept.
struct LabelFont {
  double line_height = 0.0;
  std::function<double(std::string_view)> text_width;
};

// Whether the canvas items of mark `m`, drawn through `view` by the cross, label
// and path primitives, may colour a pixel of `window`. False only when they lie
// wholly outside it, by a margin of a few pixels beyond the toolkit's own
// bounding boxes, so leaving the mark out changes no pixel:
// - a path when none of its segments, widened by the line width, meets the
//   window (a line crossing it with both ends outside is kept);
// - a cross when the square its strokes span, widened by their width, misses it;
// - a label when its text, bottom-left corner at label_anchor, lies right of,
//   above, below or left of it (by its measured width). A text holding a control
//   character (several lines, tabs) has no simple size: it is left out only
//   right of or above the window, where its size does not matter.
// Non-finite positions give false, as the primitives draw nothing for them.
bool mark_may_show(const OverlayMark& m, const View& view, const CanvasWindow& window, const LabelFont& font);

// The last path component of `path`, "/" and "\" both separating folders.
std::string image_file_name(std::string_view path);
// "Image chargée : " and the file name of `path`.
std::string image_loaded_status(std::string_view path);
// "Impossible de charger l'image.\n\n" followed by the reader's own sentence.
std::string image_load_error_message(std::string_view reason);

}  // namespace karvel
