// Straightness check of the drawing from the GPS points that lie on one parallel
// or one meridian on the ground.
#pragma once

#include <string>
#include <vector>

#include "calibration/records.h"

namespace karvel {

// One line of French advice on the GPS points (fewer than 3 points, no aligned
// triple, an alert with at most two deviations, or OK with the count tested).
// Examines every triple; never throws for finite points.
std::string _reference_deformation_diagnostic(const std::vector<GeoRefPoint>& reference_points);

}  // namespace karvel
