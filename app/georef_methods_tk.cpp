// The window's georeferencing methods: each hands the state it needs to the core.
#include "app/dornel_app.h"

namespace karvel {

// The karvel:: prefix, here and in the methods below, selects the free function of the same name;
// without it, the lookup would stop at the member itself. This one takes its whole input from the
// arguments and reads no window state.
std::optional<std::pair<std::int64_t, std::int64_t>> DornelAppV5::_point_key(double x, double y) {
  return karvel::_point_key(x, y);
}

std::vector<GeoRefPoint> DornelAppV5::_all_geo_points() const {
  return karvel::_all_geo_points(entry_point, reference_points);
}

Point DornelAppV5::_pixel_in_measure_basis(double x, double y) const {
  return karvel::_pixel_in_measure_basis(scale_info, x, y);
}

bool DornelAppV5::_has_metric_calibration() const { return karvel::_has_metric_calibration(scale_info); }

// Reference points are passed along with the entry and the scale, so editing any of the three can
// change the answer.
bool DornelAppV5::_has_geographic_calibration() const {
  return karvel::_has_geographic_calibration(entry_point, reference_points, scale_info);
}

// Unlike _has_geographic_calibration, this test is not given the reference points; only the entry
// and the scale count.
bool DornelAppV5::_has_entry_based_kml_calibration() const {
  return karvel::_has_entry_based_kml_calibration(entry_point, scale_info);
}

bool DornelAppV5::_can_export_kml() const { return karvel::_can_export_kml(entry_point, scale_info); }

bool DornelAppV5::_has_entry_coordinates() const { return karvel::_has_entry_coordinates(entry_point); }

// Computed again from the current state at each call, with nothing stored here, so a caller gets
// no stale transform after a point is edited.
std::optional<SimilarityTransform2D> DornelAppV5::get_similarity_transform() const {
  return karvel::get_similarity_transform(entry_point, reference_points, scale_info);
}

LocalXY DornelAppV5::latlon_to_local_xy(double lat, double lon, double lat0, double lon0) {
  return karvel::latlon_to_local_xy(lat, lon, lat0, lon0);
}

LatLon DornelAppV5::local_xy_to_latlon(double x, double y, double lat0, double lon0) {
  return karvel::local_xy_to_latlon(x, y, lat0, lon0);
}

UtmPosition DornelAppV5::_latlon_to_utm(double lat, double lon) { return karvel::_latlon_to_utm(lat, lon); }

LocalXY DornelAppV5::pixel_to_local_xy(double x, double y) const {
  return karvel::pixel_to_local_xy(scale_info, x, y);
}

// Works from the entry and the scale alone: neither the reference points nor
// get_similarity_transform take part here.
LatLon DornelAppV5::pixel_to_latlon(double x, double y) const {
  return karvel::pixel_to_latlon(entry_point, scale_info, x, y);
}

std::string DornelAppV5::_reference_deformation_diagnostic() const {
  return karvel::_reference_deformation_diagnostic(reference_points);
}

// Stations are given by name and looked up in station_coords; dep comes first, and swapping the
// two asks for the opposite direction.
double DornelAppV5::_segment_azimuth(const std::string& dep, const std::string& arr) const {
  return karvel::_segment_azimuth(station_coords, scale_info, dep, arr);
}

double DornelAppV5::_segment_length(const std::string& dep, const std::string& arr) const {
  return karvel::_segment_length(station_coords, scale_info, dep, arr);
}

// The sum is taken from manual_segments at each call, so no running total has to be kept in step
// when segments change.
double DornelAppV5::_total_network_length_m() const {
  return karvel::_total_network_length_m(station_coords, manual_segments, scale_info);
}

}  // namespace karvel
