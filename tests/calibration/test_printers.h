// Readable failure messages for the calibration records.
#pragma once

#include <ostream>

#include "calibration/records.h"

namespace karvel {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const LocalXY& p, std::ostream* os) { *os << "(" << p.x << " m, " << p.y << " m)"; }
inline void PrintTo(const LatLon& p, std::ostream* os) { *os << "(lat " << p.lat << ", lon " << p.lon << ")"; }

}  // namespace karvel
