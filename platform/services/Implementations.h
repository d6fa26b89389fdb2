#pragma once

// The implementations behind the services' interfaces: what the services
// module hands out, and what the linked-services libraries put in its place.

namespace vantelo::ui {
class MapServices;
}

namespace vantelo::platform {

class Services;

// Over libcurl, GeoClue and GStreamer.
Services& systemServices();

}  // namespace vantelo::platform

namespace vantelo::ui {

// Over libshumate, with the tiles' downloads over libsoup.
MapServices& shumateMapServices();

}  // namespace vantelo::ui
