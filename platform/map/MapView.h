#pragma once

// The map view: our rendering of the map-view kit over libshumate. Its
// libshumate side comes from the services module (MapEngine.h), loaded when
// the first map view is made; core/ holds the GTK-free geometry.

#include "platform/Coordinate.h"
#include "platform/location/LocationManager.h"
#include "platform/map/MapEngine.h"
#include "platform/map/core/CoordinateBounds.h"
#include "platform/ui/SceneAdapter.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantelo::ui {

class MapView;
class Marker;
class Polyline;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The user tapped the info window of one of the map's markers.
    virtual void didTapInfoWindowOfMarker(MapView& mapView, const std::shared_ptr<Marker>& marker);
};

// Where the map's tiles come from.
struct MapViewConfiguration {
    // The tile URL template; OpenStreetMap's standard tiles when absent.
    std::optional<std::string> tileTemplate;
    // What fills {key} in the template. A secret: never printed or logged.
    std::optional<std::string> apiKey;

    // The tile setting (platform::settings::mapTiles) and the key registered
    // with the map kit at launch.
    static MapViewConfiguration current();
};

// An interactive map in a box of the scene: tiles with their attribution,
// zoom buttons, the markers and polylines placed on it, and the user's
// location with a button that goes there.
//
// Without the services module there is no map: the box says so, markers and
// lines are kept but not drawn, and the camera stays where it was set.
class MapView : public SceneAdapter {
public:
    // Tiles as the settings say (MapViewConfiguration::current()).
    explicit MapView(Gtk::Box& host);
    MapView(Gtk::Box& host, MapViewConfiguration configuration);
    ~MapView() override;

    // The map with its overlays, inside the host box.
    Gtk::Widget& widget() { return overlay_; }

    // Held weakly: a delegate that has gone is not called.
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

    // Removes every marker and polyline. The user's location stays.
    void clear();

    // Shows that camera at once. The bearing turns the map; a flat map has
    // no tilt, so the viewing angle is not shown (and reads back as 0).
    void setCamera(const platform::CameraPosition& camera);
    platform::CameraPosition camera() const;
    // Moves the camera there with an animation: for fitting bounds, north up,
    // at the greatest whole zoom level that shows the bounds with the
    // update's padding. Invalid bounds (fitting no marker at all) change
    // nothing.
    void animateWithCameraUpdate(const platform::CameraUpdate& update);

    // The user's location on the map, from a location manager of the map's
    // own: a dot where the user is.
    void setMyLocationEnabled(bool enabled);
    bool isMyLocationEnabled() const { return myLocationEnabled_; }
    std::optional<platform::Coordinate> myLocation() const { return myLocation_; }
    // The button that moves the camera to the user's location; shown while
    // the location is enabled too, usable once the location is known.
    void setMyLocationButtonEnabled(bool enabled);
    bool isMyLocationButtonEnabled() const { return myLocationButtonEnabled_; }

    // What is placed on the map, in placing order.
    const std::vector<std::shared_ptr<Marker>>& markers() const { return markers_; }
    const std::vector<std::shared_ptr<Polyline>>& polylines() const { return polylines_; }

    // Where a coordinate is in the map widget now.
    MapPoint pointForCoordinate(const platform::Coordinate& coordinate) const;
    // The map widget's size (without the overlays' margins).
    int mapWidth() const;
    int mapHeight() const;

    // The attribution the map shows for its tiles.
    std::string attributionText() const;

    // For tests: the button and the dot as a person sees them, and whether
    // there is a map at all.
    Gtk::Button& myLocationButton() { return myLocationButton_; }
    bool isMyLocationDotShown() const;
    bool isMapShown() const { return engine_ != nullptr; }

private:
    friend class Marker;
    friend class Polyline;
    class LocationListener;

    void placeMarker(const std::shared_ptr<Marker>& marker);
    void removeMarker(Marker& marker);
    void placePolyline(const std::shared_ptr<Polyline>& polyline);
    void removePolyline(Polyline& polyline);
    void infoWindowTapped(const std::shared_ptr<Marker>& marker);
    void applyFit(const platform::CameraUpdate& update);
    void showMyLocation(const platform::Coordinate& coordinate);
    void updateMyLocationButton();
    void goToMyLocation();

    Gtk::Box& host_;
    Gtk::Overlay overlay_;
    Gtk::Button myLocationButton_;
    // Both absent without the services module.
    std::unique_ptr<MapEngine> engine_;
    std::unique_ptr<MapPin> myLocationDot_;
    platform::CameraPosition cameraWithoutMap_;
    std::weak_ptr<MapViewDelegate> delegate_;
    std::vector<std::shared_ptr<Marker>> markers_;
    std::vector<std::shared_ptr<Polyline>> polylines_;
    std::optional<platform::CameraUpdate> pendingFit_;
    guint pendingFitTick_ = 0;

    bool myLocationEnabled_ = false;
    bool myLocationButtonEnabled_ = false;
    std::optional<platform::Coordinate> myLocation_;
    std::shared_ptr<platform::LocationManager> locationManager_;
    std::shared_ptr<LocationListener> locationListener_;
};

}  // namespace vantelo::ui
