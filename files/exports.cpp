/*
 * Builds the KML and VisualTopo TROX texts of a survey made of shots between named stations, and
 * returns them as strings without writing a file. The text helpers decode UTF-8, escape XML and
 * format numbers, and raise ExportError on input that cannot be written, so a failed export yields
 * no partial text. The registration functions measure the angle between a station's direction on
 * the image and that of a GPS point, both seen from the entrance. build_kml applies its angle to
 * the positions, whereas build_trox leaves the azimuths as drawn and records its angle in the
 * Declin attribute.
 */
#include "files/exports.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <numbers>
#include <unordered_map>

#include "calibration/angles.h"
#include "calibration/local_frame.h"
#include "calibration/shots.h"
#include "calibration/utm.h"
#include "files/exports_case_folding.h"

namespace karvel {

// ---- text helpers ----------------------------------------------------------

namespace {

// Decodes one UTF-8 sequence at s[i]; gives the code point and advances i, or
// -1 for an ill-formed sequence.
long next_code_point(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). On failure i is left untouched, so callers that go on must advance it
  // themselves or loop forever.
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t len = 0;
  long cp = 0;
  // Lead bytes C0 and C1 could only start overlong forms, and those above F4 only values past
  // U+10FFFF, so they are refused at once. For "é", bytes C3 A9, the lead gives 3 and the next
  // byte 0x29: (3 << 6) | 0x29 = 0xE9.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return -1;
  }
  if (i + len > s.size()) return -1;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses a value written with more bytes than it needs, as well as surrogates. E0 80 AF decodes
  // to 0x2F, below the 0x800 minimum for three bytes, and is rejected; without this, one character
  // could have several spellings.
  const long min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += len;
  return cp;
}

// The reverse of next_code_point, with no range check of its own: cp must be a valid code point.
// 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void append_utf8(std::string& out, long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Pads to four hexadecimal digits, so 0x0B reads U+000B; longer values keep their full width.
std::string code_point_label(long cp) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "U+%04lX", cp);
  return buf;
}

// Also counts the control separators 0x1C to 0x1F and the no-break spaces as space. Zero-width
// characters such as U+200B are not in the set and stay part of a name.
bool is_unicode_space(long cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Full Unicode case folding of one code point (so "ß" matches "SS", "Ș" "ș"
// and "Ύδρα" "ΎΔΡΑ"); a code point without a folding stays as it is.
void append_folded(std::string& out, long cp) {
  // ASCII is handled without the table. For the rest, the binary search needs TABLE sorted by
  // ascending `from`.
  if (cp < 0x80) return append_utf8(out, cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
  const auto* begin = std::begin(case_folding::TABLE);
  const auto* end = std::end(case_folding::TABLE);
  const auto* it = std::lower_bound(begin, end, static_cast<char32_t>(cp),
                                    [](const case_folding::Mapping& m, char32_t c) { return m.from < c; });
  if (it == end || it->from != static_cast<char32_t>(cp)) return append_utf8(out, cp);
  // A folding may give several code points; zero entries are padding and are skipped.
  for (const char32_t to : it->to)
    if (to != 0) append_utf8(out, static_cast<long>(to));
}

// Makes a key for comparison, not a text for display. Names that differ only in their stray bytes
// keep different keys, because those bytes are copied as they are.
std::string case_folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const long cp = next_code_point(text, i);
    if (cp < 0) {  // keep stray bytes as they are
      out += text[at];
      i = at + 1;
      continue;
    }
    append_folded(out, cp);
  }
  return out;
}

}  // namespace

std::string strip_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    const long cp = next_code_point(text, i);
    if (cp < 0 || !is_unicode_space(cp)) break;
    begin = i;
  }
  // UTF-8 is decoded forwards, so the end is found by scanning the whole text and remembering
  // where the last non-space stopped. For " A B " begin is 1 and end moves to 2, then 4, giving "A
  // B". Text made of spaces alone leaves end equal to begin, hence an empty result.
  std::size_t end = begin;  // one past the last non-space character
  std::size_t i = begin;
  while (i < text.size()) {
    const std::size_t at = i;
    const long cp = next_code_point(text, i);
    // An undecodable byte counts as a character to keep, so it is preserved at either edge.
    if (cp < 0) i = at + 1;
    if (cp < 0 || !is_unicode_space(cp)) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

// `what` names the field in the error message, and is inserted in a French sentence. Single quotes
// are left alone, so attribute values must be delimited by double quotes, as they are in this
// file.
std::string xml_escape(std::string_view text, bool attribute, std::string_view what) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const long cp = next_code_point(text, i);
    if (cp < 0)
      throw ExportError("Impossible d'écrire " + std::string(what) + " en XML : ce n'est pas un texte UTF-8 valide.");
    // XML 1.0 forbids these characters even as numeric references, so escaping them is no way out.
    // Surrogates, forbidden too, have already been refused by the decoder.
    const bool forbidden = (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
    if (forbidden)
      throw ExportError("Impossible d'écrire " + std::string(what) + " en XML : le caractère " +
                        code_point_label(cp) + " y est interdit.");
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case 0x09:
        // An XML parser turns raw tabs and line breaks inside an attribute into spaces; numeric
        // references keep them intact. In element text they can stand as they are.
        out += attribute ? "&#9;" : "\t";
        break;
      case 0x0A:
        out += attribute ? "&#10;" : "\n";
        break;
      case 0x0D:
        out += attribute ? "&#13;" : "\r";
        break;
      default: out.append(text.substr(at, i - at));
    }
  }
  return out;
}

std::string fixed_text(double value, int decimals, std::string_view what, bool plus) {
  if (!std::isfinite(value))
    throw ExportError("Valeur numérique invalide (NaN ou infinie) pour " + std::string(what) + ".");
  // The largest double has 309 digits before the point, so with a sign and the few decimals asked
  // for here the text fits. to_chars ignores the locale, so the decimal separator stays a point on
  // a French system.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string out(buf, res.ptr);
  if (plus && out.front() != '-') out.insert(out.begin(), '+');
  return out;
}

std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's structure instead of a static one shared between threads.
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", &local);
  return buf;
}

// ---- registration ------------------------------------------------------------

namespace {

double azimuth_deg(double east, double north) {
  // East comes first in atan2 so that 0 is north and angles grow clockwise: (1, 0) gives 90. For
  // (-1, 0), atan2 gives -90, and adding 360 gives 270; fmod brings 90 + 360 back to 90.
  const double az = std::atan2(east, north) * 180.0 / std::numbers::pi;
  return std::fmod(az + 360.0, 360.0);
}

}  // namespace

double _compute_trox_recalage_declin_deg(const std::optional<EntryPoint>& entry_point,
                                         const std::optional<ScaleInfo>& scale_info,
                                         const StationMap& station_coords, const std::string& station_name,
                                         const GeoRefPoint& anchor_pt) {
  // Only directions are compared: a different distance to the station and to the GPS point does
  // not change the result.
  if (!entry_point) throw ExportError("Entrée non définie pour calculer la correction TROX.");
  const std::optional<Point> station = station_coords.find(station_name);
  if (!station) throw ExportError("Station topo inconnue : " + station_name);
  const std::optional<LocalXY> topo =
      scale_info ? scale_info->pixel_delta_to_local_xy(station->x - entry_point->x, station->y - entry_point->y)
                 : std::nullopt;
  if (!topo) throw ExportError("Définissez une échelle image avant de calculer le recalage export.");
  if (!std::isfinite(topo->x) || !std::isfinite(topo->y))
    throw ExportError("Position de la station « " + station_name + " » ou de l'entrée invalide (NaN ou infinie).");
  // Without a minimum distance the azimuth would be meaningless. The negated form also refuses
  // NaN, for which a plain "less than" would be false.
  if (!(std::hypot(topo->x, topo->y) >= 1e-9))
    throw ExportError("La station de recalage doit être différente de l'entrée (station 0).");
  const double az_topo = azimuth_deg(topo->x, topo->y);

  const LocalXY gps = latlon_to_local_xy(anchor_pt.lat, anchor_pt.lon, entry_point->lat, entry_point->lon);
  if (!std::isfinite(gps.x) || !std::isfinite(gps.y))
    throw ExportError("Coordonnées du point GPS « " + anchor_pt.name + " » ou de l'entrée invalides (NaN ou infinies).");
  if (!(std::hypot(gps.x, gps.y) >= 1e-9))
    throw ExportError("Le point GPS de recalage doit être distinct de l'entrée GPS.");
  const double az_gps = azimuth_deg(gps.x, gps.y);
  // The difference of two azimuths may leave the signed range, as 10 - 350 = -340 does, hence the
  // normalisation. A positive angle means that the GPS direction lies clockwise of the drawn one.
  return _normalize_signed_angle_deg(az_gps - az_topo);
}

LatLon _rotate_latlon_around_entry(const std::optional<EntryPoint>& entry_point, double lat, double lon,
                                   double angle_deg) {
  // Returning early for a zero angle keeps the coordinates exactly as given, without the rounding
  // of a round trip through local metres.
  if (!entry_point || std::abs(angle_deg) < 1e-12) return {lat, lon};
  const LocalXY d = latlon_to_local_xy(lat, lon, entry_point->lat, entry_point->lon);
  const double theta = angle_deg * std::numbers::pi / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // Positive angles turn clockwise, like azimuths: at 90 degrees a point due north (0, 1) becomes
  // (1, 0), due east. This matches the sign given by _compute_trox_recalage_declin_deg.
  const double x_rot = d.x * c + d.y * s;
  const double y_rot = -d.x * s + d.y * c;
  return local_xy_to_latlon(x_rot, y_rot, entry_point->lat, entry_point->lon);
}

std::optional<std::size_t> _find_reference_point_index_by_name(const std::vector<GeoRefPoint>& points,
                                                               const std::string& name) {
  // Names match whatever their case and outer spaces; among duplicates the first point in the list
  // wins.
  const std::string key = case_folded(strip_unicode_space(name));
  for (std::size_t i = 0; i < points.size(); ++i)
    if (case_folded(strip_unicode_space(points[i].name)) == key) return i;
  return std::nullopt;
}

// Digits are compared as characters, not as numbers, so "10" comes before "2", and accented
// letters come after the ASCII ones.
std::vector<std::string> sorted_station_names(const StationMap& stations) {
  std::vector<std::string> names = stations.names();
  std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned: code point order
  return names;
}

// Deltas are shown signed with 7 decimals: 0.00012 reads +0.0001200.
std::string recalage_info_text(const std::string& station_name, const std::string& anchor_name,
                               double delta_lat, double delta_lon) {
  // Only informative: a delta that is no number is shown as such rather than
  // stopping the export here (the angle computation refuses it).
  auto delta = [](double v) { return std::isfinite(v) ? fixed_text(v, 7, "", true) : std::string("nan"); };
  return "Recalage export activé : station " + station_name + " -> recalage GPS " + anchor_name +
         " (Δlat=" + delta(delta_lat) + ", Δlon=" + delta(delta_lon) + ").";
}

std::string kml_recalage_info_text(const std::string& station_name, const std::string& anchor_name,
                                   double angle_deg) {
  // Both deltas are a constant +0.0000000, since this message describes a rotation that leaves the
  // entrance in place. Unlike recalage_info_text, a non-finite angle raises ExportError here.
  const std::string zero = fixed_text(0.0, 7, "", true);
  return "Recalage KML activé : station " + station_name + " -> recalage GPS " + anchor_name +
         " (rotation=" + fixed_text(angle_deg, 4, "l'angle de recalage", true) +
         "° autour de l'entrée, Δlat=" + zero + ", Δlon=" + zero + " ; entrée fixe).";
}

// ---- KML -----------------------------------------------------------------------

namespace {

// Puts a line feed between lines but none after the last, so the exported text does not end with
// one.
std::string joined(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string station_label(const std::string& name) { return "la station « " + name + " »"; }

// What follows the last slash or backslash; without either, the path less a
// leading drive letter and its colon ("C:plan.tif" names plan.tif).
std::string last_path_component(const std::string& path) {
  const std::size_t sep = path.find_last_of("/\\");
  if (sep != std::string::npos) return path.substr(sep + 1);
  // The cast matters: isalpha has undefined behaviour on a negative char, which a byte of an
  // accented letter can be.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return path.substr(2);
  return path;
}

// Looks the name up exactly as stored in the shot. The index counts from 0 and is shown from 1;
// `seg` serves only the error message.
Point station_position(const StationMap& stations, const std::string& name, std::size_t shot_index,
                       const ManualSegment& seg) {
  const std::optional<Point> p = stations.find(name);
  if (!p)
    throw ExportError("La visée n° " + std::to_string(shot_index + 1) + " (" + seg.dep + " vers " + seg.arr +
                      ") nomme une station sans position : '" + name + "'.");
  return *p;
}

}  // namespace

std::string build_kml(const ExportState& state, const std::string& line_color, int line_width_px,
                      const std::optional<std::pair<double, double>>& shift, double rotation_deg) {
  // The checks go from the broadest to the most specific, so that the message names the first
  // thing the user has to supply. From here on the entrance may be dereferenced.
  if (state.manual_segments.empty()) throw ExportError("Aucun segment manuel à exporter.");
  if (!_has_entry_coordinates(state.entry_point))
    throw ExportError("Définissez d'abord les coordonnées de l'entrée de la cavité.");
  if (!_can_export_kml(state.entry_point, state.scale_info))
    throw ExportError("Le KML nécessite l'entrée GPS et une échelle image.");

  const std::string doc_name = state.image_path && !state.image_path->empty()
                                   ? last_path_component(*state.image_path)
                                   : std::string("projet");
  // The shift is in degrees, latitude first, and is added after the rotation. It therefore moves
  // the entrance too, while the rotation alone leaves it in place.
  const double d_lat = shift ? shift->first : 0.0;
  const double d_lon = shift ? shift->second : 0.0;

  // A position as "lon,lat,0" after rotation and shift.
  auto coordinates = [&](double lat, double lon, const std::string& what) {
    const LatLon r = _rotate_latlon_around_entry(state.entry_point, lat, lon, rotation_deg);
    // KML wants longitude before latitude, the reverse of the argument order here. Eight decimals
    // of a degree are about a millimetre on the ground.
    return fixed_text(r.lon + d_lon, 8, "la longitude de " + what) + "," +
           fixed_text(r.lat + d_lat, 8, "la latitude de " + what) + ",0";
  };

  std::vector<std::string> lines;
  // 11 opening lines and 2 closing ones, plus 6 for each shot.
  lines.reserve(13 + 6 * state.manual_segments.size());
  lines.emplace_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  lines.emplace_back("<kml xmlns=\"http://www.opengis.net/kml/2.2\">");
  lines.emplace_back("<Document>");
  lines.push_back("<name>" + xml_escape(doc_name, false, "le nom du document") + "</name>");
  lines.emplace_back("<Style id=\"entryStyle\"><IconStyle><scale>1.2</scale></IconStyle></Style>");
  // KML reads the colour as aabbggrr in hexadecimal, so opaque red is ff0000ff; the caller must
  // supply it in that order.
  lines.push_back("<Style id=\"lineStyleManual\"><LineStyle><color>" + line_color + "</color><width>" +
                  std::to_string(line_width_px) + "</width></LineStyle></Style>");
  lines.emplace_back("<Placemark>");
  lines.emplace_back("<name>Entrée</name>");
  lines.emplace_back("<styleUrl>#entryStyle</styleUrl>");
  lines.push_back("<Point><coordinates>" +
                  coordinates(state.entry_point->lat, state.entry_point->lon, "l'entrée") +
                  "</coordinates></Point>");
  lines.emplace_back("</Placemark>");

  for (std::size_t i = 0; i < state.manual_segments.size(); ++i) {
    const ManualSegment& seg = state.manual_segments[i];
    // Both stations are resolved before any line of the shot is added. Each shot becomes a line of
    // its own, so branches need no special handling.
    const Point a = station_position(state.station_coords, seg.dep, i, seg);
    const Point b = station_position(state.station_coords, seg.arr, i, seg);
    const LatLon pa = pixel_to_latlon(state.entry_point, state.scale_info, a.x, a.y);
    const LatLon pb = pixel_to_latlon(state.entry_point, state.scale_info, b.x, b.y);
    lines.emplace_back("<Placemark>");
    lines.push_back("<name>" + xml_escape(seg.dep, false, "le nom de " + station_label(seg.dep)) + " vers " +
                    xml_escape(seg.arr, false, "le nom de " + station_label(seg.arr)) + "</name>");
    lines.emplace_back("<styleUrl>#lineStyleManual</styleUrl>");
    lines.emplace_back("<LineString><tessellate>1</tessellate>");
    lines.push_back("<coordinates>" + coordinates(pa.lat, pa.lon, station_label(seg.dep)) + " " +
                    coordinates(pb.lat, pb.lon, station_label(seg.arr)) + "</coordinates>");
    lines.emplace_back("</LineString></Placemark>");
  }
  lines.emplace_back("</Document>");
  lines.emplace_back("</kml>");
  return joined(lines);
}

// ---- TROX ----------------------------------------------------------------------

std::string trox_cave_name(const std::optional<std::string>& image_path, int zone,
                           const std::string& hemisphere) {
  const std::string path = image_path && !image_path->empty() ? *image_path : std::string("projet");
  std::string name = last_path_component(path);
  const std::size_t dot = name.rfind('.');
  // Removes the last extension, but not when nothing except dots comes before it: "plan.v2.tif" in
  // zone 31 N gives "plan.v2 [UTM 31N]", while ".plan" keeps its name.
  if (dot != std::string::npos) {
    const std::size_t first_other = name.find_first_not_of('.');
    if (first_other < dot) name.erase(dot);
  }
  return name + " [UTM " + std::to_string(zone) + hemisphere + "]";
}

namespace {

// Guards the notebook's shape before it is assembled: one line per shot line
// expected, each with the three attributes VisualTopo needs to chain shots.
void _validate_trox_structure(const std::vector<std::string>& vis_lines, std::size_t n_vis) {
  // The expected count includes the opening 0 to 0 line, so number 1 in these messages is that
  // line and not the first shot.
  if (vis_lines.size() != n_vis)
    throw ExportError("Export TROX incohérent: " + std::to_string(vis_lines.size()) +
                      " visée(s) générée(s) au lieu de " + std::to_string(n_vis) + ".");
  for (std::size_t i = 0; i < vis_lines.size(); ++i) {
    const std::string& line = vis_lines[i];
    // A station name cannot satisfy this search by accident, because xml_escape replaces the
    // double quotes inside attribute values.
    for (const char* attr : {" Dep=\"", " Arr=\"", " Ref=\""}) {
      if (line.find(attr) == std::string::npos)
        throw ExportError("Export TROX incohérent: attribut manquant dans la visée #" + std::to_string(i + 1) +
                          ".");
    }
  }
}

}  // namespace

std::string build_trox(const ExportState& state, double declin_deg, const std::string& date) {
  if (state.manual_segments.empty()) throw ExportError("Aucun segment manuel à exporter.");
  if (!_has_entry_coordinates(state.entry_point))
    throw ExportError("Définissez d'abord les coordonnées de l'entrée de la cavité.");
  if (!_has_metric_calibration(state.scale_info))
    throw ExportError(
        "Le TROX nécessite une échelle image (2 ou 3 points) pour calculer Long et Az. Les points GPS ne sont "
        "utilisés que sur demande pour le recalage export.");

  const UtmPosition utm = _latlon_to_utm(state.entry_point->lat, state.entry_point->lon);
  // VisualTopo takes the entrance in kilometres, and 6 decimals keep the millimetre.
  const std::string x_km = fixed_text(utm.easting / 1000.0, 6, "l'abscisse UTM de l'entrée");
  const std::string y_km = fixed_text(utm.northing / 1000.0, 6, "l'ordonnée UTM de l'entrée");
  const std::string cave =
      xml_escape(trox_cave_name(state.image_path, utm.zone, utm.hemisphere), false, "le nom de la cavité");
  // The azimuths written below are not turned by this angle; adding it to them as well would apply
  // the correction twice.
  const std::string declin = fixed_text(declin_deg, 4, "la correction d'orientation");

  const std::vector<ManualSegment>& shots = state.manual_segments;
  // One more than the shots, for the opening line from station 0 to itself.
  const std::size_t n_vis = shots.size() + 1;

  // Station reference numbers: "0" is 1, then by first appearance, departures
  // before arrivals within a shot.
  std::unordered_map<std::string, int> station_ref_map;
  station_ref_map.reserve(n_vis * 2);
  station_ref_map.emplace("0", 1);
  int next_ref = 2;
  // trimmed[k] belongs to shots[k]. Numbering and chaining compare these trimmed names, so outer
  // spaces do not split a station in two.
  std::vector<std::pair<std::string, std::string>> trimmed;
  trimmed.reserve(shots.size());
  for (const ManualSegment& seg : shots) {
    trimmed.emplace_back(strip_unicode_space(seg.dep), strip_unicode_space(seg.arr));
    for (const std::string* name : {&trimmed.back().first, &trimmed.back().second})
      if (!name->empty() && station_ref_map.emplace(*name, next_ref).second) ++next_ref;
  }
  auto _trox_visee_ref = [&](const std::string& trimmed_dep) {
    const auto it = station_ref_map.find(trimmed_dep);
    if (it == station_ref_map.end())
      throw ExportError("Export TROX: Ref introuvable pour la station de départ '" + trimmed_dep +
                        "'. Le fichier n'a pas été généré pour éviter un carnet incohérent.");
    return std::to_string(it->second);
  };

  std::vector<std::string> vises;
  vises.reserve(n_vis);
  for (std::size_t i = 0; i < n_vis; ++i) {
    bool chained = false;
    if (i + 1 < n_vis) chained = i == 0 ? trimmed[0].first == "0" : trimmed[i - 1].second == trimmed[i].first;
    const std::string suiv = chained ? " Suiv=\"" + std::to_string(i + 2) + "\"" : "";
    if (i == 0) {
      vises.push_back("\t\t\t<Visee Dep=\"0\" Arr=\"0\" Long=\"0.000000\" Az=\"0.00\" Pte=\"0.00\" G=\"1.00\" "
                      "D=\"1.00\" H=\"1.00\" B=\"1.00\" Ref=\"" +
                      _trox_visee_ref("0") + "\"" + suiv + "/>");
      continue;
    }
    const ManualSegment& seg = shots[i - 1];
    // Position lookups and the written Dep and Arr use the names as entered, unlike Ref and Suiv.
    const double length = _segment_length(state.station_coords, state.scale_info, seg.dep, seg.arr);
    const std::string dep = xml_escape(seg.dep, true, "le nom de " + station_label(seg.dep));
    const std::string arr = xml_escape(seg.arr, true, "le nom de " + station_label(seg.arr));
    const double azimuth = _segment_azimuth(state.station_coords, state.scale_info, seg.dep, seg.arr);
    // Ref is the number of the departure station, so shots leaving from the same station share it:
    // A-B and A-C both carry 2.
    const std::string ref = _trox_visee_ref(trimmed[i - 1].first);
    const std::string what = "la visée " + seg.dep + " vers " + seg.arr;
    vises.push_back("\t\t\t<Visee Dep=\"" + dep + "\" Arr=\"" + arr + "\" Long=\"" +
                    fixed_text(length, 6, "la longueur de " + what) + "\" Az=\"" +
                    fixed_text(azimuth, 2, "l'azimut de " + what) +
                    "\" Pte=\"0.00\" G=\"1.00\" D=\"1.00\" H=\"1.00\" B=\"1.00\" Ref=\"" + ref + "\"" + suiv +
                    "/>");
  }
  _validate_trox_structure(vises, n_vis);

  std::vector<std::string> lines;
  // 26 fixed lines, the opening line and one per shot.
  lines.reserve(27 + shots.size());
  lines.emplace_back("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  lines.emplace_back("<VisualTopo>");
  lines.emplace_back("\t<Version>5.23</Version>");
  lines.emplace_back("\t<Verification>0</Verification>");
  // Must equal the number of Visee lines written below, the opening one included.
  lines.push_back("\t<Lignes>" + std::to_string(n_vis) + "</Lignes>");
  lines.emplace_back("\t<Cavite>");
  lines.push_back("\t\t<Nom>" + cave + "</Nom>");
  lines.push_back("\t\t<Projection>UTM" + std::to_string(utm.zone) + "</Projection>");
  lines.emplace_back("\t\t<Entrees>");
  // Station 0 with Ref 1 has to agree with the number reserved for "0" in station_ref_map.
  lines.push_back("\t\t\t<Entree X=\"" + x_km + "\" Y=\"" + y_km +
                  "\" Z=\"0.000000\" Station=\"0\" Ref=\"1\" Ligne=\"0\"/>");
  lines.emplace_back("\t\t</Entrees>");
  lines.emplace_back("\t\t<Toporobot>0</Toporobot>");
  lines.emplace_back("\t\t<Couleur>0,0,0</Couleur>");
  lines.emplace_back("\t</Cavite>");
  lines.emplace_back("\t<Mesures>");
  lines.push_back("\t\t<Param InstrDist=\"Deca\" UnitDir=\"Degd\" InstrPte=\"Clino\" UnitPte=\"Degd\" Declin=\"" +
                  declin + "\" SensDir=\"Dir\" SensPte=\"Dir\" SensLar=\"Dir\" DimPt=\"Arr\" Coul=\"Std\" Date=\"" +
                  xml_escape(date, true, "la date") + "\" DeclinAuto=\"M\">");
  // The lines are moved out, so `vises` must not be read after this point; its checks have already
  // run.
  for (std::string& v : vises) lines.push_back(std::move(v));
  lines.emplace_back("\t\t</Param>");
  lines.emplace_back("\t</Mesures>");
  lines.emplace_back("\t<Configuration>");
  lines.emplace_back("\t\t<ExportKml>");
  lines.emplace_back("\t\t\t<TypeCouleur>0</TypeCouleur>");
  lines.emplace_back("\t\t\t<TypeKml>1</TypeKml>");
  lines.emplace_back("\t\t\t<Altitudes>0</Altitudes>");
  lines.emplace_back("\t\t</ExportKml>");
  lines.emplace_back("\t</Configuration>");
  lines.emplace_back("</VisualTopo>");
  return joined(lines);
}

}  // namespace karvel
