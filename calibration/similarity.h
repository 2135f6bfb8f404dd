// Least-squares plane similarity between image points and ground points, and the
// chain that fits one from the entrance and the GPS points.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/LU>

#include "calibration/records.h"

namespace karvel {

// g = scale * rot * p + (tx, ty). Units are those of the points it was fitted
// on; lat0/lon0 (WGS84 degrees) name the ground frame's origin once set.
struct SimilarityTransform2D {
  double scale = 1.0;
  Eigen::Matrix2d rot = Eigen::Matrix2d::Identity();
  double tx = 0.0;
  double ty = 0.0;
  std::optional<double> lat0;
  std::optional<double> lon0;

  SimilarityTransform2D() = default;
  SimilarityTransform2D(double scale_, const Eigen::Matrix2d& rot_, double tx_, double ty_)
      : scale(scale_), rot(rot_), tx(tx_), ty(ty_) {}

  LocalXY apply(double x, double y) const;
};

// Umeyama fit without mirroring of geo_xy[i] ~ transform(pixels[i]); lat0/lon0
// none. Throws InvalidInputError "Il faut au moins 2 correspondances." when the
// sizes differ or fewer than 2 pairs, "Points image dégénérés." when all image
// points coincide.
SimilarityTransform2D estimate_similarity_transform(const std::vector<Point>& pixels,
                                                    const std::vector<LocalXY>& geo_xy);

// The image position rounded half to even on each axis. None when a coordinate
// is NaN (such a point shares its key with nothing); infinite or huge values are
// clamped to the int64 range before conversion.
std::optional<std::pair<std::int64_t, std::int64_t>> _point_key(double x, double y);

// The entrance (named "Entrée") first when set, then each GPS point in order
// whose key differs from the key of every point already taken.
std::vector<GeoRefPoint> _all_geo_points(const std::optional<EntryPoint>& entry,
                                         const std::vector<GeoRefPoint>& reference_points);

// The image position in metres along the scale's axes (from the image origin)
// when the scale has a metre basis, else unchanged pixels.
Point _pixel_in_measure_basis(const std::optional<ScaleInfo>& scale, double x, double y);

// The fit of the georeferenced points (image side in the measure basis, ground
// side in equirectangular metres about their mean position), lat0/lon0 set to
// that mean. None with fewer than 2 distinct-key points or when the fit refuses.
std::optional<SimilarityTransform2D> get_similarity_transform(
    const std::optional<EntryPoint>& entry, const std::vector<GeoRefPoint>& reference_points,
    const std::optional<ScaleInfo>& scale);

// Whether get_similarity_transform gives a transform with its origin set.
bool _has_geographic_calibration(const std::optional<EntryPoint>& entry,
                                 const std::vector<GeoRefPoint>& reference_points,
                                 const std::optional<ScaleInfo>& scale);

}  // namespace karvel
