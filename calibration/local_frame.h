// Conversions between image pixels, local metres and WGS84, and the predicates
// that tell which the calibration allows. They take the window's state as
// arguments and change nothing.
#pragma once

#include <optional>

#include "calibration/records.h"

namespace karvel {

// Equirectangular metres (x east, y north) of (lat, lon) about (lat0, lon0), on
// the sphere EARTH_RADIUS_M with cos(lat0); degrees in. The longitude difference
// is taken the short way round, in [-180, 180). Never throws.
LocalXY latlon_to_local_xy(double lat, double lon, double lat0, double lon0);

// Inverse of latlon_to_local_xy; the longitude comes back in [-180, 180).
// Throws CalibrationError when |lat0| >= 90 (no east-west scale at a pole).
LatLon local_xy_to_latlon(double x, double y, double lat0, double lon0);

// Metres (X, Y) along the scale's axes of an image position (origin: the image's
// top-left corner). Throws CalibrationError "Calage métrique insuffisant :
// définissez une échelle image." without a scale or a metre basis.
LocalXY pixel_to_local_xy(const std::optional<ScaleInfo>& scale, double x, double y);

// WGS84 of an image position through the entrance and the scale (the scale's
// axes are east and north, no rotation). Throws CalibrationError "Le KML
// nécessite l'entrée GPS et une échelle image." without entrance, scale or basis.
LatLon pixel_to_latlon(const std::optional<EntryPoint>& entry, const std::optional<ScaleInfo>& scale,
                       double x, double y);

// A scale with a metre basis.
bool _has_metric_calibration(const std::optional<ScaleInfo>& scale);
// An entrance and a scale with a metre basis.
bool _has_entry_based_kml_calibration(const std::optional<EntryPoint>& entry,
                                      const std::optional<ScaleInfo>& scale);
// Same as _has_entry_based_kml_calibration.
bool _can_export_kml(const std::optional<EntryPoint>& entry, const std::optional<ScaleInfo>& scale);
// An entrance is set.
bool _has_entry_coordinates(const std::optional<EntryPoint>& entry);

}  // namespace karvel
