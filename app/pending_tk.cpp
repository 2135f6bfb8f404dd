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

// ---- input (input/*_tk.cpp)
void DornelAppV5::on_left_down(const TkEvent&) {}
void DornelAppV5::on_left_drag(const TkEvent&) {}
void DornelAppV5::on_left_up(const TkEvent&) {}
void DornelAppV5::_handle_left_click(const TkEvent&) {}
void DornelAppV5::on_right_down(const TkEvent&) {}
void DornelAppV5::on_right_drag(const TkEvent&) {}
void DornelAppV5::on_right_up(const TkEvent&) {}
void DornelAppV5::on_mouse_move(const TkEvent&) {}
void DornelAppV5::on_mouse_wheel(const TkEvent&) {}
std::string DornelAppV5::_scale_point_name(int) { return {}; }
void DornelAppV5::_update_define_scale_status(std::optional<double>, std::optional<double>) {}
void DornelAppV5::start_set_entry() {}
void DornelAppV5::clear_entry() {}
void DornelAppV5::start_define_scale() {}
void DornelAppV5::start_define_scale_two_points() {}
void DornelAppV5::start_define_scale_three_points() {}
void DornelAppV5::clear_scale() {}
void DornelAppV5::cancel_trace_mode() {}
std::optional<int> DornelAppV5::_get_selected_reference_index() { return std::nullopt; }
void DornelAppV5::open_reference_manager() {}
void DornelAppV5::_refresh_reference_list() {}
void DornelAppV5::start_add_reference() {}
void DornelAppV5::edit_selected_reference() {}
void DornelAppV5::delete_selected_reference() {}
std::optional<std::pair<std::string, long long>> DornelAppV5::_parse_station_name(const std::string&) {
  return std::nullopt;
}
std::string DornelAppV5::_branch_code_from_index(long long) { return {}; }
std::string DornelAppV5::_next_unused_station_in_series(const std::string&, long long) { return {}; }
std::string DornelAppV5::_next_station_after(const std::string&) { return {}; }
std::string DornelAppV5::_next_branch_root() { return {}; }
bool DornelAppV5::_prepare_trace(bool) { return false; }
void DornelAppV5::start_trace_continue() {}
void DornelAppV5::start_trace_branch() {}
void DornelAppV5::_append_manual_segment(const std::string&, const std::string&) {}
void DornelAppV5::start_trace_loop() {}
void DornelAppV5::_add_manual_segment(double, double) {}
void DornelAppV5::_refresh_segments_table() {}
void DornelAppV5::delete_last_segment() {}
void DornelAppV5::delete_selected_segment() {}

// ---- files (files/*_tk.cpp)
// (_ask_recalage_for_export needs the files area's RecalageChoice: it has no
// stand-in and nothing calls it before that area provides it.)
void DornelAppV5::save_project() {}
void DornelAppV5::load_project() {}
std::optional<GeoRefPoint> DornelAppV5::_find_reference_point_by_name(const std::string&) { return std::nullopt; }
std::optional<std::string> DornelAppV5::_ask_choice_dialog(const std::string&, const std::string&,
                                                           const std::vector<std::string>&,
                                                           const std::optional<std::string>&) {
  return std::nullopt;
}
double DornelAppV5::_normalize_signed_angle_deg(double angle_deg) { return angle_deg; }
double DornelAppV5::_compute_trox_recalage_declin_deg(const std::string&, const GeoRefPoint&) { return 0.0; }
LatLon DornelAppV5::_rotate_latlon_around_entry(double lat, double lon, double) { return LatLon{lat, lon}; }
std::string DornelAppV5::build_kml(const std::optional<std::pair<double, double>>&, double) { return {}; }
std::string DornelAppV5::build_trox(double) { return {}; }
void DornelAppV5::export_kml() {}
void DornelAppV5::export_trox() {}

}  // namespace karvel
