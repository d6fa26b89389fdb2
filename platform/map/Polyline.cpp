/*
 * Polylines are made only through shared pointers. Moving a line between maps keeps it alive while
 * the old map drops it, and its drawn path comes from the map line it holds.
 */
#include "platform/map/Polyline.h"

#include "platform/map/MapView.h"

namespace vantelo::ui {

std::shared_ptr<Polyline> Polyline::polylineWithPath(platform::Path path)
{
    return std::shared_ptr<Polyline>(new Polyline(std::move(path)));
}

Polyline::~Polyline() = default;

void Polyline::setMap(MapView* map)
{
    if (map == map_)
        return;
    auto self = shared_from_this();
    if (map_)
        map_->removePolyline(*this);
    if (map)
        map->placePolyline(self);
}

platform::Path Polyline::drawnPath() const { return line_ ? line_->drawnPath() : platform::Path(); }

}  // namespace vantelo::ui
