// The project file: the window's working state as one JSON document, and the
// rule that names the drawing relative to the project's folder.
//
// Document members, written in this order: "image_path", "reference_points",
// "entry_point", "scale_info", "station_coords", "manual_segments", "view",
// "display_preferences". The reader takes them in any order and ignores others.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/preferences.h"
#include "calibration/records.h"
#include "calibration/station_map.h"
#include "files/json.h"

namespace karvel {

// ---- paths -----------------------------------------------------------------
// POSIX path rules: "/" separates components; a relative path is taken from the
// process's current folder. Normalising drops "." components, cancels a
// component against a following "..", merges repeated separators and drops a
// trailing one. An existing file is a regular file (a link counts when it leads
// to one).

// The folder of the project file: `project_json_path` made absolute and
// normalised, then its parent. Never throws (a current folder that cannot be
// read leaves a relative path relative).
std::string _project_dir(const std::string& project_json_path);

// The "image_path" to store for a drawing at `image_path`: none for none or an
// empty text; the path relative to the project's folder with "/" separators; the
// drawing's bare file name when that relative path leaves the folder (its first
// component is ".."). Touches no file.
std::optional<std::string> _image_path_for_project_save(const std::optional<std::string>& image_path,
                                                        const std::string& project_json_path);

// The existing drawing named by a stored "image_path": none for none or an empty
// text; the stored path normalised when it is absolute and names a file; else the
// stored path under the project's folder, normalised, when that names a file;
// else its last component ("/" and "\\" both separate) in the project's folder;
// else none.
std::optional<std::string> _resolve_project_image_path(const std::optional<std::string>& stored_path,
                                                       const std::string& project_json_path);

// The last component of a stored path, "/" and "\\" both separating ("" when the
// path ends with a separator).
std::string stored_path_file_name(std::string_view stored_path);

// ---- integer texts -----------------------------------------------------------

// A number that a read document gave as an integer, with the double it reads as.
// A save writes `text` again while the field still holds `value`, so a
// hand-written 100 stays 100 and does not become 100.0.
struct IntegerText {
  double value = 0.0;
  std::string text;  // empty: the field was not given as an integer
};

// A shot as a read document gave it: its members in document order, a repeated
// name at its first place (the value is the last one's).
struct KeptShot {
  ManualSegment segment;
  std::vector<std::pair<std::string, JsonValue>> members;
};

// What a read document said that the window's records do not hold. Integers:
// GPS points by list position (x, y, lat, lon), the entrance (x, y, lat, lon),
// the scale's ten fields in record order, stations by name (x, y). Shots: every
// shot in list order, but only when one of them is more than "dep" then "arr"
// (extra members, or another order); a save writes a shot so again while the
// window still holds it.
struct ProjectIntegerTexts {
  std::vector<std::array<IntegerText, 4>> reference_points;
  std::array<IntegerText, 4> entry_point;
  std::array<IntegerText, 10> scale_info;
  std::unordered_map<std::string, std::array<IntegerText, 2>> station_coords;
  std::vector<KeptShot> manual_segments;
};

// ---- writing -------------------------------------------------------------------

// What a save writes, taken from the window. `image_path` is already the stored
// form (_image_path_for_project_save); the two sizes are already normalised.
struct ProjectSnapshot {
  const std::optional<std::string>& image_path;
  const std::vector<GeoRefPoint>& reference_points;
  const std::optional<EntryPoint>& entry_point;
  const std::optional<ScaleInfo>& scale_info;
  const StationMap& station_coords;
  const std::vector<ManualSegment>& manual_segments;
  double zoom;
  double offset_x;
  double offset_y;
  const std::string& trace_color_name;
  long long trace_width_px;
  const std::string& topo_label_color_name;
  long long topo_label_font_size;
  const ProjectIntegerTexts* integer_texts = nullptr;  // none: every number as a float
};

// The project document text, to the byte (see files/json.h for the layout).
// Never throws but for memory.
std::string build_project_document(const ProjectSnapshot& project);

// ---- reading ---------------------------------------------------------------------

// What a read document says, checked whole. Preferences and view are given as
// stored, for the window to bring within its tables and limits.
struct ProjectData {
  std::optional<std::string> image_path;  // none: null or missing; "" kept as ""
  std::vector<GeoRefPoint> reference_points;
  std::optional<EntryPoint> entry_point;  // none: missing, null or {}
  std::optional<ScaleInfo> scale_info;    // none: missing, null or {}
  StationMap station_coords;
  std::vector<ManualSegment> manual_segments;
  // A view member that is a finite number, or a text that reads as one; none
  // otherwise (the window keeps its current value).
  std::optional<double> zoom;
  std::optional<double> offset_x;
  std::optional<double> offset_y;
  // A colour name member that is a text; none otherwise (missing, or not a text).
  std::optional<std::string> trace_color_name;
  std::optional<std::string> topo_label_color_name;
  // A size member as stored (the normalisers read any value); none when missing.
  std::optional<PreferenceValue> trace_width_px;
  std::optional<PreferenceValue> topo_label_font_size;
  ProjectIntegerTexts integer_texts;
};

// Parses and checks a whole project document. Throws std::runtime_error with a
// French reason when the text is not JSON (files/json.h) or does not have the
// project's shape: the top level an object; "image_path" a text or null;
// "reference_points" and "manual_segments" arrays; "entry_point" and
// "scale_info" objects or null; "station_coords", "view" and
// "display_preferences" objects; each record with exactly its fields, "name" a
// text and the others numbers; each station an array of two numbers; each shot an
// object whose "dep" and "arr" are texts (its other members are kept for the next
// save). Nothing is returned unless all of it is sound.
ProjectData parse_project_document(std::string_view text);

}  // namespace karvel
