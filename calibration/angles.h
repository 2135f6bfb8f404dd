// Angle helpers shared by the calibration core. Degrees at every interface.
#pragma once

namespace karvel {

// Floor modulo: the remainder of a / m with the sign of m (m > 0), +0.0 for an
// exact multiple. In [0, m), except that a tiny negative a may give m itself.
double floor_modulo(double a, double m);

// ((angle + 180) floor-mod 360) - 180: a signed angle in [-180, 180).
// Same as ScaleInfo::_normalize_signed_angle_deg.
double _normalize_signed_angle_deg(double angle_deg);

// Image azimuth of an image vector (dx right, dy down), degrees clockwise from
// image-up in [0, 360): (0, -1) is 0, (1, 0) 90, (0, 1) 180, (-1, 0) 270.
// The zero vector gives 0; callers that must refuse it test it first.
double image_azimuth_deg(double dx, double dy);

}  // namespace karvel
