// The main window: one object per run, made on the Tk root window, owning the
// whole working state of the program and the Tk variables that the widgets show.
//
// The class is spread over several files, one per area, each owned by the area's
// developer: construction, menus, preferences and help in app/; the drawing on
// screen in app/display_tk.cpp and app/summary_tk.cpp; the survey input in
// input/*_tk.cpp; the project file and the exports in files/*_tk.cpp. Window
// methods stay thin: every computation is a core function that is given the state
// it needs.
//
// Widget attributes hold Tk path names; image attributes hold Tk image names.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "app/app_constants.h"
#include "app/preferences.h"
#include "calibration/dornel_core.h"
#include "platform/tcl_bridge.h"

namespace karvel {

struct RecalageChoice;  // the answer of the export registration question (files/)

class DornelAppV5 {
 public:
  // Builds the whole window on `root` (the Tk root window's path, normally ".")
  // and fills it from the empty state. Errors of the toolkit propagate.
  explicit DornelAppV5(TclInterp& tk, std::string root = ".");
  ~DornelAppV5();
  DornelAppV5(const DornelAppV5&) = delete;
  DornelAppV5& operator=(const DornelAppV5&) = delete;

  TclInterp& tk;
  // The namespace of this window's Tcl commands and variables.
  std::string ns;
  std::string root;

  // Set before any construction step runs; holds the drawn icon when one was drawn.
  std::optional<std::string> _window_icon_image;

  // ---- state, in the order the constructor sets it
  std::optional<std::string> image_path;
  std::optional<cv::Mat> original_image;  // the drawing at full size, 3 x 8-bit, BGR order
  std::optional<std::string> tk_image;    // the photo shown on the canvas
  double zoom = 1.0;
  double min_zoom = 0.1;
  double max_zoom = 8.0;
  double offset_x = 20.0;
  double offset_y = 20.0;
  bool left_button_down = false;
  bool left_dragging = false;
  bool right_dragging = false;
  std::pair<int, int> drag_last{0, 0};
  std::string mode = "idle";
  std::string scale_click_mode = "three_point";
  std::vector<Point> pending_scale_points;
  std::vector<GeoRefPoint> reference_points;
  std::optional<EntryPoint> entry_point;
  std::optional<ScaleInfo> scale_info;
  StationMap station_coords;
  std::vector<ManualSegment> manual_segments;
  std::optional<std::string> current_depart_name;
  std::optional<std::string> current_arrive_name;
  std::optional<std::string> trace_family_prefix;
  std::optional<std::string> ref_manager_window;
  std::optional<std::string> ref_manager_listbox;
  std::optional<std::string> export_kml_button;
  std::optional<std::string> export_trox_button;

  // ---- Tk variables, in creation order
  TkStringVar status_var;
  TkStringVar calibration_var;
  TkStringVar scale_var;
  TkStringVar entry_var;
  TkStringVar reference_summary_var;
  TkStringVar network_summary_var;
  TkStringVar trace_state_var;
  TkStringVar depart_var;
  TkStringVar arrive_var;
  TkStringVar mode_preview_var;
  TkStringVar trace_color_var;
  TkIntVar trace_width_var;
  TkStringVar topo_label_color_var;
  TkIntVar topo_label_size_var;

  // ---- widgets made by _build_ui (paths; empty until then)
  std::string canvas_frame;
  std::string canvas;
  std::string side;
  std::optional<std::string> details_tabs;
  std::string table_tab_frame;
  std::string segment_table;
  std::string summary_tab_frame;
  std::string status_label;
  // The menus, reachable for tests (made by _build_menu).
  std::string menubar;
  std::string project_menu;
  std::string preferences_menu;
  std::string trace_color_menu;
  std::string trace_width_menu;
  std::string topo_label_color_menu;
  std::string topo_label_size_menu;
  std::string help_menu;
  std::string contact_menu;

  // ---- construction and window dressing (app/dornel_app_tk.cpp)
  void _configure_ui_styles();
  void _update_details_tab_titles();
  void _apply_window_icon();

  // ---- window building (app/window_build_tk.cpp)
  void _build_menu();
  void _build_ui();
  void _bind_events();
  // The "Quitter" command: destroys the root window, which ends the program.
  void _quit();

  // ---- display preferences (app/preferences_tk.cpp)
  FontSpec _get_topo_label_font();
  static int _normalize_topo_label_font_size(const PreferenceValue& value) {
    return karvel::_normalize_topo_label_font_size(value);
  }
  std::string _get_trace_color();
  int _get_trace_width();
  static int _normalize_trace_width(const PreferenceValue& value) { return karvel::_normalize_trace_width(value); }
  std::string _get_topo_label_color();
  void _apply_display_preferences();
  static std::string _hex_to_kml_color(std::string_view color) { return karvel::_hex_to_kml_color(color); }

  // ---- help and contact (app/help_tk.cpp)
  void _open_author_email();
  void show_help();

  // ---- display (app/display_tk.cpp, app/summary_tk.cpp)
  void open_image();
  void _load_image_path(const std::string& path);
  Point image_to_canvas(double x, double y) const;
  Point canvas_to_image(double cx, double cy) const;
  bool _inside_image(double x, double y) const;
  void _draw_cross(double x, double y, const std::string& color, int size = 8, int width = 2);
  void _draw_label(double x, double y, const std::string& text, const std::string& color);
  void _draw_path(const std::vector<Point>& path, const std::string& color, int width = 2);
  void _redraw();
  void _update_info_labels();
  void _update_export_controls();
  // The part of the drawing the photo holds now: a repaint that would compute
  // the same pixels only places them again (panning a drawing that fits the
  // canvas, every click at a fixed view). `source` shares the drawing's pixels,
  // so a replaced drawing can never be mistaken for the one shown.
  struct ShownDrawing {
    cv::Mat source;
    double zoom = 0.0;
    std::int64_t display_x = 0;
    std::int64_t display_y = 0;
    int width = 0;
    int height = 0;
  };
  std::optional<ShownDrawing> _shown_drawing;
  // Tcl objects for the few words the primitives repeat thousands of times per
  // repaint (the canvas path, options, colours, the label font): Tcl keeps the
  // command, colour and font it resolved inside the object, so reusing it saves
  // the lookup on every item. Bounded: only fixed words and colours go in.
  std::map<std::string, TclArg, std::less<>> _display_words;
  const TclArg& _display_word(std::string_view text);

  // ---- input (input/*_tk.cpp)
  // pointer handling
  void on_left_down(const TkEvent& event);
  void on_left_drag(const TkEvent& event);
  void on_left_up(const TkEvent& event);
  void _handle_left_click(const TkEvent& event);
  void on_right_down(const TkEvent& event);
  void on_right_drag(const TkEvent& event);
  void on_right_up(const TkEvent& event);
  void on_mouse_move(const TkEvent& event);
  void on_mouse_wheel(const TkEvent& event);
  // scale input texts
  std::string _scale_point_name(int index);
  void _update_define_scale_status(std::optional<double> hover_x = std::nullopt,
                                   std::optional<double> hover_y = std::nullopt);
  // input modes
  void start_set_entry();
  void clear_entry();
  void start_define_scale();
  void start_define_scale_two_points();
  void start_define_scale_three_points();
  void clear_scale();
  void cancel_trace_mode();
  // GPS-point manager
  std::optional<int> _get_selected_reference_index();
  void open_reference_manager();
  void _refresh_reference_list();
  void start_add_reference();
  void edit_selected_reference();
  void delete_selected_reference();
  // station naming and tracing
  // (prefix, number): the number as canonical decimal digits, since a name from a
  // project file may carry more digits than any integer type holds.
  std::optional<std::pair<std::string, std::string>> _parse_station_name(const std::string& name);
  std::string _branch_code_from_index(long long index);
  std::string _next_unused_station_in_series(const std::string& prefix, long long start_index);
  std::string _next_station_after(const std::string& name);
  std::string _next_branch_root();
  bool _prepare_trace(bool branch);
  void start_trace_continue();
  void start_trace_branch();
  void _append_manual_segment(const std::string& dep, const std::string& arr);
  void start_trace_loop();
  void _add_manual_segment(double x, double y);
  // shots table and deletion
  void _refresh_segments_table();
  void delete_last_segment();
  void delete_selected_segment();

  // ---- files (files/*_tk.cpp)
  void save_project();
  void load_project();
  std::optional<GeoRefPoint> _find_reference_point_by_name(const std::string& name);
  std::optional<std::string> _ask_choice_dialog(const std::string& title, const std::string& prompt,
                                                const std::vector<std::string>& choices,
                                                const std::optional<std::string>& initial_value = std::nullopt);
  std::optional<RecalageChoice> _ask_recalage_for_export(const std::string& export_name);
  static double _normalize_signed_angle_deg(double angle_deg);
  double _compute_trox_recalage_declin_deg(const std::string& station_name, const GeoRefPoint& anchor_pt);
  LatLon _rotate_latlon_around_entry(double lat, double lon, double angle_deg);
  std::string build_kml(const std::optional<std::pair<double, double>>& recalage_shift = std::nullopt,
                        double recalage_rotation_deg = 0.0);
  std::string build_trox(double trox_recalage_pente_deg = 0.0);
  // The two export buttons' commands: true once the file is written, false when
  // they stop earlier (the buttons ignore the result).
  bool export_kml();
  bool export_trox();
  // The chooser behind _ask_choice_dialog, also giving the chosen entry's place
  // in `choices` (so equal names stay apart).
  std::optional<std::pair<std::string, int>> _ask_choice_dialog_entry(
      const std::string& title, const std::string& prompt, const std::vector<std::string>& choices,
      const std::optional<std::string>& initial_value = std::nullopt);
  // Integer texts of the last loaded project, written again while the values hold
  // (files/project_file.h). The elaborated name declares karvel::ProjectIntegerTexts.
  std::shared_ptr<const struct ProjectIntegerTexts> _project_integer_texts;

  // ---- calibration (thin calls into calibration/)
  static std::optional<std::pair<std::int64_t, std::int64_t>> _point_key(double x, double y);
  std::vector<GeoRefPoint> _all_geo_points() const;
  Point _pixel_in_measure_basis(double x, double y) const;
  bool _has_metric_calibration() const;
  bool _has_geographic_calibration() const;
  bool _has_entry_based_kml_calibration() const;
  bool _can_export_kml() const;
  bool _has_entry_coordinates() const;
  std::optional<SimilarityTransform2D> get_similarity_transform() const;
  static LocalXY latlon_to_local_xy(double lat, double lon, double lat0, double lon0);
  static LatLon local_xy_to_latlon(double x, double y, double lat0, double lon0);
  static UtmPosition _latlon_to_utm(double lat, double lon);
  LocalXY pixel_to_local_xy(double x, double y) const;
  LatLon pixel_to_latlon(double x, double y) const;
  std::string _reference_deformation_diagnostic() const;
  double _segment_azimuth(const std::string& dep, const std::string& arr) const;
  double _segment_length(const std::string& dep, const std::string& arr) const;
  double _total_network_length_m() const;
};

}  // namespace karvel
