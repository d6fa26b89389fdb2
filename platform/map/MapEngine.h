#pragma once

// The map view's libshumate side, made by the services module: a map with
// its tiles, pins and lines. The map view, its markers and its lines (the
// fronts in this folder) hold these and keep everything else themselves:
// their own widgets, the user's location, the delegate, the fitting of
// bounds.

#include "platform/Coordinate.h"
#include "platform/map/core/CoordinateBounds.h"
#include "platform/map/core/Path.h"

#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace vantelo::ui {

// A point in the map widget's coordinates, in pixels from its top left.
struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

// Where a map's tiles come from.
struct MapTiles {
    std::string id;
    std::string name;
    // The attribution shown on the map.
    std::string license;
    std::string licenseUri;
    unsigned minZoom = 0;
    unsigned maxZoom = 19;
    unsigned tileSize = 256;
    // The address with any key filled in and {z}, {x}, {y} or {tmsy} left
    // for the tile. A secret: never printed or logged.
    std::string url;
    // Names the tile cache folder (made without the key).
    std::string cacheName;
    // Sent with every tile request: tile servers ask clients to name themselves.
    std::string userAgent;
};

// A widget of ours placed on a map at a coordinate, centred on it.
class MapPin {
public:
    MapPin() = default;
    MapPin(const MapPin&) = delete;
    MapPin& operator=(const MapPin&) = delete;
    virtual ~MapPin() = default;

    virtual void setPosition(const platform::Coordinate& position) = 0;
    // Whether a map shows it.
    virtual bool isPlaced() const = 0;
};

// A line on a map, taken off it when this goes.
class MapLine {
public:
    MapLine() = default;
    MapLine(const MapLine&) = delete;
    MapLine& operator=(const MapLine&) = delete;
    virtual ~MapLine() = default;

    // The points the drawn line goes through, as the map holds them.
    virtual platform::Path drawnPath() const = 0;
};

class MapEngine {
public:
    // From the bottom: tiles, lines, the user's dot, markers.
    enum class PinLayer { userLocation, markers };

    MapEngine() = default;
    MapEngine(const MapEngine&) = delete;
    MapEngine& operator=(const MapEngine&) = delete;
    virtual ~MapEngine() = default;

    // The map with its zoom buttons (named for assistive technology), scale
    // and attribution; held by the engine.
    virtual GtkWidget* widget() const = 0;
    // The map's own size, without the overlays' margins.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // A pin made by this engine's services; one layer at a time.
    virtual void addPin(MapPin& pin, PinLayer layer) = 0;
    virtual void removePin(MapPin& pin) = 0;
    virtual std::unique_ptr<MapLine> addLine(const platform::Path& path) = 0;

    // At once, stopping any movement; the bearing turns the map.
    virtual void setCamera(const platform::CameraPosition& camera) = 0;
    // The tilt is always 0: a flat map has none.
    virtual platform::CameraPosition camera() const = 0;
    // Moves there with an animation, north up, at that zoom.
    virtual void flyNorthUp(const platform::Coordinate& target, double zoom) = 0;
    // Moves there with an animation, keeping zoom and bearing.
    virtual void flyTo(const platform::Coordinate& target) = 0;

    virtual int minZoom() const = 0;
    virtual int maxZoom() const = 0;
    virtual unsigned tileSize() const = 0;
    virtual MapPoint pointForCoordinate(const platform::Coordinate& coordinate) const = 0;
    virtual std::string attributionText() const = 0;
};

// What the services module makes for maps (platform/services/Services.h).
class MapServices {
public:
    MapServices() = default;
    MapServices(const MapServices&) = delete;
    MapServices& operator=(const MapServices&) = delete;
    virtual ~MapServices() = default;

    virtual std::unique_ptr<MapEngine> makeMap(const MapTiles& tiles) = 0;
    // A pin showing `child` (which it holds), not on any map yet.
    virtual std::unique_ptr<MapPin> makePin(GtkWidget* child) = 0;
};

}  // namespace vantelo::ui
