// The drawing on screen: loading it, the view transform, and the repaint.
#include <cmath>
#include <new>

#include "app/display.h"
#include "app/dornel_app.h"
#include "platform/image_io.h"
#include "platform/image_photo.h"
#include "platform/image_resample.h"
#include "platform/tk_dialogs.h"

namespace karvel {

namespace {

View view_of(const DornelAppV5& app) { return View{app.zoom, app.offset_x, app.offset_y}; }

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The labels' font as one Tcl object, kept so that Tcl resolves it once.
const TclArg& label_font(DornelAppV5& app) {
  const FontSpec font = app._get_topo_label_font();
  // The font prefix and the \x1f separators keep these keys apart from the plain words in the same
  // map. Changing the family, size or weight gives a new key, so an object made for the earlier
  // font is not reused for the new one.
  const std::string key = "font\x1f" + font.family + "\x1f" + std::to_string(font.size) + "\x1f" + font.weight;
  auto known = app._display_words.find(key);
  if (known == app._display_words.end()) {
    known = app._display_words.emplace(key, TclArg::list({font.family, font.size, font.weight})).first;
  }
  return known->second;
}

}  // namespace

void DornelAppV5::open_image() {
  const auto path = ask_open_filename(tk, root, "Choisir une image",
                                      {{"Images", "*.png *.jpg *.jpeg *.tif *.tiff *.bmp"},
                                       {"Tous les fichiers", "*.*"}});
  if (!path || path->empty()) return;
  _load_image_path(*path);
}

void DornelAppV5::_load_image_path(const std::string& path) {
  // The file is read into a local first, so a failed read leaves the loaded drawing, its path and
  // the view untouched.
  cv::Mat drawing;
  try {
    drawing = read_drawing(path);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand first for this
    // message to be shown.
    show_error(tk, root, "Erreur", image_load_error_message("Mémoire insuffisante pour ouvrir cette image."));
    return;
  } catch (const std::exception& e) {
    show_error(tk, root, "Erreur", image_load_error_message(e.what()));
    return;
  }
  image_path = path;
  original_image = std::move(drawing);
  // The view goes back to its starting values before the repaint, which reads them; the survey
  // points and stations are kept as they are.
  zoom = 1.0;
  offset_x = 20.0;
  offset_y = 20.0;
  status_var.set(image_loaded_status(path));
  _redraw();
}

// The karvel:: qualifier is needed: inside the class the bare name finds this member, which hides
// the free function.
Point DornelAppV5::image_to_canvas(double x, double y) const { return karvel::image_to_canvas(view_of(*this), x, y); }

Point DornelAppV5::canvas_to_image(double cx, double cy) const {
  return karvel::canvas_to_image(view_of(*this), cx, cy);
}

bool DornelAppV5::_inside_image(double x, double y) const {
  if (!original_image || original_image->empty()) return karvel::inside_image(std::nullopt, x, y);
  return karvel::inside_image(std::pair{original_image->cols, original_image->rows}, x, y);
}

// A view that is not finite (a hand-edited project) puts marks nowhere: they are
// left out rather than handed to the canvas, which refuses such coordinates.
void DornelAppV5::_draw_cross(double x, double y, const std::string& color, int size, int width) {
  const Point c = image_to_canvas(x, y);
  if (!finite(c)) return;
  const CrossLines lines = cross_lines(c, size);
  for (const double* l : {lines.horizontal, lines.vertical}) {
    tk.call({_display_word(canvas), _display_word("create"), _display_word("line"), l[0], l[1], l[2], l[3],
             _display_word("-fill"), _display_word(color), _display_word("-width"), width});
  }
}

void DornelAppV5::_draw_label(double x, double y, const std::string& text, const std::string& color) {
  const Point c = image_to_canvas(x, y);
  if (!finite(c)) return;
  const Point at = label_anchor(c);
  // The "sw" anchor puts the text's bottom-left corner on the point, as mark_may_show assumes. The
  // text itself goes in uncached, which keeps _display_words from growing with every station name.
  tk.call({_display_word(canvas), _display_word("create"), _display_word("text"), at.x, at.y,
           _display_word("-text"), text, _display_word("-anchor"), _display_word("sw"), _display_word("-fill"),
           _display_word(color), _display_word("-font"), label_font(*this)});
}

void DornelAppV5::_draw_path(const std::vector<Point>& path, const std::string& color, int width) {
  std::vector<Point> on_canvas;
  on_canvas.reserve(path.size());
  for (const Point& p : path) {
    on_canvas.push_back(image_to_canvas(p.x, p.y));
    // One point that is not finite cancels the whole path, and mark_may_show follows the same
    // rule.
    if (!finite(on_canvas.back())) return;
  }
  const std::vector<double> coords = path_coords(on_canvas);
  if (coords.empty()) return;
  std::vector<TclArg> flat(coords.begin(), coords.end());
  tk.call({_display_word(canvas), _display_word("create"), _display_word("line"), TclArg::list(flat),
           _display_word("-fill"), _display_word(color), _display_word("-width"), width});
}

// Rebuilds the canvas from nothing: all items are deleted, then the drawing is placed, then the
// marks in the order overlay_marks gives. Later canvas items lie over earlier ones, so the drawing
// must be created first.
void DornelAppV5::_redraw() {
  tk.call({canvas, "delete", "all"});
  if (!original_image || original_image->empty()) {
    _shown_drawing.reset();  // let go of a drawing that is no longer loaded
    return;
  }

  // Only the part of the displayed drawing inside the canvas window is computed;
  // the same pixels as last time are not computed again.
  const int canvas_w = static_cast<int>(tk.call_int({"winfo", "width", canvas}));
  const int canvas_h = static_cast<int>(tk.call_int({"winfo", "height", canvas}));
  const cv::Mat& drawing = *original_image;
  // Without a rectangle no drawing is placed, but the marks below are still tested and drawn.
  const auto rect = visible_rect(drawing.cols, drawing.rows, zoom, offset_x, offset_y, canvas_w, canvas_h);
  if (rect) {
    const bool same = _shown_drawing && tk_image && _shown_drawing->source.data == drawing.data &&
                      _shown_drawing->source.size() == drawing.size() && _shown_drawing->zoom == zoom &&
                      _shown_drawing->display_x == rect->display_x && _shown_drawing->display_y == rect->display_y &&
                      _shown_drawing->width == rect->width && _shown_drawing->height == rect->height;
    if (!same) {
      // The record is dropped before the photo is touched: if resampling or the copy throws, the
      // next repaint finds no record and computes the pixels again.
      _shown_drawing.reset();
      const cv::Mat pixels = resample_rect(drawing, zoom, *rect);
      if (!tk_image) tk_image = tk.call({"image", "create", "photo"});
      put_bgr_in_photo(tk, *tk_image, pixels);
      _shown_drawing = ShownDrawing{drawing, zoom, rect->display_x, rect->display_y, rect->width, rect->height};
    }
    tk.call({canvas, "create", "image", static_cast<long long>(rect->canvas_x),
             static_cast<long long>(rect->canvas_y), "-anchor", "nw", "-image", *tk_image});
  }

  std::vector<std::string> scale_names;
  scale_names.reserve(pending_scale_points.size());
  for (std::size_t k = 0; k < pending_scale_points.size(); ++k) {
    scale_names.push_back(_scale_point_name(static_cast<int>(k)));
  }
  // The state holds references, scale_names included, so these must outlive it; the trace and
  // label settings are held by value.
  const OverlayState state{reference_points, entry_point,          manual_segments,      station_coords,
                           current_depart_name, mode,               scale_click_mode,     pending_scale_points,
                           scale_names,         _get_trace_color(), _get_trace_width(),   _get_topo_label_color()};
  // Marks wholly outside the window would only cost their items' creation.
  const double left = tk.call_double({canvas, "canvasx", 0});
  const double top = tk.call_double({canvas, "canvasy", 0});
  const CanvasWindow window{left, top, left + canvas_w, top + canvas_h};
  const TclArg& font = label_font(*this);
  const LabelFont metrics{static_cast<double>(tk.call_int({"font", "metrics", font, "-linespace"})),
                          [&](std::string_view text) {
                            return static_cast<double>(tk.call_int({"font", "measure", font, text}));
                          }};
  const View view = view_of(*this);
  for (const OverlayMark& m : overlay_marks(state)) {
    if (!mark_may_show(m, view, window, metrics)) continue;
    // mark_may_show has already refused marks without points, so points[0] exists.
    switch (m.kind) {
      case OverlayMark::Kind::cross:
        _draw_cross(m.points[0].x, m.points[0].y, m.color, m.size, m.width);
        break;
      case OverlayMark::Kind::label:
        _draw_label(m.points[0].x, m.points[0].y, m.text, m.color);
        break;
      case OverlayMark::Kind::path:
        _draw_path(m.points, m.color, m.width);
        break;
    }
  }
}

// The map compares with std::less<>, so a known word is found without building a std::string.
// References to its entries stay valid when others are added, which _redraw needs as it holds the
// label font while the primitives add words.
const TclArg& DornelAppV5::_display_word(std::string_view text) {
  auto it = _display_words.find(text);
  if (it == _display_words.end()) it = _display_words.emplace(std::string(text), TclArg(text)).first;
  return it->second;
}

}  // namespace karvel
