// Plain records shared by every part of the program.
//
// Image positions are pixels, x to the right and y downwards from the drawing's
// top-left corner, fractional values allowed. Geographic positions are WGS84
// decimal degrees. Records are created whole and replaced whole; creation checks
// nothing (consumers decide what is usable).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include <Eigen/Core>
#include <Eigen/LU>  // determinant() and solves on the 2x2 matrices

namespace karvel {

// Radius (m) of the sphere of the local east/north frame: the WGS84 equatorial radius.
inline constexpr double EARTH_RADIUS_M = 6378137.0;

// An image point or a polyline vertex, in pixels.
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One survey shot: departure and arrival station names. Lengths and azimuths are
// never stored; they follow from the station positions and the scale.
struct ManualSegment {
  std::string dep;
  std::string arr;
  friend bool operator==(const ManualSegment&, const ManualSegment&) = default;
};

// A pair of metres: (east, north) in a local frame about a WGS84 origin, or
// (X, Y) along the scale's horizontal and vertical axes.
struct LocalXY {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const LocalXY&, const LocalXY&) = default;
};

// A WGS84 position in decimal degrees.
struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
  friend bool operator==(const LatLon&, const LatLon&) = default;
};

// Field name -> value, for creating a record by names (the project file's form).
// Text fields take a string, every other field a double.
using RecordFieldValue = std::variant<double, std::string>;
using RecordFieldMap = std::map<std::string, RecordFieldValue>;

// A GPS registration point: a named point of the drawing with its WGS84 position.
// Names need not be unique.
struct GeoRefPoint {
  std::string name;
  double x;
  double y;
  double lat;
  double lon;

  // Needs exactly the five field names; a missing, unknown or mistyped field
  // throws InvalidInputError (calibration/errors.h) with a French sentence.
  static GeoRefPoint from_fields(const RecordFieldMap& fields);
};

// The cave entrance: where station "0" stands, and its WGS84 position.
struct EntryPoint {
  double x;
  double y;
  double lat;
  double lon;

  // Needs exactly the four field names; otherwise throws InvalidInputError.
  static EntryPoint from_fields(const RecordFieldMap& fields);
};

// The image scale: two directed axes clicked on the drawing (horizontal = east,
// from point 1 to point 2; vertical = north) and the real length of each, metres.
struct ScaleInfo {
  double x_h1;
  double y_h1;
  double x_h2;
  double y_h2;
  double x_v1;
  double y_v1;
  double x_v2;
  double y_v2;
  double distance_x_m;
  double distance_y_m;

  // Needs exactly the ten field names; otherwise throws InvalidInputError.
  static ScaleInfo from_fields(const RecordFieldMap& fields);

  // Derived values, recomputed on every call (calibration/scale_geometry.cpp).
  // Image frame: x right, y down, pixels. h = (x_h2 - x_h1, y_h2 - y_h1) points
  // east, v = (x_v2 - x_v1, y_v2 - y_v1) north. A distance <= 0 is unusable.
  // "none" is std::nullopt; nothing here throws for finite fields.

  double pixel_distance_x() const;  // |h| in pixels, never none
  double pixel_distance_y() const;  // |v| in pixels, never none
  std::optional<double> pixels_per_meter_x() const;  // none when distance_x_m <= 0
  std::optional<double> pixels_per_meter_y() const;  // none when distance_y_m <= 0
  std::optional<double> meters_per_pixel_x() const;  // none when the ratio is none or 0
  std::optional<double> meters_per_pixel_y() const;
  // |rx - ry| * 100 / mean(rx, ry); none when either ratio is none or 0.
  std::optional<double> anisotropy_percent() const;
  std::optional<double> correction_factor_x() const;  // mean ratio / rx, same guard
  std::optional<double> correction_factor_y() const;  // mean ratio / ry, same guard
  std::optional<double> correction_percent_x() const;  // (factor - 1) * 100
  std::optional<double> correction_percent_y() const;
  Point x_axis_vector_px() const;  // h, pixels
  Point y_axis_vector_px() const;  // v, pixels
  // Columns h / distance_x_m and v / distance_y_m (pixels per metre); none when
  // a distance <= 0 or |det| < 1e-9.
  std::optional<Eigen::Matrix2d> meter_basis_matrix() const;
  // ((angle + 180) floor-mod 360) - 180, degrees, in [-180, 180).
  static double _normalize_signed_angle_deg(double angle_deg);
  // Image azimuth of h, degrees clockwise from image-up in [0, 360); none when
  // both components of h are below 1e-9 in magnitude.
  std::optional<double> horizontal_axis_azimuth_deg() const;
  std::optional<double> horizontal_axis_tilt_deg() const;  // azimuth - 90, signed
  // Angle between h and v in [0, 180]; none when either is shorter than 1e-9 px.
  std::optional<double> axis_angle_deg() const;
  std::optional<double> axis_orthogonality_error_deg() const;  // |angle - 90|
  // Image azimuth of north: the east azimuth + 270, or v's own azimuth when h
  // has none; none when both axes are (near) zero.
  std::optional<double> north_reference_azimuth_deg() const;
  std::optional<double> north_correction_deg() const;  // signed(-north reference)
  // Metres (X, Y) along the axes of an image position, from the image origin
  // (only differences mean something); none without a metre basis.
  std::optional<LocalXY> pixel_to_local_xy(double x, double y) const;
  // Metres (X east, Y north) of an image displacement; none without a basis.
  std::optional<LocalXY> pixel_delta_to_local_xy(double dx, double dy) const;
};

}  // namespace karvel
