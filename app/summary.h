// The texts of the "Synthèse" tab, built from the survey state.
//
// Number forms: fixed(v, n) is fixed-point with n decimals, correctly rounded
// from the exact double (an exact tie goes to the even digit: 100.25 -> 100.2);
// signed adds "+" unless the text already starts with "-" (so -0.004 gives
// "-0.00"); general is printf's %g in the C locale. Non-finite values print as
// "nan", "inf", "-inf".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration/records.h"
#include "calibration/station_map.h"

namespace karvel {

std::string format_fixed(double value, int decimals);
std::string format_signed_fixed(double value, int decimals);
std::string format_general(double value);

// "Entrée : station 0 | px=(x,y) | lat=.. lon=..", positions with one decimal,
// degrees with six; "Entrée : non définie" without an entrance.
std::string entry_summary_text(const std::optional<EntryPoint>& entry);

// Five lines on the scale (both axes, tilt, north correction, geometry check
// with "OK" up to 2 degrees off square, "ALERTE" beyond); one line without one.
std::string scale_summary_text(const std::optional<ScaleInfo>& scale);

// The last line of the scale block from the axis angle and its distance from 90
// degrees (both none, or either, gives "non évalué"): "OK" up to 2.0 inclusive.
std::string scale_check_text(std::optional<double> axis_angle_deg, std::optional<double> orthogonality_error_deg);

// Two lines on the GPS points: their number and use, then the deformation check.
std::string calibration_summary_text(const std::vector<GeoRefPoint>& reference_points);

// "Réseau : <n> visée(s) | longueur cumulée : " and the total in km with three
// decimals when a usable scale exists, else "non calculée". n counts every shot,
// also one whose station is missing. Errors of the length computation propagate.
std::string network_summary_text(const StationMap& stations, const std::vector<ManualSegment>& segments,
                                 const std::optional<ScaleInfo>& scale);

// The Tk state of both export buttons: "normal" once the entrance is set, else
// "disabled". Nothing else decides; the exports check the rest themselves.
std::string export_controls_state(const std::optional<EntryPoint>& entry);

}  // namespace karvel
