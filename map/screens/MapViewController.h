#pragma once

#include "events/model/Event.h"
#include "map/MapTasks.h"
#include "platform/Coordinate.h"
#include "platform/location/LocationManager.h"
#include "platform/map/MapView.h"
#include "platform/map/Marker.h"
#include "platform/map/Polyline.h"
#include "platform/ui/ViewController.h"

#include <gtkmm/button.h>

#include <memory>
#include <string>
#include <vector>

namespace vantelo {

// The map screen. In event mode it shows the three familiar places of the
// campus and one marker per event whose address the web map service finds;
// the info window of an event's marker opens that event's details. In route
// mode it shows the campus route from its fixed origin to its fixed
// destination. In both modes it asks for the user's location and goes there
// once it is known.
//
// The presenting screen sets `events` and `route` before the view loads.
//
// Each request to the web map service holds this screen until its completion
// has run, also after the user has left the screen: the completion then
// works on the screen's map as usual (off screen).
class MapViewController : public ui::ViewController,
                          public ui::MapViewDelegate,
                          public platform::LocationManagerDelegate {
public:
    MapViewController();
    ~MapViewController() override;

    // The scene's map view; absent until the scene loads.
    ui::MapView* mapView = nullptr;
    // Created with the screen.
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return locationManager_; }
    std::shared_ptr<MapTasks> mapTasks;
    // The events to geocode and mark, in this order (shared with the list).
    std::vector<EventRef> events;
    // Read only by showAllMarkers; nothing adds to it.
    std::vector<std::shared_ptr<ui::Marker>> markers;
    // The event of the info window tapped last; handed to the details screen.
    EventRef eventDetails;
    // Never set: route mode shows no marker at the origin.
    std::shared_ptr<ui::Marker> originMarker;
    std::shared_ptr<ui::Marker> destinationMarker;
    std::shared_ptr<ui::Polyline> routePolyline;
    bool route = false;

    // The scene's way back to the directions screen, in route mode.
    Gtk::Button* backToDirectionsButton = nullptr;

    void viewDidLoad() override;
    void configureMapAndMarkersForRoute();
    void drawRoute();
    void didReceiveMemoryWarning() override;
    void prepareForSegue(ui::Segue& segue, const ui::Sender& sender) override;
    void setUpFamiliarLocationMarkers();
    void setUpEventMarker(const EventRef& event, const platform::Coordinate& coordinate);
    void showAllMarkers();
    void showAlertWithMessage(const std::string& message);

    void didTapInfoWindowOfMarker(ui::MapView& mapView, const std::shared_ptr<ui::Marker>& marker) override;
    void didChangeAuthorizationStatus(platform::LocationManager& manager,
                                      platform::AuthorizationStatus status) override;
    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;

    // The completions handed to mapTasks: each holds this screen (and its
    // event) until it has run.
    MapTasks::CompletionHandler eventGeocodeCompletion(EventRef event);
    MapTasks::CompletionHandler routeDirectionsCompletion();

protected:
    void connectOutlets(ui::Scene& scene) override;

private:
    std::shared_ptr<MapViewController> self();

    std::shared_ptr<platform::LocationManager> locationManager_;
};

}  // namespace vantelo
