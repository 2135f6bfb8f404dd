// The input state of the main window as one plain record, and what an input
// operation asks the window to do afterwards.
//
// Every input operation of the window copies its state into an InputState,
// lets a core function change it, then writes it back, shows the notice and
// runs the refreshes in order. A refused operation changes nothing at all, so
// the whole record compares equal before and after.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"

namespace karvel {

// Mode strings.
inline constexpr const char* MODE_IDLE = "idle";
inline constexpr const char* MODE_SET_ENTRY = "set_entry";
inline constexpr const char* MODE_ADD_REFERENCE = "add_reference";
inline constexpr const char* MODE_DEFINE_SCALE = "define_scale";
inline constexpr const char* MODE_TRACE_CONTINUE = "trace_continue";
inline constexpr const char* MODE_TRACE_BRANCH = "trace_branch";
inline constexpr const char* SCALE_TWO_POINT = "two_point";
inline constexpr const char* SCALE_THREE_POINT = "three_point";

// Mode indicator texts.
inline constexpr const char* INDICATOR_IDLE = "Mode : inactif";
inline constexpr const char* INDICATOR_SET_ENTRY = "Mode : définition entrée";
inline constexpr const char* INDICATOR_ADD_REFERENCE = "Mode : point de recalage GPS";
inline constexpr const char* INDICATOR_SCALE_TWO = "Mode : échelle image (2 pts)";
inline constexpr const char* INDICATOR_SCALE_THREE = "Mode : échelle image (3 pts)";
inline constexpr const char* INDICATOR_CONTINUE = "Mode : continuation";
inline constexpr const char* INDICATOR_BRANCH = "Mode : branche annexe";
inline constexpr const char* INDICATOR_LOOP = "Mode : bouclage";

inline constexpr const char* TRACE_STATE_IDLE = "Saisie manuelle : inactive";

struct InputState {
  // Survey records.
  std::optional<EntryPoint> entry_point;
  std::optional<ScaleInfo> scale_info;
  std::vector<GeoRefPoint> reference_points;
  StationMap station_coords;
  std::vector<ManualSegment> manual_segments;

  // Input mode.
  std::string mode = MODE_IDLE;
  std::string scale_click_mode = SCALE_THREE_POINT;
  std::vector<Point> pending_scale_points;
  bool left_button_down = false;
  bool left_dragging = false;
  std::optional<std::string> current_depart_name;
  std::optional<std::string> current_arrive_name;
  std::optional<std::string> trace_family_prefix;

  // Texts of the window (VDEPART, VARRIVE, indicator, tracing prompt, status).
  std::string depart_var = "0";
  std::string arrive_var;
  std::string mode_preview_var = INDICATOR_IDLE;
  std::string trace_state_var = TRACE_STATE_IDLE;
  std::string status_var = "Chargez une image pour démarrer.";
};

bool operator==(const InputState& a, const InputState& b);

// What the window refreshes after an operation, in the listed order.
enum class InputRefresh {
  reference_list,  // the GPS-point manager's list, when it is open
  segments_table,  // the shots table and the tracing counts
  info_labels,     // the summary texts and the export buttons
  redraw,          // the canvas
};

// A message box to show before the refreshes ("Info" or "Erreur").
struct InputNotice {
  enum class Kind { info, error };
  Kind kind = Kind::info;
  std::string title;
  std::string message;
  friend bool operator==(const InputNotice&, const InputNotice&) = default;
};

struct InputOutcome {
  std::optional<InputNotice> notice;
  std::vector<InputRefresh> refreshes;
  friend bool operator==(const InputOutcome&, const InputOutcome&) = default;
};

InputNotice info_notice(std::string message);
InputNotice error_notice(std::string message);

}  // namespace karvel
