// Stand-in bodies for the window methods that other areas are still building, so
// the program links and runs meanwhile. Each area deletes its own block as it
// provides the real methods in its own files.
#include "app/dornel_app.h"

namespace karvel {

// ---- display (app/display_tk.cpp, app/summary_tk.cpp)
void DornelAppV5::open_image() {}
void DornelAppV5::_load_image_path(const std::string&) {}
Point DornelAppV5::image_to_canvas(double x, double y) const { return Point{offset_x + x * zoom, offset_y + y * zoom}; }
Point DornelAppV5::canvas_to_image(double cx, double cy) const {
  return Point{(cx - offset_x) / zoom, (cy - offset_y) / zoom};
}
bool DornelAppV5::_inside_image(double, double) const { return false; }
void DornelAppV5::_draw_cross(double, double, const std::string&, int, int) {}
void DornelAppV5::_draw_label(double, double, const std::string&, const std::string&) {}
void DornelAppV5::_draw_path(const std::vector<Point>&, const std::string&, int) {}
void DornelAppV5::_redraw() {}
void DornelAppV5::_update_info_labels() {}
void DornelAppV5::_update_export_controls() {}


}  // namespace karvel
