/*
 * Computes what the canvas shows without calling the toolkit. Survey positions stay in image
 * pixels: overlay_marks turns the survey state into a flat list of crosses, labels and paths, and
 * mark_may_show maps one of them through the view to decide whether it can touch the window. That
 * test has to agree with the geometry that cross_lines, label_anchor and path_coords give the
 * drawing primitives, or visible marks would vanish.
 */
#include "app/display.h"

#include <algorithm>
#include <cmath>

#include "app/app_constants.h"

namespace karvel {

// With zoom 2 and offset 20, image x 100 lands on canvas x 20 + 100 * 2 = 220; canvas_to_image
// undoes it as (220 - 20) / 2 = 100.
Point image_to_canvas(const View& view, double x, double y) {
  return {view.offset_x + x * view.zoom, view.offset_y + y * view.zoom};
}

Point canvas_to_image(const View& view, double cx, double cy) {
  return {(cx - view.offset_x) / view.zoom, (cy - view.offset_y) / view.zoom};
}

bool inside_image(std::optional<std::pair<int, int>> drawing_size, double x, double y) {
  if (!drawing_size) return false;
  return x >= 0.0 && x < drawing_size->first && y >= 0.0 && y < drawing_size->second;
}

CrossLines cross_lines(Point c, int size) {
  return CrossLines{{c.x - size, c.y, c.x + size, c.y}, {c.x, c.y - size, c.x, c.y + size}};
}

Point label_anchor(Point mark) { return {mark.x + 10.0, mark.y - 10.0}; }

std::vector<double> path_coords(const std::vector<Point>& canvas_points) {
  std::vector<double> flat;
  if (canvas_points.size() < 2) return flat;
  flat.reserve(canvas_points.size() * 2);
  for (const Point& p : canvas_points) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return flat;
}

namespace {

OverlayMark cross(Point p, std::string_view color, int size, int width) {
  OverlayMark m;
  m.kind = OverlayMark::Kind::cross;
  m.points = {p};
  m.color = std::string(color);
  m.size = size;
  m.width = width;
  return m;
}

OverlayMark label(Point p, std::string text, std::string_view color) {
  OverlayMark m;
  m.kind = OverlayMark::Kind::label;
  m.points = {p};
  m.color = std::string(color);
  m.text = std::move(text);
  return m;
}

OverlayMark path(std::vector<Point> points, std::string_view color, int width) {
  OverlayMark m;
  m.kind = OverlayMark::Kind::path;
  m.points = std::move(points);
  m.color = std::string(color);
  m.width = width;
  return m;
}

constexpr std::string_view kScaleCyan = "#00ffff";
constexpr std::string_view kScaleRed = "#ff5555";
constexpr std::string_view kScaleExtra = "#ffffff";

}  // namespace

std::vector<OverlayMark> overlay_marks(const OverlayState& s) {
  std::vector<OverlayMark> marks;
  for (std::size_t i = 0; i < s.reference_points.size(); ++i) {
    const GeoRefPoint& r = s.reference_points[i];
    marks.push_back(cross({r.x, r.y}, DARK_ORANGE_COLOR, 7, 2));
    marks.push_back(label({r.x, r.y}, "R" + std::to_string(i + 1) + ":" + r.name, s.label_color));
  }
  if (s.entry_point) {
    const Point e{s.entry_point->x, s.entry_point->y};
    marks.push_back(cross(e, DARK_ORANGE_COLOR, 10, 3));
    marks.push_back(label(e, "Entrée", DARK_ORANGE_COLOR));
  }
  // Shots come before the stations so that the crosses and names are stacked over the line ends.
  for (const ManualSegment& seg : s.manual_segments) {
    const auto a = s.station_coords.find(seg.dep);
    const auto b = s.station_coords.find(seg.arr);
    if (!a || !b) continue;
    marks.push_back(path({*a, *b}, s.trace_color, s.trace_width));
  }
  for (const auto& [name, pos] : s.station_coords) {
    const bool current = s.current_depart_name && *s.current_depart_name == name;
    marks.push_back(cross(pos, DARK_ORANGE_COLOR, current ? 8 : 5, 2));
    marks.push_back(label(pos, name, s.label_color));
  }
  const auto& pending = s.pending_scale_points;
  if (s.mode == "define_scale" || !pending.empty()) {
    const bool two_point = s.scale_click_mode == "two_point";
    // The last expected click is red: the second in two-point mode, the third in three-point mode.
    // Any further point falls back to white below.
    const std::vector<std::string_view> colours =
        two_point ? std::vector<std::string_view>{kScaleCyan, kScaleRed}
                  : std::vector<std::string_view>{kScaleCyan, kScaleCyan, kScaleRed};
    for (std::size_t k = 0; k < pending.size(); ++k) {
      const std::string_view colour = k < colours.size() ? colours[k] : kScaleExtra;
      marks.push_back(cross(pending[k], colour, 8, 3));
      marks.push_back(label(pending[k], k < s.pending_scale_names.size() ? s.pending_scale_names[k] : "", colour));
    }
    // In three-point mode the first two points give the cyan guide and the second and third the
    // red one, so the middle point belongs to both.
    if (pending.size() >= 2) marks.push_back(path({pending[0], pending[1]}, kScaleCyan, 2));
    if (s.scale_click_mode == "three_point" && pending.size() >= 3) {
      marks.push_back(path({pending[1], pending[2]}, kScaleRed, 2));
    }
  }
  return marks;
}

namespace {

// Beyond the toolkit's bounding boxes, which already allow a pixel for rounding:
// room for glyphs or line ends the rasteriser places a little off.
constexpr double kCullMargin = 8.0;

bool finite_point(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

CanvasWindow grown(const CanvasWindow& w, double by) {
  return {w.left - by, w.top - by, w.right + by, w.bottom + by};
}

// Written so that NaN gives false.
bool box_meets(double x1, double y1, double x2, double y2, const CanvasWindow& w) {
  return x1 <= w.right && x2 >= w.left && y1 <= w.bottom && y2 >= w.top;
}

// Liang-Barsky clipping of segment a-b against the closed rectangle `w`.
bool segment_meets(Point a, Point b, const CanvasWindow& w) {
  // Overlapping boxes are only a first filter: with a window from 0 to 100 on both axes, the
  // segment (-60, 50) to (50, -60) passes here and yet cuts past the corner.
  if (!box_meets(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), w)) return false;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // The segment is a + t * (b - a) with t from 0 to 1, and it is inside edge k when p[k] * t <=
  // q[k]. The edges are left, right, top and bottom.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - w.left, w.right - a.x, a.y - w.top, w.bottom - a.y};
  double enter = 0.0;
  double leave = 1.0;
  for (int k = 0; k < 4; ++k) {
    // A zero p means the segment runs parallel to this edge, so it is either wholly outside or not
    // limited by it; skipping it also avoids dividing by zero.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p means the segment comes in across this edge, a positive one that it goes out.
    // In the corner example, the left edge gives enter = 60 / 110, about 0.55, and the top edge
    // leave = 50 / 110, about 0.45, so nothing remains.
    if (p[k] < 0.0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return false;
  }
  return true;
}

bool has_control_character(std::string_view text) {
  for (const char ch : text) {
    // Bytes of UTF-8 accented letters are 0x80 and above; held in a signed char they would be
    // negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace

bool mark_may_show(const OverlayMark& m, const View& view, const CanvasWindow& window, const LabelFont& font) {
  if (m.points.empty()) return false;
  switch (m.kind) {
    case OverlayMark::Kind::path: {
      if (m.points.size() < 2) return false;
      // A path of width 3 is tested against the window grown by 3 + 8 = 11 px on each side.
      const CanvasWindow reach = grown(window, std::max(m.width, 1) + kCullMargin);
      Point prev = image_to_canvas(view, m.points[0].x, m.points[0].y);
      if (!finite_point(prev)) return false;
      bool meets = false;
      for (std::size_t k = 1; k < m.points.size(); ++k) {
        const Point next = image_to_canvas(view, m.points[k].x, m.points[k].y);
        if (!finite_point(next)) return false;  // the primitive then draws none of it
        // The loop goes on after a hit because a later non-finite point still cancels the whole
        // path.
        meets = meets || segment_meets(prev, next, reach);
        prev = next;
      }
      return meets;
    }
    case OverlayMark::Kind::cross: {
      const Point c = image_to_canvas(view, m.points[0].x, m.points[0].y);
      if (!finite_point(c)) return false;
      const double arm = std::abs(static_cast<double>(m.size));
      const CanvasWindow reach = grown(window, std::max(m.width, 1) + kCullMargin);
      return box_meets(c.x - arm, c.y - arm, c.x + arm, c.y + arm, reach);
    }
    case OverlayMark::Kind::label: {
      const Point c = image_to_canvas(view, m.points[0].x, m.points[0].y);
      if (!finite_point(c)) return false;
      const Point at = label_anchor(c);
      const CanvasWindow reach = grown(window, kCullMargin);
      // The text starts at the anchor and rises from it, whatever its size.
      if (at.x > reach.right || at.y < reach.top) return false;
      if (has_control_character(m.text)) return true;
      // Unknown metrics (NaN) keep the label.
      if (at.y - font.line_height > reach.bottom) return false;
      // Measuring is put off until the anchor lies left of the grown window. With the window's
      // left at 0, reach.left is -8: a label anchored at -50 is dropped if it is 40 px wide,
      // ending at -10, and kept if it is 45 px wide, ending at -5.
      if (at.x >= reach.left || !font.text_width) return true;
      return !(at.x + font.text_width(m.text) < reach.left);
    }
  }
  return true;
}

std::string image_file_name(std::string_view path) {
  // A path without a separator is returned whole, and one that ends in a separator gives an empty
  // name.
  const auto cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string image_loaded_status(std::string_view path) { return "Image chargée : " + image_file_name(path); }

std::string image_load_error_message(std::string_view reason) {
  return "Impossible de charger l'image.\n\n" + std::string(reason);
}

}  // namespace karvel
