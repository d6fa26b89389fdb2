#include "platform/map/MapView.h"

#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/map/TileSource.h"
#include "platform/map/Marker.h"
#include "platform/map/Polyline.h"
#include "platform/map/core/TileTemplate.h"
#include "platform/map/core/WebMercator.h"
#include "platform/ui/MapKit.h"

#include <shumate/shumate.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantelo::ui {

namespace {

// Tile servers ask every client to name itself. Our tile source sends it:
// shumate_set_user_agent does not reach libshumate 1.0.3's own downloads.
constexpr char userAgent[] = "Vantelo/0.1 (campus events; libshumate)";
constexpr char openStreetMapTiles[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
constexpr int customMaxZoom = 19;
constexpr guint customTileSize = 256;

// Pictures that only draw what their holder already says: left out for
// assistive technology, which would read each as an unnamed image. (Their
// role is fixed when libshumate makes them.)
void hidePicturesFromAssistiveTechnology(GtkWidget* widget)
{
    if (GTK_IS_IMAGE(widget))
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        hidePicturesFromAssistiveTechnology(child);
}

// libshumate's zoom buttons show only an icon, with a tooltip: the tooltip
// becomes their accessible name too, and the icon says nothing more.
void nameButtonsByTheirTooltips(GtkWidget* widget)
{
    if (GTK_IS_BUTTON(widget)) {
        if (const char* tooltip = gtk_widget_get_tooltip_text(widget)) {
            gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, tooltip, -1);
            hidePicturesFromAssistiveTechnology(widget);
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        nameButtonsByTheirTooltips(child);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double degreesFromRadians(double value)
{
    double degrees = std::fmod(value * 180.0 / std::numbers::pi, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// A raster source over our own downloads (see TileSource.h).
ShumateMapSource* rasterSource(const char* id, const char* name, const std::string& license,
                               const std::string& licenseUri, guint minZoom, guint maxZoom, guint tileSize,
                               const std::string& url, const std::string& cacheName)
{
    ShumateDataSource* tiles = newTileSource(url, cacheName, userAgent);
    ShumateMapSource* source = SHUMATE_MAP_SOURCE(shumate_raster_renderer_new_full(
        id, name, license.c_str(), licenseUri.c_str(), minZoom, maxZoom, tileSize,
        SHUMATE_MAP_PROJECTION_MERCATOR, tiles));
    g_object_unref(tiles);
    return source;
}

// OpenStreetMap's standard tiles, as libshumate's own default source
// (SHUMATE_MAP_SOURCE_OSM_MAPNIK) has them: address, zoom levels and
// attribution. Taken over rather than looked up, since libshumate's registry
// of sources opens a tile cache for each of them.
ShumateMapSource* defaultMapSource()
{
    return rasterSource(SHUMATE_MAP_SOURCE_OSM_MAPNIK, "OpenStreetMap Mapnik",
                        "Map Data ODBL OpenStreetMap Contributors, Map Imagery CC-BY-SA 2.0 OpenStreetMap",
                        "https://www.openstreetmap.org/copyright", 0, 19, customTileSize, openStreetMapTiles,
                        platform::tiles::cacheName(openStreetMapTiles));
}

ShumateMapSource* mapSourceFor(const MapViewConfiguration& configuration)
{
    if (!configuration.tileTemplate)
        return defaultMapSource();
    const std::string& urlTemplate = *configuration.tileTemplate;
    const platform::tiles::TemplateCheck check = platform::tiles::checkTemplate(urlTemplate);
    if (!check.accepted) {
        platform::logLine("The map tile address is not used, " + check.reason + "; showing OpenStreetMap's tiles. Set " +
                          platform::Settings::whereToSet(platform::settings::mapTiles));
        return defaultMapSource();
    }
    // Without a key a tile server that asks for one refuses the tiles and the
    // map stays blank; the app said at launch that the key is missing.
    const std::string url = platform::tiles::needsKey(urlTemplate)
                                ? platform::tiles::fillKey(urlTemplate, configuration.apiKey.value_or(""))
                                : urlTemplate;
    return rasterSource("vantelo-tiles", "Map tiles", "Map tiles: " + check.host, "", 0, customMaxZoom,
                        customTileSize, url, platform::tiles::cacheName(urlTemplate));
}

}  // namespace

void MapViewDelegate::didTapInfoWindowOfMarker(MapView&, const std::shared_ptr<Marker>&) {}

MapViewConfiguration MapViewConfiguration::current()
{
    return {platform::Settings::load().value(platform::settings::mapTiles), MapKit::apiKey()};
}

// Hears the map's own location manager: the dot follows the user while the
// location is enabled.
class MapView::LocationListener : public platform::LocationManagerDelegate {
public:
    explicit LocationListener(MapView& map) : map_(map) {}

    void didChangeAuthorizationStatus(platform::LocationManager& manager,
                                      platform::AuthorizationStatus status) override
    {
        if (status == platform::AuthorizationStatus::authorizedWhenInUse && map_.myLocationEnabled_)
            manager.startUpdatingLocation();
    }
    void didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations) override
    {
        if (!locations.empty() && map_.myLocationEnabled_)
            map_.showMyLocation(locations.back().coordinate);
    }

private:
    MapView& map_;
};

MapView::MapView(Gtk::Box& host) : MapView(host, MapViewConfiguration::current()) {}

MapView::MapView(Gtk::Box& host, MapViewConfiguration configuration) : host_(host)
{
    simpleMap_ = platform::GObjectHandle<ShumateSimpleMap>::adopt(shumate_simple_map_new());
    nameButtonsByTheirTooltips(GTK_WIDGET(simpleMap_.get()));
    // The compass shows only while the map is turned, and then only by the
    // angle of its needle: its picture has nothing to read.
    hidePicturesFromAssistiveTechnology(GTK_WIDGET(shumate_simple_map_get_compass(simpleMap_.get())));
    mapSource_ = platform::GObjectHandle<ShumateMapSource>::adopt(mapSourceFor(configuration));
    shumate_simple_map_set_map_source(simpleMap_.get(), mapSource_.get());

    // Layers from the bottom: tiles, polylines, the user's dot, markers.
    markerLayer_ = platform::GObjectHandle<ShumateMarkerLayer>::adopt(
        shumate_marker_layer_new_full(viewport(), GTK_SELECTION_NONE));
    shumate_simple_map_add_overlay_layer(simpleMap_.get(), SHUMATE_LAYER(markerLayer_.get()));
    myLocationLayer_ = platform::GObjectHandle<ShumateMarkerLayer>::adopt(
        shumate_marker_layer_new_full(viewport(), GTK_SELECTION_NONE));
    shumate_map_insert_layer_behind(map(), SHUMATE_LAYER(myLocationLayer_.get()), SHUMATE_LAYER(markerLayer_.get()));

    myLocationDot_ = platform::GObjectHandle<ShumateMarker>::adopt(shumate_marker_new());
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->add_css_class("my-location-dot");
    dot->set_can_target(false);
    shumate_marker_set_child(myLocationDot_.get(), GTK_WIDGET(dot->gobj()));

    myLocationButton_.set_icon_name("find-location-symbolic");
    hidePicturesFromAssistiveTechnology(GTK_WIDGET(myLocationButton_.gobj()));
    myLocationButton_.add_css_class("osd");
    myLocationButton_.add_css_class("circular");
    myLocationButton_.add_css_class("my-location-button");
    myLocationButton_.set_tooltip_text("My Location");
    gtk_accessible_update_property(GTK_ACCESSIBLE(myLocationButton_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "My Location", -1);
    myLocationButton_.set_halign(Gtk::Align::END);
    myLocationButton_.set_valign(Gtk::Align::END);
    myLocationButton_.signal_clicked().connect(sigc::mem_fun(*this, &MapView::goToMyLocation));
    myLocationButton_.set_visible(false);

    gtk_widget_set_hexpand(GTK_WIDGET(simpleMap_.get()), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(simpleMap_.get()), TRUE);
    gtk_overlay_set_child(overlay_.gobj(), GTK_WIDGET(simpleMap_.get()));
    overlay_.add_overlay(myLocationButton_);
    overlay_.set_hexpand(true);
    overlay_.set_vexpand(true);
    host_.append(overlay_);
}

MapView::~MapView()
{
    if (pendingFitTick_)
        gtk_widget_remove_tick_callback(GTK_WIDGET(simpleMap_.get()), pendingFitTick_);
    // Stop the location first: no answer may arrive on a map that is going.
    if (locationManager_)
        locationManager_->stopUpdatingLocation();
    locationManager_.reset();
    locationListener_.reset();
    // Markers and lines that others still hold stay usable, off any map.
    for (const auto& marker : markers_) {
        marker->closeInfoWindow();
        marker->detachFromMap();
    }
    for (const auto& polyline : polylines_) {
        polyline->map_ = nullptr;
        polyline->layer_.reset();
    }
    shumate_marker_layer_remove_all(markerLayer_.get());
    host_.remove(overlay_);
}

ShumateMap* MapView::map() const { return shumate_simple_map_get_map(simpleMap_.get()); }
ShumateViewport* MapView::viewport() const { return shumate_simple_map_get_viewport(simpleMap_.get()); }

int MapView::mapWidth() const { return gtk_widget_get_width(GTK_WIDGET(map())); }
int MapView::mapHeight() const { return gtk_widget_get_height(GTK_WIDGET(map())); }

void MapView::clear()
{
    // Copies: taking a marker off the map may drop its last holder.
    const auto placedMarkers = markers_;
    for (const auto& marker : placedMarkers)
        marker->setMap(nullptr);
    const auto placedPolylines = polylines_;
    for (const auto& polyline : placedPolylines)
        polyline->setMap(nullptr);
}

void MapView::placeMarker(const std::shared_ptr<Marker>& marker)
{
    marker->map_ = this;
    markers_.push_back(marker);
    shumate_marker_layer_add_marker(markerLayer_.get(), marker->shumateMarker());
}

void MapView::removeMarker(Marker& marker)
{
    marker.closeInfoWindow();
    shumate_marker_layer_remove_marker(markerLayer_.get(), marker.shumateMarker());
    marker.map_ = nullptr;
    // Last: this may drop the marker's last holder.
    auto found = std::find_if(markers_.begin(), markers_.end(), [&](const auto& held) { return held.get() == &marker; });
    if (found != markers_.end()) {
        auto keep = std::move(*found);
        markers_.erase(found);
    }
}

void MapView::placePolyline(const std::shared_ptr<Polyline>& polyline)
{
    polyline->map_ = this;
    polyline->layer_ = platform::GObjectHandle<ShumatePathLayer>::adopt(shumate_path_layer_new(viewport()));
    for (const platform::Coordinate& point : polyline->path().coordinates())
        shumate_path_layer_add_node(polyline->layer_.get(),
                                    SHUMATE_LOCATION(shumate_coordinate_new_full(point.latitude, point.longitude)));
    // Under the user's dot and the markers.
    shumate_map_insert_layer_behind(map(), SHUMATE_LAYER(polyline->layer_.get()),
                                    SHUMATE_LAYER(myLocationLayer_.get()));
    polylines_.push_back(polyline);
}

void MapView::removePolyline(Polyline& polyline)
{
    if (polyline.layer_)
        shumate_map_remove_layer(map(), SHUMATE_LAYER(polyline.layer_.get()));
    polyline.layer_.reset();
    polyline.map_ = nullptr;
    auto found =
        std::find_if(polylines_.begin(), polylines_.end(), [&](const auto& held) { return held.get() == &polyline; });
    if (found != polylines_.end()) {
        auto keep = std::move(*found);
        polylines_.erase(found);
    }
}

void MapView::infoWindowTapped(const std::shared_ptr<Marker>& marker)
{
    if (auto listener = delegate_.lock())
        listener->didTapInfoWindowOfMarker(*this, marker);
}

void MapView::setCamera(const platform::CameraPosition& camera)
{
    shumate_map_stop_go_to(map());
    shumate_viewport_set_zoom_level(viewport(), camera.zoom);
    // The bearing is where the top of the map faces; the map turns the other way.
    shumate_viewport_set_rotation(viewport(), radians(std::fmod(360.0 - camera.bearing, 360.0)));
    shumate_map_center_on(map(), camera.target.latitude, camera.target.longitude);
    // A flat map has no viewing angle: the tilt is not shown.
}

platform::CameraPosition MapView::camera() const
{
    ShumateLocation* centre = SHUMATE_LOCATION(viewport());
    const double rotation = degreesFromRadians(shumate_viewport_get_rotation(viewport()));
    return platform::CameraPosition::cameraWithTarget(
        {shumate_location_get_latitude(centre), shumate_location_get_longitude(centre)},
        static_cast<float>(shumate_viewport_get_zoom_level(viewport())), rotation == 0.0 ? 0.0 : 360.0 - rotation,
        0.0);
}

void MapView::animateWithCameraUpdate(const platform::CameraUpdate& update)
{
    if (!update.bounds.isValid())
        return;
    if (mapWidth() > 0 && mapHeight() > 0) {
        applyFit(update);
        return;
    }
    // Not laid out yet: fit once the map has a size.
    pendingFit_ = update;
    if (!pendingFitTick_)
        pendingFitTick_ = gtk_widget_add_tick_callback(
            GTK_WIDGET(simpleMap_.get()),
            [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
                auto* self = static_cast<MapView*>(data);
                if (self->mapWidth() <= 0 || self->mapHeight() <= 0)
                    return G_SOURCE_CONTINUE;
                self->pendingFitTick_ = 0;
                if (auto fit = std::exchange(self->pendingFit_, std::nullopt))
                    self->applyFit(*fit);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
}

void MapView::applyFit(const platform::CameraUpdate& update)
{
    const auto camera = platform::webmercator::cameraFitting(
        update.bounds, mapWidth(), mapHeight(), update.padding,
        static_cast<int>(shumate_viewport_get_min_zoom_level(viewport())),
        static_cast<int>(shumate_viewport_get_max_zoom_level(viewport())),
        shumate_map_source_get_tile_size(mapSource_.get()));
    if (!camera)
        return;
    // The fit is worked out north up.
    shumate_viewport_set_rotation(viewport(), 0.0);
    shumate_map_go_to_full(map(), camera->target.latitude, camera->target.longitude, camera->zoom);
}

MapPoint MapView::pointForCoordinate(const platform::Coordinate& coordinate) const
{
    MapPoint point;
    shumate_viewport_location_to_widget_coords(viewport(), GTK_WIDGET(map()), coordinate.latitude,
                                               coordinate.longitude, &point.x, &point.y);
    return point;
}

std::string MapView::attributionText() const
{
    std::string text;
    auto collect = [&text](auto&& self, GtkWidget* widget) -> void {
        if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
            if (!text.empty())
                text += "\n";
            text += gtk_label_get_text(GTK_LABEL(widget));
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            self(self, child);
    };
    collect(collect, GTK_WIDGET(shumate_simple_map_get_license(simpleMap_.get())));
    return text;
}

void MapView::setMyLocationEnabled(bool enabled)
{
    if (enabled == myLocationEnabled_)
        return;
    myLocationEnabled_ = enabled;
    if (enabled) {
        if (!locationManager_) {
            locationManager_ = platform::makeLocationManager();
            locationListener_ = std::make_shared<LocationListener>(*this);
            locationManager_->setDelegate(locationListener_);
            locationManager_->requestWhenInUseAuthorization();
        } else if (locationManager_->authorizationStatus() == platform::AuthorizationStatus::authorizedWhenInUse) {
            locationManager_->startUpdatingLocation();
        }
        if (myLocation_)
            shumate_marker_layer_add_marker(myLocationLayer_.get(), myLocationDot_.get());
    } else {
        if (locationManager_)
            locationManager_->stopUpdatingLocation();
        shumate_marker_layer_remove_all(myLocationLayer_.get());
    }
    updateMyLocationButton();
}

void MapView::setMyLocationButtonEnabled(bool enabled)
{
    myLocationButtonEnabled_ = enabled;
    updateMyLocationButton();
}

bool MapView::isMyLocationDotShown() const
{
    return gtk_widget_get_parent(GTK_WIDGET(myLocationDot_.get())) != nullptr;
}

void MapView::showMyLocation(const platform::Coordinate& coordinate)
{
    const bool first = !myLocation_;
    myLocation_ = coordinate;
    shumate_location_set_location(SHUMATE_LOCATION(myLocationDot_.get()), coordinate.latitude, coordinate.longitude);
    if (first)
        shumate_marker_layer_add_marker(myLocationLayer_.get(), myLocationDot_.get());
    updateMyLocationButton();
}

void MapView::updateMyLocationButton()
{
    myLocationButton_.set_visible(myLocationButtonEnabled_ && myLocationEnabled_);
    myLocationButton_.set_sensitive(myLocation_.has_value());
}

void MapView::goToMyLocation()
{
    if (myLocation_)
        shumate_map_go_to(map(), myLocation_->latitude, myLocation_->longitude);
}

}  // namespace vantelo::ui
