#pragma once

#include "platform/Coordinate.h"

// The five fixed points of the sample campus that the map screen uses: the
// three familiar places and the ends of the one route it asks directions
// for. The loopback campus map service's data file holds the same points.
namespace vantelo::campus {

inline constexpr platform::Coordinate golfingRange{36.61780, -120.19350};
inline constexpr platform::Coordinate medicalCenter{36.60590, -120.17620};
inline constexpr platform::Coordinate stadium{36.61640, -120.17480};

inline constexpr platform::Coordinate routeOrigin{36.60480, -120.19180};
inline constexpr platform::Coordinate routeDestination{36.61420, -120.18210};

}  // namespace vantelo::campus
