/*
 * Runs the map screen in the mode that `route` picks before the view loads. viewDidLoad ties the
 * map and the location manager to this screen and asks for permission. Event mode places the
 * familiar-place markers and geocodes each event, and each completion marks its own event. Route
 * mode asks mapTasks for directions between fixed campus points and, on success, centres on the
 * origin, marks the destination and draws the line. Tapping an event's info window stores that
 * event in eventDetails and performs the segue whose preparation hands it over.
 */
#include "map/screens/MapViewController.h"

#include "events/screens/EventDetailViewController.h"
#include "map/CampusPoints.h"
#include "platform/Log.h"
#include "platform/map/core/CoordinateBounds.h"
#include "platform/map/core/Path.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/View.h"

#include <array>

namespace vantelo {

namespace {

// Static texts for a marker's info window, and where the marker goes.
struct FamiliarPlace {
    const char* title;
    const char* snippet;
    platform::Coordinate point;
};

// In the order they are placed.
const std::array<FamiliarPlace, 3> familiarPlaces = {{
    {"Brisdale Golfing Range", "Checked In: 11/29/15", campus::golfingRange},
    {"Brisdale Medical Center", "Checked In: 12/1/15", campus::medicalCenter},
    {"Brisdale Stadium", "Checked In: 12/2/15", campus::stadium},
}};

// Camera zoom levels: routeZoom when centring on the route's origin, userZoom when centring on the
// user's first location.
constexpr float routeZoom = 9.0f;
constexpr float userZoom = 14.0f;

}  // namespace

MapViewController::MapViewController()
{
    // All three are made here, so they are set before viewDidLoad or prepareForSegue uses them.
    locationManager_ = platform::makeLocationManager();
    mapTasks = MapTasks::create();
    eventDetails = makeEvent();
}

MapViewController::~MapViewController() = default;

std::shared_ptr<MapViewController> MapViewController::self()
{
    // Needs the controller to be owned by a shared_ptr, as the storyboard's std::make_shared
    // factory does; without an owning shared_ptr, shared_from_this throws std::bad_weak_ptr.
    return std::static_pointer_cast<MapViewController>(shared_from_this());
}

void MapViewController::connectOutlets(ui::Scene& scene)
{
    mapView = &scene.adapter<ui::MapView, Gtk::Box>("mapView");
    backToDirectionsButton = scene.widget<Gtk::Button>("backToDirectionsButton");
    // The way back to the directions screen is offered where the map came
    // from there: in route mode, which the presenting screen has set by now.
    ui::setHidden(*backToDirectionsButton, !route);
}

void MapViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    mapView->clear();
    // Both delegates are weak_ptrs, so neither the map view nor the location manager keeps this
    // screen alive.
    mapView->setDelegate(std::weak_ptr<ui::MapViewDelegate>(self()));
    locationManager_->setDelegate(std::weak_ptr<platform::LocationManagerDelegate>(self()));
    // Location updates start only in didChangeAuthorizationStatus, once the status is
    // authorizedWhenInUse.
    locationManager_->requestWhenInUseAuthorization();
    if (!route) {
        setUpFamiliarLocationMarkers();
        // One request per event, in the order of `events`, each with a completion bound to that
        // event.
        for (const EventRef& event : events)
            mapTasks->geocodeAddress(event->address, eventGeocodeCompletion(event));
    } else {
        mapTasks->requestDirections(campus::routeOrigin, campus::routeDestination, std::nullopt, nullptr,
                                    routeDirectionsCompletion());
    }
}

MapTasks::CompletionHandler MapViewController::eventGeocodeCompletion(EventRef event)
{
    return [screen = self(), event = std::move(event)](const std::string& status, bool success) {
        if (success) {
            const auto latitude = screen->mapTasks->fetchedAddressLatitude;
            const auto longitude = screen->mapTasks->fetchedAddressLongitude;
            if (!latitude || !longitude) {
                // The client stores both on every success; nothing to place otherwise.
                platform::logLine("A found address came without its coordinates; no marker is placed");
                return;
            }
            // Written into the event object, so every holder of the same EventRef sees it.
            event->coordinates = platform::Coordinate{*latitude, *longitude};
            screen->setUpEventMarker(event, *event->coordinates);
            return;
        }
        platform::printLine(status);
        // Only the status "ZERO_RESULTS" raises an alert; any other failure is only printed.
        if (status == "ZERO_RESULTS")
            screen->showAlertWithMessage("The location could not be found.");
    };
}

MapTasks::CompletionHandler MapViewController::routeDirectionsCompletion()
{
    return [screen = self()](const std::string& status, bool success) {
        if (success) {
            // The camera and destination marker come first; each step returns early on its own
            // missing data, so a route without a line still shows its destination.
            screen->configureMapAndMarkersForRoute();
            screen->drawRoute();
            return;
        }
        platform::printLine(status);
    };
}

void MapViewController::setUpFamiliarLocationMarkers()
{
    // Placed in array order with yellow markers; unlike event markers, none gets user data.
    for (const FamiliarPlace& place : familiarPlaces) {
        auto marker = ui::Marker::markerWithPosition(place.point);
        marker->setTitle(place.title);
        marker->setSnippet(place.snippet);
        marker->setIcon(ui::Marker::markerImageWithColor(ui::Color::yellowColor()));
        marker->setMap(mapView);
    }
}

void MapViewController::setUpEventMarker(const EventRef& event, const platform::Coordinate& coordinate)
{
    auto marker = ui::Marker::markerWithPosition(coordinate);
    marker->setTitle(event->title);
    // Two-line snippet: type "Concert" and address "1 Main St" give "Concert\n1 Main St".
    marker->setSnippet(event->type + "\n" + event->address);
    // The event rides on the marker; didTapInfoWindowOfMarker reads it back to open the details.
    marker->setUserData(event);
    marker->setMap(mapView);
}

void MapViewController::configureMapAndMarkersForRoute()
{
    if (!mapTasks->originCoordinate || !mapTasks->destinationCoordinate) {
        // The client stores both ends on every found route.
        platform::logLine("A found route came without its ends; the map shows none");
        return;
    }
    mapView->setCamera(platform::CameraPosition::cameraWithTarget(*mapTasks->originCoordinate, routeZoom));
    // Kept in destinationMarker and drawn red, apart from the yellow familiar places.
    destinationMarker = ui::Marker::markerWithPosition(*mapTasks->destinationCoordinate);
    destinationMarker->setMap(mapView);
    destinationMarker->setIcon(ui::Marker::markerImageWithColor(ui::Color::redColor()));
    if (mapTasks->destinationAddress)
        destinationMarker->setTitle(*mapTasks->destinationAddress);
}

void MapViewController::drawRoute()
{
    // The line is taken only from an object holding a string under "points"; a missing polyline,
    // another JSON type or a non-string value leaves points null, and nothing is drawn.
    const nlohmann::json* points = nullptr;
    if (mapTasks->overviewPolyline && mapTasks->overviewPolyline->is_object()) {
        auto found = mapTasks->overviewPolyline->find("points");
        if (found != mapTasks->overviewPolyline->end() && found->is_string())
            points = &*found;
    }
    if (!points) {
        platform::logLine("The route came without its line; none is drawn");
        return;
    }
    std::string error;
    // Decodes the encoded path text; on failure the result is empty and error says why.
    auto path = platform::Path::pathFromEncodedPath(points->get_ref<const std::string&>(), &error);
    if (!path) {
        platform::logLine("The route's line cannot be read (" + error + "); none is drawn");
        return;
    }
    routePolyline = ui::Polyline::polylineWithPath(std::move(*path));
    routePolyline->setMap(mapView);
}

void MapViewController::didTapInfoWindowOfMarker(ui::MapView&, const std::shared_ptr<ui::Marker>& marker)
{
    // A null marker, or one whose user data is not an Event, opens nothing.
    auto event = marker ? marker->userDataAs<Event>() : nullptr;
    if (!event)
        return;
    eventDetails = std::move(event);
    performSegueWithIdentifier("SeeEventDetails", ui::Sender(static_cast<ui::ViewController*>(this)));
}

void MapViewController::prepareForSegue(ui::Segue& segue, const ui::Sender&)
{
    // Only SeeEventDetails carries data; other segues from this screen prepare nothing.
    if (!segue.hasIdentifier("SeeEventDetails"))
        return;
    // The event goes over only when the destination comes back as an EventDetailViewController.
    if (auto details = ui::handOverDestination<EventDetailViewController>(segue))
        details->detailEvent = eventDetails;
}

void MapViewController::didReceiveMemoryWarning() { ui::ViewController::didReceiveMemoryWarning(); }

void MapViewController::didChangeAuthorizationStatus(platform::LocationManager&, platform::AuthorizationStatus status)
{
    if (status != platform::AuthorizationStatus::authorizedWhenInUse)
        return;
    locationManager_->startUpdatingLocation();
    // The map's location dot and button are enabled only after permission.
    mapView->setMyLocationEnabled(true);
    mapView->setMyLocationButtonEnabled(true);
}

void MapViewController::didUpdateLocations(platform::LocationManager&, const std::vector<platform::Location>& locations)
{
    if (locations.empty())
        return;
    const platform::Location& first = locations.front();
    // Centres once on the first reported location, then stops updates so that later camera moves
    // stay the user's.
    mapView->setCamera(platform::CameraPosition::cameraWithTarget(first.coordinate, userZoom, 0.0, 0.0));
    locationManager_->stopUpdatingLocation();
}

void MapViewController::showAlertWithMessage(const std::string& message)
{
    auto alert = ui::AlertController::create("Vantelo", message);
    alert->addAction({"Close", ui::AlertActionStyle::Cancel, [] {}});
    // A screen that the user has left shows nothing: the platform presents
    // only from a view that is on screen.
    if (!window()) {
        platform::logLine("The map screen is no longer shown; its alert \"" + message + "\" is not presented");
        return;
    }
    presentAlert(alert, true);
}

void MapViewController::showAllMarkers()
{
    // Bounds need a first marker to start from; with none there is nothing to show.
    if (markers.empty())
        return;
    // Starts as a zero-size box at the first marker and grows with each one; markers at (1, 2) and
    // (3, 4) give the box from (1, 2) to (3, 4).
    platform::CoordinateBounds bounds(markers.front()->position(), markers.front()->position());
    for (const auto& marker : markers)
        bounds = bounds.including(marker->position());
    mapView->animateWithCameraUpdate(platform::CameraUpdate::fitBounds(bounds));
}

}  // namespace vantelo
