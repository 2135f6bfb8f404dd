// The network exports: the registration angle and rotation, the KML 2.2 document
// and the TROX notebook, as free functions of the window's state. Documents are
// lines joined with "\n", no line end after the last one; nothing here touches a
// file or the toolkit.
//
// Angles are degrees. Azimuths are clockwise from north in [0, 360): on the
// drawing north is the scale's Y axis, on the ground the north of the local
// east/north frame about the entrance. Signed angles are in [-180, 180).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"

namespace karvel {

// A failure of a document build; what() is the French sentence shown after the
// export's own sentence.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The state an export reads. References into the window; nothing is changed.
struct ExportState {
  const std::vector<ManualSegment>& manual_segments;
  const StationMap& station_coords;
  const std::optional<EntryPoint>& entry_point;
  const std::optional<ScaleInfo>& scale_info;
  const std::optional<std::string>& image_path;
};

// ---- text helpers ----------------------------------------------------------

// "&" -> &amp; (first), "<" -> &lt;, ">" -> &gt;; with `attribute` also '"' ->
// &quot; and TAB, LF, CR -> &#9; &#10; &#13; (an attribute value would otherwise
// lose them to white-space normalisation). Throws ExportError naming `what`
// when the text holds a character that XML 1.0 forbids (a control character
// other than TAB, LF, CR; U+FFFE, U+FFFF) or is not valid UTF-8.
std::string xml_escape(std::string_view text, bool attribute, std::string_view what);

// `value` in fixed notation with `decimals` digits ("-" kept for a negative value
// that rounds to zero); with `plus`, a "+" before non-negative values.
// Throws ExportError naming `what` when the value is NaN or infinite.
std::string fixed_text(double value, int decimals, std::string_view what, bool plus = false);

// Today's local date as "%d/%m/%Y".
std::string local_date_text();

// ---- registration ------------------------------------------------------------

// The orientation angle of a registration: the ground azimuth of `anchor_pt`
// seen from the entrance, less the drawing azimuth of station `station_name`
// seen from the entrance, in [-180, 180). Throws ExportError with the French
// sentence for: no entrance; a station the map lacks; no usable scale; a
// station at the entrance's position (within 1e-9 m); a GPS point at the
// entrance (within 1e-9 m).
double _compute_trox_recalage_declin_deg(const std::optional<EntryPoint>& entry_point,
                                         const std::optional<ScaleInfo>& scale_info,
                                         const StationMap& station_coords, const std::string& station_name,
                                         const GeoRefPoint& anchor_pt);

// (lat, lon) turned clockwise about the entrance by `angle_deg` in the
// entrance's local east/north metres; unchanged without an entrance or for
// |angle_deg| < 1e-12. Never throws for an entrance off the poles.
LatLon _rotate_latlon_around_entry(const std::optional<EntryPoint>& entry_point, double lat, double lon,
                                   double angle_deg);

// The first GPS point whose name, trimmed of Unicode white space and fully
// case-folded, equals `name` treated the same way; none when none does.
std::optional<std::size_t> _find_reference_point_index_by_name(const std::vector<GeoRefPoint>& points,
                                                               const std::string& name);

// `text` without surrounding Unicode white space.
std::string strip_unicode_space(std::string_view text);

// Station names sorted by their bytes (so "10" before "2", "A0" after digits).
std::vector<std::string> sorted_station_names(const StationMap& stations);

// The information line of a registration: "Recalage export activé : station …".
std::string recalage_info_text(const std::string& station_name, const std::string& anchor_name,
                               double delta_lat, double delta_lon);

// The KML export's own information line for an applied rotation.
std::string kml_recalage_info_text(const std::string& station_name, const std::string& anchor_name,
                                   double angle_deg);

// ---- KML -----------------------------------------------------------------------

// The KML 2.2 document: the entrance placemark, then one two-point line per shot
// in list order. Station positions go through the entrance and the scale, are
// turned about the entrance by `rotation_deg` and shifted by `shift` (delta_lat,
// delta_lon) when given. `line_color` is the KML colour text (aabbggrr),
// `line_width_px` the trace width. Throws ExportError for: no shot; no entrance;
// no usable scale; a shot naming a station the map lacks; a name XML cannot
// hold; a coordinate that is NaN or infinite.
std::string build_kml(const ExportState& state, const std::string& line_color, int line_width_px,
                      const std::optional<std::pair<double, double>>& shift = std::nullopt,
                      double rotation_deg = 0.0);

// ---- TROX ----------------------------------------------------------------------

// The cave name of the notebook: the last component of `image_path` ("projet"
// when none or empty) without its extension, then " [UTM <zone><letter>]".
std::string trox_cave_name(const std::optional<std::string>& image_path, int zone,
                           const std::string& hemisphere);

// The TROX notebook (version 5.23): the entrance in UTM kilometres, an opening
// zero-length shot "0" -> "0", then one shot per survey shot with its length and
// azimuth; `declin_deg` is written as Declin, `date` ("dd/mm/yyyy") as Date.
// Throws ExportError for: no shot; no entrance; no metric scale; the UTM error;
// a shot naming a station the map lacks (the name between single quotes); a
// departure empty once trimmed; a name XML cannot hold; a value that is NaN or
// infinite.
std::string build_trox(const ExportState& state, double declin_deg, const std::string& date);

}  // namespace karvel
