// Plane polyline geometry on image points (pixels, x right, y down). Every
// function returns new values and leaves its input alone; none throws. Walks are
// iterative, so a polyline of any length is safe.
#pragma once

#include <vector>

#include "calibration/records.h"

namespace karvel {

// Distance of `point` from the infinite line through start and end; the
// distance to start when start == end exactly.
double _perpendicular_distance(Point point, Point start, Point end);

// Douglas-Peucker against the chord between the end points: a point splits only
// when strictly farther than epsilon, the earliest on ties. <= 2 points or
// epsilon <= 0 give a copy. Returns points of the input unchanged.
std::vector<Point> simplify_polyline(const std::vector<Point>& points, double epsilon);

// Sum of the segment lengths; 0.0 for fewer than 2 points.
double polyline_length(const std::vector<Point>& points);

// Moving average over indexes i-r..i+r (clipped at the ends), end points held,
// each pass reading the previous one. <= 4 points, r <= 0 or passes <= 0 give a
// copy.
std::vector<Point> smooth_polyline(const std::vector<Point>& points, int window_radius = 2,
                                   int passes = 2);

// Dedupe neighbours, smooth (r 2, 2 passes) when > 4 points, simplify with
// max(0.8, 0.8 * simplify_px) when simplify_px > 0 and > 2 points, dedupe again.
std::vector<Point> clean_extracted_polyline(const std::vector<Point>& points,
                                            double simplify_px = 0.0);

}  // namespace karvel
