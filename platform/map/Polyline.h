#pragma once

#include "platform/map/MapEngine.h"
#include "platform/map/core/Path.h"

#include <memory>

namespace vantelo::ui {

class MapView;

// A line through a path's coordinates, in the map's default stroke.
class Polyline : public std::enable_shared_from_this<Polyline> {
public:
    static std::shared_ptr<Polyline> polylineWithPath(platform::Path path);
    ~Polyline();
    Polyline(const Polyline&) = delete;
    Polyline& operator=(const Polyline&) = delete;

    const platform::Path& path() const { return path_; }

    // Places the line on a map, which keeps it until it is cleared or the
    // line is placed elsewhere; nullptr takes it off its map.
    void setMap(MapView* map);
    MapView* map() const { return map_; }

    // For tests: the points the drawn line goes through, as the map holds
    // them (none when no map draws it).
    platform::Path drawnPath() const;

private:
    friend class MapView;
    explicit Polyline(platform::Path path) : path_(std::move(path)) {}

    platform::Path path_;
    MapView* map_ = nullptr;
    std::unique_ptr<MapLine> line_;
};

}  // namespace vantelo::ui
