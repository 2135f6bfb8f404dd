// Plain records shared by every part of the program.
//
// Image positions are pixels, x to the right and y downwards from the drawing's
// top-left corner, fractional values allowed. Geographic positions are WGS84
// decimal degrees. Records are created whole and replaced whole; creation checks
// nothing (consumers decide what is usable).
#pragma once

#include <string>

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

// A GPS registration point: a named point of the drawing with its WGS84 position.
// Names need not be unique.
struct GeoRefPoint {
  std::string name;
  double x;
  double y;
  double lat;
  double lon;
};

// The cave entrance: where station "0" stands, and its WGS84 position.
struct EntryPoint {
  double x;
  double y;
  double lat;
  double lon;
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
};

}  // namespace karvel
