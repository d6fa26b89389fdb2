#include "platform/map/Polyline.h"

#include "platform/map/MapView.h"

#include <shumate/shumate.h>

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

platform::Path Polyline::drawnPath() const
{
    std::vector<platform::Coordinate> points;
    if (!layer_)
        return platform::Path();
    GList* nodes = shumate_path_layer_get_nodes(layer_.get());
    for (GList* node = nodes; node; node = node->next) {
        auto* location = SHUMATE_LOCATION(node->data);
        points.push_back({shumate_location_get_latitude(location), shumate_location_get_longitude(location)});
    }
    g_list_free(nodes);
    return platform::Path(std::move(points));
}

}  // namespace vantelo::ui
