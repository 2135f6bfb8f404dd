/*
 * Fits a rotation, one uniform scale and a shift that carry image positions onto ground positions.
 * For a georeferenced fit, the entrance and GPS points are merged without duplicates, their image
 * side is converted to metres where the scale allows, and their ground side is projected about the
 * mean latitude and longitude. The estimator pairs the two lists by index, so both must be built
 * in the same point order. It rejects unusable input by throwing, which the georeferenced chain
 * turns into an empty result.
 */
#include "calibration/similarity.h"

#include <cmath>
#include <limits>
#include <set>

#include <Eigen/LU>
#include <Eigen/SVD>

#include "calibration/errors.h"
#include "calibration/local_frame.h"

namespace karvel {

// Rotates, scales, then shifts. The input must be in the units of the fit, so a transform fitted
// in the measure basis needs its pixels converted first.
LocalXY SimilarityTransform2D::apply(double x, double y) const {
  return LocalXY{scale * (rot(0, 0) * x + rot(0, 1) * y) + tx,
                 scale * (rot(1, 0) * x + rot(1, 1) * y) + ty};
}

SimilarityTransform2D estimate_similarity_transform(const std::vector<Point>& pixels,
                                                    const std::vector<LocalXY>& geo_xy) {
  if (pixels.size() != geo_xy.size() || pixels.size() < 2)
    throw InvalidInputError("Il faut au moins 2 correspondances.");
  const auto n = static_cast<Eigen::Index>(pixels.size());
  Eigen::MatrixX2d p(n, 2), q(n, 2);
  for (Eigen::Index i = 0; i < n; ++i) {
    p(i, 0) = pixels[static_cast<std::size_t>(i)].x;
    p(i, 1) = pixels[static_cast<std::size_t>(i)].y;
    q(i, 0) = geo_xy[static_cast<std::size_t>(i)].x;
    q(i, 1) = geo_xy[static_cast<std::size_t>(i)].y;
  }
  const Eigen::RowVector2d mu_p = p.colwise().mean();
  const Eigen::RowVector2d mu_q = q.colwise().mean();
  // Centring both sides removes the shift, leaving rotation and scale to be solved alone.
  const Eigen::MatrixX2d pc = p.rowwise() - mu_p;
  const Eigen::MatrixX2d qc = q.rowwise() - mu_q;
  const double var_p = pc.rowwise().squaredNorm().mean();
  if (var_p == 0.0) throw InvalidInputError("Points image dégénérés.");
  const Eigen::Matrix2d cov = (pc.transpose() * qc) / static_cast<double>(n);
  // NaN coordinates pass the zero test above, since NaN equals nothing, and are stopped here
  // before the decomposition.
  if (!cov.allFinite()) throw InvalidInputError("Décomposition en valeurs singulières impossible.");

  // cov = U diag(d) V^T; the reflection guard flips the weaker direction so the
  // result never mirrors, which leaves the rotation independent of the signs the
  // decomposition picks for its singular vectors.
  const Eigen::JacobiSVD<Eigen::Matrix2d> svd(cov, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const Eigen::Matrix2d& u = svd.matrixU();
  const Eigen::Matrix2d& v = svd.matrixV();
  const Eigen::Vector2d d = svd.singularValues();
  Eigen::Matrix2d s = Eigen::Matrix2d::Identity();
  if (u.determinant() * v.determinant() < 0.0) s(1, 1) = -1.0;
  const Eigen::Matrix2d rot = v * s * u.transpose();
  // Image points (0,0), (2,0) and ground points (0,0), (0,4) give var_p 1 and singular values 2
  // and 0, hence scale 2.
  const double scale = (d(0) + s(1, 1) * d(1)) / var_p;
  // Chosen so that the image centroid lands exactly on the ground centroid.
  const Eigen::Vector2d t = mu_q.transpose() - scale * (rot * mu_p.transpose());
  return SimilarityTransform2D(scale, rot, t(0), t(1));
}

std::optional<std::pair<std::int64_t, std::int64_t>> _point_key(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  auto to_key = [](double v) -> std::int64_t {
    const double r = std::nearbyint(v);  // halves to even in the default rounding mode
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // 2^63 itself does not fit in int64 while -2^63 does, hence >= here and < below; casting an
    // out-of-range double is undefined.
    if (r >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (r < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
  };
  return std::pair{to_key(x), to_key(y)};
}

std::vector<GeoRefPoint> _all_geo_points(const std::optional<EntryPoint>& entry,
                                         const std::vector<GeoRefPoint>& reference_points) {
  std::vector<GeoRefPoint> out;
  std::set<std::pair<std::int64_t, std::int64_t>> used;
  if (entry) {
    out.push_back(GeoRefPoint{"Entrée", entry->x, entry->y, entry->lat, entry->lon});
    if (auto key = _point_key(entry->x, entry->y)) used.insert(*key);
  }
  for (const GeoRefPoint& point : reference_points) {
    auto key = _point_key(point.x, point.y);
    if (key) {
      // The first point wins: x values 9.6 and 10.4 both round to 10, so with equal y keys the
      // later point is dropped even if its lat/lon differ.
      if (!used.insert(*key).second) continue;
    }
    out.push_back(point);
  }
  return out;
}

Point _pixel_in_measure_basis(const std::optional<ScaleInfo>& scale, double x, double y) {
  if (!scale) return Point{x, y};
  auto r = scale->pixel_to_local_xy(x, y);
  // The fallback depends on the scale alone, not on the point, so one fit never mixes metres and
  // pixels.
  if (!r) return Point{x, y};
  return Point{r->x, r->y};
}

std::optional<SimilarityTransform2D> get_similarity_transform(
    const std::optional<EntryPoint>& entry, const std::vector<GeoRefPoint>& reference_points,
    const std::optional<ScaleInfo>& scale) {
  const std::vector<GeoRefPoint> pts = _all_geo_points(entry, reference_points);
  if (pts.size() < 2) return std::nullopt;
  std::vector<Point> pixels;
  double lat_sum = 0.0, lon_sum = 0.0;
  for (const GeoRefPoint& p : pts) {
    pixels.push_back(_pixel_in_measure_basis(scale, p.x, p.y));
    lat_sum += p.lat;
    lon_sum += p.lon;
  }
  const double lat0 = lat_sum / static_cast<double>(pts.size());
  const double lon0 = lon_sum / static_cast<double>(pts.size());
  std::vector<LocalXY> geo_xy;
  // Needs a second pass because the origin is the mean over all the points.
  for (const GeoRefPoint& p : pts) geo_xy.push_back(latlon_to_local_xy(p.lat, p.lon, lat0, lon0));
  try {
    SimilarityTransform2D t = estimate_similarity_transform(pixels, geo_xy);
    t.lat0 = lat0;
    t.lon0 = lon0;
    return t;
  } catch (const InvalidInputError&) {
    return std::nullopt;
  }
}

bool _has_geographic_calibration(const std::optional<EntryPoint>& entry,
                                 const std::vector<GeoRefPoint>& reference_points,
                                 const std::optional<ScaleInfo>& scale) {
  auto t = get_similarity_transform(entry, reference_points, scale);
  // Tests that the origin is present, not its value, so a latitude or longitude of 0 counts.
  return t && t->lat0 && t->lon0;
}

}  // namespace karvel
