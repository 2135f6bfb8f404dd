/*
 * Turns the survey state into the French lines of the summary tab and into the state word of the
 * export buttons. Each function works only on its arguments and returns a new string, so there is
 * no shared state and no required order of calls. The number formatters sit at the base. The text
 * builders test for a missing entrance, scale or calibration first and return a fixed sentence in
 * that case, so the formatting below the test can read the values directly.
 */
#include "app/summary.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "calibration/deformation.h"
#include "calibration/local_frame.h"
#include "calibration/shots.h"

namespace karvel {

std::string format_fixed(double value, int decimals) {
  // The largest double has 309 digits before the point; with a sign, the point and 6 decimals that
  // makes 317 characters.
  std::array<char, 400> buf{};  // enough for any double with up to 6 decimals
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so the length must come from the end pointer it returns.
  return std::string(buf.data(), res.ptr);
}

std::string format_signed_fixed(double value, int decimals) {
  std::string text = format_fixed(value, decimals);
  // The sign is judged on the rounded text, not on the value: 0.0 with two decimals gives "+0.00".
  if (text.empty() || text.front() != '-') text.insert(text.begin(), '+');
  return text;
}

std::string format_general(double value) {
  std::array<char, 64> buf{};
  // %g keeps six significant digits and drops trailing zeros: 20.0 gives "20" and 12.3456789 gives
  // "12.3457".
  const int n = std::snprintf(buf.data(), buf.size(), "%g", value);
  return std::string(buf.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string entry_summary_text(const std::optional<EntryPoint>& entry) {
  if (!entry) return "Entrée : non définie";
  return "Entrée : station 0 | px=(" + format_fixed(entry->x, 1) + "," + format_fixed(entry->y, 1) +
         ") | lat=" + format_fixed(entry->lat, 6) + " lon=" + format_fixed(entry->lon, 6);
}

std::string scale_check_text(std::optional<double> angle, std::optional<double> ortho) {
  if (!angle || !ortho) return "Contrôle géométrie échelle : non évalué";
  // The limit is tested on the unrounded value, so 2.004 is shown as 2.00° and still gives
  // "ALERTE".
  return "Contrôle géométrie échelle : " + std::string(*ortho <= 2.0 ? "OK" : "ALERTE") + " (angle X/Y=" +
         format_fixed(*angle, 2) + "°, écart à 90°=" + format_fixed(*ortho, 2) + "°)";
}

std::string scale_summary_text(const std::optional<ScaleInfo>& scale) {
  if (!scale) return "Échelle image : non définie";
  const auto north = scale->north_correction_deg();
  const auto tilt = scale->horizontal_axis_tilt_deg();
  const auto angle = scale->axis_angle_deg();
  const auto ortho = scale->axis_orthogonality_error_deg();
  // Tilt and north correction can be missing independently of each other; the two fallback words
  // differ because they agree with a masculine and a feminine noun.
  const std::string tilt_text = tilt ? format_signed_fixed(*tilt, 2) + "°" : "non calculé";
  const std::string north_text = north ? format_signed_fixed(*north, 2) + "°" : "non calculée";
  const std::string check = scale_check_text(angle, ortho);
  return "Échelle X : " + format_general(scale->distance_x_m) + " m pour " +
         format_fixed(scale->pixel_distance_x(), 2) + " px\nÉchelle Y : " + format_general(scale->distance_y_m) +
         " m pour " + format_fixed(scale->pixel_distance_y(), 2) + " px\nInclinaison horizontale : " + tilt_text +
         "\nCorrection nord : " + north_text + "\n" + check;
}

std::string calibration_summary_text(const std::vector<GeoRefPoint>& reference_points) {
  // Computed before the empty test because both results end with it; the diagnostic is therefore
  // also asked for an empty list.
  const std::string diagnostic = _reference_deformation_diagnostic(reference_points);
  if (reference_points.empty()) {
    return "Points de recalage GPS : aucun | recalage export KML indisponible.\n" + diagnostic;
  }
  return "Points de recalage GPS : " + std::to_string(reference_points.size()) +
         " point(s) | non appliqués automatiquement ; utilisés seulement sur demande à l'export KML.\n" +
         diagnostic;
}

std::string network_summary_text(const StationMap& stations, const std::vector<ManualSegment>& segments,
                                 const std::optional<ScaleInfo>& scale) {
  const std::string head = "Réseau : " + std::to_string(segments.size()) + " visée(s) | longueur cumulée : ";
  if (!_has_metric_calibration(scale)) return head + "non calculée";
  // Metres become kilometres, so the third decimal stands for one metre: 1234.6 m gives "1.235
  // km".
  return head + format_fixed(_total_network_length_m(stations, segments, scale) / 1000.0, 3) + " km";
}

std::string export_controls_state(const std::optional<EntryPoint>& entry) {
  return _has_entry_coordinates(entry) ? "normal" : "disabled";
}

}  // namespace karvel
