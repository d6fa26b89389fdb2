/*
 * Implements the map services on libshumate. Each map is a simple map widget showing a raster
 * source over the program's own tile downloads, with a marker layer on top, a user-location layer
 * behind it and one path layer per line behind those. A pin wraps a ShumateMarker around the
 * widget it is given, and it is always taken off its current layer before it joins another one.
 * Each line owns its path layer and removes that layer only from the map it was made for. The
 * camera converts between a bearing in degrees and a viewport rotation in radians, which turn
 * opposite ways.
 */
#include "platform/GObjectHandle.h"
#include "platform/map/MapEngine.h"
#include "platform/map/TileSource.h"
#include "platform/services/Implementations.h"

#include <shumate/shumate.h>

#include <cmath>
#include <numbers>

namespace vantelo::ui {

namespace {

// The widget and everything inside it, parents before their children.
template <typename Visit>
void visitTree(GtkWidget* widget, const Visit& visit)
{
    // The parent is visited first, then each child's subtree in sibling order, so the recursion
    // goes as deep as the widget tree.
    visit(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        visitTree(child, visit);
}

// Pictures that only draw what their holder already says: left out for
// assistive technology, which would read each as an unnamed image. (Their
// role is fixed when libshumate makes them.)
void hidePicturesFromAssistiveTechnology(GtkWidget* widget)
{
    visitTree(widget, [](GtkWidget* visited) {
        if (GTK_IS_IMAGE(visited))
            gtk_accessible_update_state(GTK_ACCESSIBLE(visited), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    });
}

// libshumate's zoom buttons show only an icon, with a tooltip: the tooltip
// becomes their accessible name too, and the icon says nothing more.
void nameButtonsByTheirTooltips(GtkWidget* widget)
{
    visitTree(widget, [](GtkWidget* visited) {
        if (!GTK_IS_BUTTON(visited))
            return;
        // Buttons without a tooltip are left as they are; the ones with a tooltip are named by it,
        // and their images are hidden so that only that name is read.
        if (const char* tooltip = gtk_widget_get_tooltip_text(visited)) {
            gtk_accessible_update_property(GTK_ACCESSIBLE(visited), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
            hidePicturesFromAssistiveTechnology(visited);
        }
    });
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double degreesFromRadians(double value)
{
    // std::fmod keeps the sign of its input, so a negative result is shifted up: -π/2 gives -90,
    // then 270; 5π/2 gives 450, then 90.
    double degrees = std::fmod(value * 180.0 / std::numbers::pi, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// A raster source over our own downloads (see TileSource.h).
ShumateMapSource* rasterSource(const MapTiles& tiles)
{
    ShumateDataSource* downloads = newTileSource(tiles.url, tiles.cacheName, tiles.userAgent);
    ShumateMapSource* source = SHUMATE_MAP_SOURCE(shumate_raster_renderer_new_full(
        tiles.id.c_str(), tiles.name.c_str(), tiles.license.c_str(), tiles.licenseUri.c_str(), tiles.minZoom,
        tiles.maxZoom, tiles.tileSize, SHUMATE_MAP_PROJECTION_MERCATOR, downloads));
    // The renderer was handed the data source, so the reference that newTileSource returned is
    // released here.
    g_object_unref(downloads);
    return source;
}

class ShumatePin : public MapPin {
public:
    // The new marker is adopted, and the given widget becomes its child, which is what the layer
    // shows at the pin's location.
    explicit ShumatePin(GtkWidget* child)
        : marker_(platform::GObjectHandle<ShumateMarker>::adopt(shumate_marker_new()))
    {
        shumate_marker_set_child(marker_.get(), child);
    }
    // Without this, a layer that still holds the marker would go on showing it after the pin is
    // gone.
    ~ShumatePin() override { takeOff(); }

    void setPosition(const platform::Coordinate& position) override
    {
        shumate_location_set_location(SHUMATE_LOCATION(marker_.get()), position.latitude, position.longitude);
    }
    // Any parent counts as placed, not just one of the engine's layers.
    bool isPlaced() const override { return gtk_widget_get_parent(GTK_WIDGET(marker_.get())) != nullptr; }

    ShumateMarker* marker() const { return marker_.get(); }

    // Off whichever layer shows it: a layer keeps its markers alive.
    void takeOff()
    {
        GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(marker_.get()));
        // Only a marker-layer parent is asked to remove it; a marker with no parent is left
        // untouched.
        if (parent && SHUMATE_IS_MARKER_LAYER(parent))
            shumate_marker_layer_remove_marker(SHUMATE_MARKER_LAYER(parent), marker_.get());
    }

private:
    platform::GObjectHandle<ShumateMarker> marker_;
};

class ShumateLine : public MapLine {
public:
    // A reference to the map is kept so that the destructor can compare the layer's parent against
    // it. Nodes are added in path order.
    ShumateLine(ShumateMap* map, ShumateViewport* viewport, const platform::Path& path)
        : map_(platform::GObjectHandle<ShumateMap>::share(map)),
          layer_(platform::GObjectHandle<ShumatePathLayer>::adopt(shumate_path_layer_new(viewport)))
    {
        for (const platform::Coordinate& point : path.coordinates())
            shumate_path_layer_add_node(layer_.get(),
                                        SHUMATE_LOCATION(shumate_coordinate_new_full(point.latitude, point.longitude)));
    }
    ~ShumateLine() override
    {
        // The layer is removed only while it is still a child of this map; a layer that was never
        // inserted is left alone.
        if (gtk_widget_get_parent(GTK_WIDGET(layer_.get())) == GTK_WIDGET(map_.get()))
            shumate_map_remove_layer(map_.get(), SHUMATE_LAYER(layer_.get()));
    }

    platform::Path drawnPath() const override
    {
        std::vector<platform::Coordinate> points;
        GList* nodes = shumate_path_layer_get_nodes(layer_.get());
        for (GList* node = nodes; node; node = node->next) {
            auto* location = SHUMATE_LOCATION(node->data);
            points.push_back({shumate_location_get_latitude(location), shumate_location_get_longitude(location)});
        }
        // Only the list cells are freed; the locations stay with the layer.
        g_list_free(nodes);
        return platform::Path(std::move(points));
    }

    ShumateLayer* layer() const { return SHUMATE_LAYER(layer_.get()); }

private:
    platform::GObjectHandle<ShumateMap> map_;
    platform::GObjectHandle<ShumatePathLayer> layer_;
};

class ShumateEngine : public MapEngine {
public:
    explicit ShumateEngine(const MapTiles& tiles)
    {
        simpleMap_ = platform::GObjectHandle<ShumateSimpleMap>::adopt(shumate_simple_map_new());
        // These accessibility passes run over the widget tree as the simple map first builds it.
        nameButtonsByTheirTooltips(GTK_WIDGET(simpleMap_.get()));
        // The compass shows only while the map is turned, and then only by the
        // angle of its needle: its picture has nothing to read.
        hidePicturesFromAssistiveTechnology(GTK_WIDGET(shumate_simple_map_get_compass(simpleMap_.get())));
        mapSource_ = platform::GObjectHandle<ShumateMapSource>::adopt(rasterSource(tiles));
        shumate_simple_map_set_map_source(simpleMap_.get(), mapSource_.get());

        markerLayer_ = platform::GObjectHandle<ShumateMarkerLayer>::adopt(
            shumate_marker_layer_new_full(viewport(), GTK_SELECTION_NONE));
        shumate_simple_map_add_overlay_layer(simpleMap_.get(), SHUMATE_LAYER(markerLayer_.get()));
        userLocationLayer_ = platform::GObjectHandle<ShumateMarkerLayer>::adopt(
            shumate_marker_layer_new_full(viewport(), GTK_SELECTION_NONE));
        // The user-location layer goes behind the marker layer, so markers are drawn over the
        // user's dot.
        shumate_map_insert_layer_behind(map(), SHUMATE_LAYER(userLocationLayer_.get()),
                                        SHUMATE_LAYER(markerLayer_.get()));

        gtk_widget_set_hexpand(GTK_WIDGET(simpleMap_.get()), TRUE);
        gtk_widget_set_vexpand(GTK_WIDGET(simpleMap_.get()), TRUE);
    }
    ~ShumateEngine() override
    {
        // Pins that others still hold stay usable, off any map.
        shumate_marker_layer_remove_all(markerLayer_.get());
        shumate_marker_layer_remove_all(userLocationLayer_.get());
    }

    GtkWidget* widget() const override { return GTK_WIDGET(simpleMap_.get()); }
    int width() const override { return gtk_widget_get_width(GTK_WIDGET(map())); }
    int height() const override { return gtk_widget_get_height(GTK_WIDGET(map())); }

    void addPin(MapPin& pin, PinLayer layer) override
    {
        // The pin must come from ShumateMapServices::makePin; any other MapPin makes this cast
        // invalid.
        auto& shown = static_cast<ShumatePin&>(pin);
        ShumateMarkerLayer* target =
            layer == PinLayer::markers ? markerLayer_.get() : userLocationLayer_.get();
        // A pin already on the target layer stays as it is. Otherwise it leaves whichever layer
        // holds it, so it is only ever on one layer.
        if (gtk_widget_get_parent(GTK_WIDGET(shown.marker())) == GTK_WIDGET(target))
            return;
        shown.takeOff();
        shumate_marker_layer_add_marker(target, shown.marker());
    }
    void removePin(MapPin& pin) override { static_cast<ShumatePin&>(pin).takeOff(); }

    std::unique_ptr<MapLine> addLine(const platform::Path& path) override
    {
        // The layer is inserted behind the user-location layer, so the order from the bottom is
        // tiles, lines, user dot, markers.
        auto line = std::make_unique<ShumateLine>(map(), viewport(), path);
        // Under the user's dot and the markers.
        shumate_map_insert_layer_behind(map(), line->layer(), SHUMATE_LAYER(userLocationLayer_.get()));
        return line;
    }

    void setCamera(const platform::CameraPosition& camera) override
    {
        // Stopping any running go-to animation first keeps it from moving the map away from the
        // camera set here.
        shumate_map_stop_go_to(map());
        shumate_viewport_set_zoom_level(viewport(), camera.zoom);
        // The bearing is where the top of the map faces; the map turns the other way.
        shumate_viewport_set_rotation(viewport(), radians(std::fmod(360.0 - camera.bearing, 360.0)));
        shumate_map_center_on(map(), camera.target.latitude, camera.target.longitude);
    }

    platform::CameraPosition camera() const override
    {
        // The viewport itself is a ShumateLocation, and its location is the map's centre.
        ShumateLocation* centre = SHUMATE_LOCATION(viewport());
        // Example: a rotation of 3π/2 gives 270 degrees, and 360 - 270 gives a bearing of 90. A
        // rotation of 0 stays a bearing of 0 instead of becoming 360.
        const double rotation = degreesFromRadians(shumate_viewport_get_rotation(viewport()));
        return platform::CameraPosition::cameraWithTarget(
            {shumate_location_get_latitude(centre), shumate_location_get_longitude(centre)},
            static_cast<float>(shumate_viewport_get_zoom_level(viewport())), rotation == 0.0 ? 0.0 : 360.0 - rotation,
            0.0);
    }

    void flyNorthUp(const platform::Coordinate& target, double zoom) override
    {
        // The rotation snaps to north at once, and only the move and the zoom are animated.
        shumate_viewport_set_rotation(viewport(), 0.0);
        shumate_map_go_to_full(map(), target.latitude, target.longitude, zoom);
    }
    void flyTo(const platform::Coordinate& target) override
    {
        shumate_map_go_to(map(), target.latitude, target.longitude);
    }

    // Zoom limits are truncated to whole levels, so 2.7 reads as 2.
    int minZoom() const override { return static_cast<int>(shumate_viewport_get_min_zoom_level(viewport())); }
    int maxZoom() const override { return static_cast<int>(shumate_viewport_get_max_zoom_level(viewport())); }
    unsigned tileSize() const override { return shumate_map_source_get_tile_size(mapSource_.get()); }

    MapPoint pointForCoordinate(const platform::Coordinate& coordinate) const override
    {
        MapPoint point;
        // The coordinates are relative to the inner map widget, not to the simple map around it
        // with its controls.
        shumate_viewport_location_to_widget_coords(viewport(), GTK_WIDGET(map()), coordinate.latitude,
                                                   coordinate.longitude, &point.x, &point.y);
        return point;
    }

    std::string attributionText() const override
    {
        std::string text;
        // Only visible labels in the licence widget count. Their texts are joined in tree order
        // with one newline between each pair.
        visitTree(GTK_WIDGET(shumate_simple_map_get_license(simpleMap_.get())), [&text](GtkWidget* widget) {
            if (!GTK_IS_LABEL(widget) || !gtk_widget_get_visible(widget))
                return;
            if (!text.empty())
                text += "\n";
            text += gtk_label_get_text(GTK_LABEL(widget));
        });
        return text;
    }

private:
    // The map and viewport are read from the simple map on each call rather than stored.
    ShumateMap* map() const { return shumate_simple_map_get_map(simpleMap_.get()); }
    ShumateViewport* viewport() const { return shumate_simple_map_get_viewport(simpleMap_.get()); }

    platform::GObjectHandle<ShumateSimpleMap> simpleMap_;
    platform::GObjectHandle<ShumateMapSource> mapSource_;
    platform::GObjectHandle<ShumateMarkerLayer> markerLayer_;
    platform::GObjectHandle<ShumateMarkerLayer> userLocationLayer_;
};

class ShumateMapServices : public MapServices {
public:
    std::unique_ptr<MapEngine> makeMap(const MapTiles& tiles) override
    {
        return std::make_unique<ShumateEngine>(tiles);
    }
    std::unique_ptr<MapPin> makePin(GtkWidget* child) override { return std::make_unique<ShumatePin>(child); }
};

}  // namespace

MapServices& shumateMapServices()
{
    // The services are made on the first call and never deleted, so the returned reference stays
    // valid until the program exits.
    static auto* made = new ShumateMapServices;
    return *made;
}

}  // namespace vantelo::ui
