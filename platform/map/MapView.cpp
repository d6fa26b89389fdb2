/*
 * Builds the map view: it picks the tiles from the settings, asks the services module for a map
 * engine and a location dot, and puts the map (or a notice that there is none) in an overlay in
 * the host box, under a floating my-location button. Markers and polylines come and go through the
 * friend methods placeX and removeX, which keep the view's lists and the engine's pins and lines
 * in step. A camera fit asked for before layout waits in a frame tick callback until the map has a
 * size. The view makes its own location manager the first time the location is enabled, and its
 * listener starts updates when permission arrives and moves the dot. The destructor stops the
 * manager before anything else goes.
 */
#include "platform/map/MapView.h"

#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/map/Marker.h"
#include "platform/map/Polyline.h"
#include "platform/map/core/TileTemplate.h"
#include "platform/map/core/WebMercator.h"
#include "platform/services/Services.h"
#include "platform/ui/MapKit.h"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <algorithm>

namespace vantelo::ui {

namespace {

// Tile servers ask every client to name itself. Our tile source sends it:
// shumate_set_user_agent does not reach libshumate 1.0.3's own downloads.
constexpr char userAgent[] = "Vantelo/0.1 (campus events; libshumate)";
constexpr char openStreetMapTiles[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
// Custom tiles get this fixed maximum zoom; minimum zoom and tile size keep MapTiles' defaults, 0
// and 256.
constexpr unsigned customMaxZoom = 19;

// OpenStreetMap's standard tiles, as libshumate's own default source
// (SHUMATE_MAP_SOURCE_OSM_MAPNIK, "osm-mapnik") has them: address, zoom
// levels and attribution. Taken over rather than looked up, since
// libshumate's registry of sources opens a tile cache for each of them.
MapTiles defaultTiles()
{
    MapTiles tiles;
    tiles.id = "osm-mapnik";
    tiles.name = "OpenStreetMap Mapnik";
    tiles.license = "Map Data ODBL OpenStreetMap Contributors, Map Imagery CC-BY-SA 2.0 OpenStreetMap";
    tiles.licenseUri = "https://www.openstreetmap.org/copyright";
    tiles.maxZoom = 19;
    tiles.url = openStreetMapTiles;
    // The default tiles name their cache folder from the same address they load from.
    tiles.cacheName = platform::tiles::cacheName(openStreetMapTiles);
    tiles.userAgent = userAgent;
    return tiles;
}

MapTiles tilesFor(const MapViewConfiguration& configuration)
{
    // No template in the settings: the standard tiles.
    if (!configuration.tileTemplate)
        return defaultTiles();
    const std::string& urlTemplate = *configuration.tileTemplate;
    const platform::tiles::TemplateCheck check = platform::tiles::checkTemplate(urlTemplate);
    // A rejected template is logged with the reason and where to set the tiles, and the map falls
    // back to the standard tiles rather than showing nothing.
    if (!check.accepted) {
        platform::logLine("The map tile address is not used, " + check.reason + "; showing OpenStreetMap's tiles. Set " +
                          platform::Settings::whereToSet(platform::settings::mapTiles));
        return defaultTiles();
    }
    MapTiles tiles;
    tiles.id = "vantelo-tiles";
    tiles.name = "Map tiles";
    // The attribution names only the host that checkTemplate found in the template.
    tiles.license = "Map tiles: " + check.host;
    tiles.maxZoom = customMaxZoom;
    // Without a key a tile server that asks for one refuses the tiles and the
    // map stays blank; the app said at launch that the key is missing.
    tiles.url = platform::tiles::needsKey(urlTemplate)
                    ? platform::tiles::fillKey(urlTemplate, configuration.apiKey.value_or(""))
                    : urlTemplate;
    // Made from the template before the key is filled in, so the key never becomes part of a
    // folder name.
    tiles.cacheName = platform::tiles::cacheName(urlTemplate);
    tiles.userAgent = userAgent;
    return tiles;
}

}  // namespace

// Does nothing, so a delegate overrides only what it needs.
void MapViewDelegate::didTapInfoWindowOfMarker(MapView&, const std::shared_ptr<Marker>&) {}

MapViewConfiguration MapViewConfiguration::current()
{
    // Read when called: a changed setting reaches maps made afterwards, not those already made.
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
        // Updates start only for when-in-use permission and only while the location is still
        // enabled; any other answer leaves the dot off and the map works without it.
        if (status == platform::AuthorizationStatus::authorizedWhenInUse && map_.myLocationEnabled_)
            manager.startUpdatingLocation();
    }
    void didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations) override
    {
        // The newest position is last; an empty list or a disabled location changes nothing.
        if (!locations.empty() && map_.myLocationEnabled_)
            map_.showMyLocation(locations.back().coordinate);
    }

private:
    MapView& map_;
};

MapView::MapView(Gtk::Box& host) : MapView(host, MapViewConfiguration::current()) {}

MapView::MapView(Gtk::Box& host, MapViewConfiguration configuration) : host_(host)
{
    // Without the services module engine_ and myLocationDot_ both stay null; later code checks
    // engine_ before touching either.
    if (MapServices* services = platform::mapServices()) {
        engine_ = services->makeMap(tilesFor(configuration));
        auto* dot = Gtk::make_managed<Gtk::Box>();
        dot->add_css_class("my-location-dot");
        // The dot takes no pointer input, so taps on it reach the map beneath.
        dot->set_can_target(false);
        myLocationDot_ = services->makePin(GTK_WIDGET(dot->gobj()));
    }

    myLocationButton_.set_icon_name("find-location-symbolic");
    myLocationButton_.add_css_class("osd");
    myLocationButton_.add_css_class("circular");
    myLocationButton_.add_css_class("my-location-button");
    myLocationButton_.set_tooltip_text("My Location");
    // An icon-only button has no text of its own, so its accessible name is set here.
    gtk_accessible_update_property(GTK_ACCESSIBLE(myLocationButton_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "My Location", -1);
    // Its icon says nothing more than the name.
    if (GtkWidget* icon = gtk_button_get_child(myLocationButton_.gobj()))
        gtk_accessible_update_state(GTK_ACCESSIBLE(icon), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    // The bottom right corner of the overlay.
    myLocationButton_.set_halign(Gtk::Align::END);
    myLocationButton_.set_valign(Gtk::Align::END);
    myLocationButton_.signal_clicked().connect(sigc::mem_fun(*this, &MapView::goToMyLocation));
    // Hidden until updateMyLocationButton finds both the location and the button enabled.
    myLocationButton_.set_visible(false);

    if (engine_) {
        // The engine's widget is a plain GtkWidget, so it is set with the C call.
        gtk_overlay_set_child(overlay_.gobj(), engine_->widget());
    } else {
        // The loader has logged why.
        auto* unavailable = Gtk::make_managed<Gtk::Label>("The map cannot be shown");
        unavailable->add_css_class("dim-label");
        unavailable->set_wrap(true);
        unavailable->set_justify(Gtk::Justification::CENTER);
        overlay_.set_child(*unavailable);
    }
    overlay_.add_overlay(myLocationButton_);
    overlay_.set_hexpand(true);
    overlay_.set_vexpand(true);
    host_.append(overlay_);
}

MapView::~MapView()
{
    // The tick callback holds a raw pointer to this view, so it must be removed first. It is only
    // ever added when engine_ exists.
    if (pendingFitTick_)
        gtk_widget_remove_tick_callback(engine_->widget(), pendingFitTick_);
    // Stop the location first: no answer may arrive on a map that is going.
    if (locationManager_)
        locationManager_->stopUpdatingLocation();
    // The manager goes before the listener, which refers back to this view.
    locationManager_.reset();
    locationListener_.reset();
    // Markers and lines that others still hold stay usable, off any map.
    clear();
    host_.remove(overlay_);
}

int MapView::mapWidth() const { return engine_ ? engine_->width() : 0; }
int MapView::mapHeight() const { return engine_ ? engine_->height() : 0; }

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
    // The view holds the marker strongly; the marker points back with a plain pointer that
    // removeMarker clears.
    marker->map_ = this;
    markers_.push_back(marker);
    // Without an engine or a pin, the marker is listed but not drawn.
    if (engine_ && marker->mapPin_)
        engine_->addPin(*marker->mapPin_, MapEngine::PinLayer::markers);
}

void MapView::removeMarker(Marker& marker)
{
    // The info window closes before the pin leaves the map.
    marker.closeInfoWindow();
    if (engine_ && marker.mapPin_)
        engine_->removePin(*marker.mapPin_);
    marker.map_ = nullptr;
    // Last: this may drop the marker's last holder.
    auto found = std::find_if(markers_.begin(), markers_.end(), [&](const auto& held) { return held.get() == &marker; });
    if (found != markers_.end()) {
        // keep holds the marker to the end of this block. If it was the last holder, the marker
        // goes after erase has finished, not while the vector is changing.
        auto keep = std::move(*found);
        markers_.erase(found);
    }
}

void MapView::placePolyline(const std::shared_ptr<Polyline>& polyline)
{
    polyline->map_ = this;
    // line_ owns the drawn line; without an engine the polyline is listed but not drawn.
    if (engine_)
        polyline->line_ = engine_->addLine(polyline->path());
    polylines_.push_back(polyline);
}

void MapView::removePolyline(Polyline& polyline)
{
    // Resetting line_ takes the drawn line off the map.
    polyline.line_.reset();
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
    // The delegate is held for the length of the call.
    if (auto listener = delegate_.lock())
        listener->didTapInfoWindowOfMarker(*this, marker);
}

void MapView::setCamera(const platform::CameraPosition& camera)
{
    // A flat map has no viewing angle: the tilt is not shown.
    if (engine_)
        engine_->setCamera(camera);
    else
        cameraWithoutMap_ = platform::CameraPosition::cameraWithTarget(camera.target, camera.zoom, camera.bearing, 0.0);
}

platform::CameraPosition MapView::camera() const { return engine_ ? engine_->camera() : cameraWithoutMap_; }

void MapView::animateWithCameraUpdate(const platform::CameraUpdate& update)
{
    // Invalid bounds, or no map: the camera stays.
    if (!update.bounds.isValid() || !engine_)
        return;
    if (mapWidth() > 0 && mapHeight() > 0) {
        applyFit(update);
        return;
    }
    // Not laid out yet: fit once the map has a size.
    pendingFit_ = update;
    if (!pendingFitTick_)
        pendingFitTick_ = gtk_widget_add_tick_callback(
            engine_->widget(),
            [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
                auto* self = static_cast<MapView*>(data);
                // Checked every frame until both sides are greater than zero.
                if (self->mapWidth() <= 0 || self->mapHeight() <= 0)
                    return G_SOURCE_CONTINUE;
                self->pendingFitTick_ = 0;
                // exchange empties pendingFit_ before applying it, so the same fit never runs
                // twice.
                if (auto fit = std::exchange(self->pendingFit_, std::nullopt))
                    self->applyFit(*fit);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
}

void MapView::applyFit(const platform::CameraUpdate& update)
{
    const auto camera = platform::webmercator::cameraFitting(update.bounds, mapWidth(), mapHeight(), update.padding,
                                                             engine_->minZoom(), engine_->maxZoom(),
                                                             engine_->tileSize());
    // cameraFitting may give no camera; the view then stays where it is.
    if (!camera)
        return;
    // The fit is worked out north up.
    engine_->flyNorthUp(camera->target, camera->zoom);
}

MapPoint MapView::pointForCoordinate(const platform::Coordinate& coordinate) const
{
    return engine_ ? engine_->pointForCoordinate(coordinate) : MapPoint{};
}

std::string MapView::attributionText() const { return engine_ ? engine_->attributionText() : ""; }

void MapView::setMyLocationEnabled(bool enabled)
{
    // Setting the same value again does nothing, so the manager is never asked twice.
    if (enabled == myLocationEnabled_)
        return;
    myLocationEnabled_ = enabled;
    if (enabled) {
        // On the first enable the manager is made and asked for permission. Later enables only
        // restart updates, and only if permission was given, since a manager never asks again.
        if (!locationManager_) {
            locationManager_ = platform::makeLocationManager();
            locationListener_ = std::make_shared<LocationListener>(*this);
            locationManager_->setDelegate(locationListener_);
            locationManager_->requestWhenInUseAuthorization();
        } else if (locationManager_->authorizationStatus() == platform::AuthorizationStatus::authorizedWhenInUse) {
            locationManager_->startUpdatingLocation();
        }
        // The dot comes back at once only if a position is already known; otherwise showMyLocation
        // adds it with the first position.
        if (myLocation_ && engine_)
            engine_->addPin(*myLocationDot_, MapEngine::PinLayer::userLocation);
    } else {
        // Disabling stops updates and hides the dot but keeps myLocation_, so a later enable shows
        // the dot at once and the button is usable.
        if (locationManager_)
            locationManager_->stopUpdatingLocation();
        if (engine_)
            engine_->removePin(*myLocationDot_);
    }
    updateMyLocationButton();
}

void MapView::setMyLocationButtonEnabled(bool enabled)
{
    myLocationButtonEnabled_ = enabled;
    updateMyLocationButton();
}

bool MapView::isMyLocationDotShown() const { return myLocationDot_ && myLocationDot_->isPlaced(); }

void MapView::showMyLocation(const platform::Coordinate& coordinate)
{
    // The first position adds the dot; later ones only move it.
    const bool first = !myLocation_;
    myLocation_ = coordinate;
    if (engine_) {
        myLocationDot_->setPosition(coordinate);
        if (first)
            engine_->addPin(*myLocationDot_, MapEngine::PinLayer::userLocation);
    }
    updateMyLocationButton();
}

void MapView::updateMyLocationButton()
{
    // For example, button enabled and location enabled but no position yet: the button shows but
    // cannot be pressed.
    myLocationButton_.set_visible(myLocationButtonEnabled_ && myLocationEnabled_);
    myLocationButton_.set_sensitive(myLocation_.has_value());
}

void MapView::goToMyLocation()
{
    // flyTo keeps the current zoom and bearing.
    if (myLocation_ && engine_)
        engine_->flyTo(*myLocation_);
}

}  // namespace vantelo::ui
