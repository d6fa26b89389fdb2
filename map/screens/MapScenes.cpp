/*
 * Registers the map and directions scenes with the storyboard: each gets an identifier, a factory
 * that makes its controller with std::make_shared, its UI file and title, and the segues that
 * reach or leave it. The event list and event details push the map, event details push directions,
 * directions push the map, and the map pushes event details or unwinds to directions.
 */
#include "events/screens/MainStoryboard.h"
#include "map/screens/DirectionsDetails.h"
#include "map/screens/MapViewController.h"

namespace vantelo {

void addMapScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::map;
    scene.makeController = [] { return std::make_shared<MapViewController>(); };
    scene.uiFile = "MapViewController.ui";
    scene.title = "Map";
    storyboard.addScene(std::move(scene));

    storyboard.addSegue({scenes::eventList, "EventsMapSegue", ui::SegueKind::Push, scenes::map, "", "mapButton"});
    storyboard.addSegue({scenes::eventDetail, "DetailMapSegue", ui::SegueKind::Push, scenes::map, "", "mapButton"});
    // Has no button name: the map performs it from code when an event's info window is tapped.
    storyboard.addSegue({scenes::map, "SeeEventDetails", ui::SegueKind::Push, scenes::eventDetail, "", ""});
}

void addDirectionsScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::directions;
    scene.makeController = [] { return std::make_shared<DirectionsDetails>(); };
    scene.uiFile = "DirectionsDetails.ui";
    scene.title = "Directions";
    // The prototype is attached to the table outlet named directionsTable.
    scene.cellPrototypes.push_back({"directionsTable", DirectionsCell::prototype()});
    storyboard.addScene(std::move(scene));

    storyboard.addSegue(
        {scenes::eventDetail, "DirectionsSegue", ui::SegueKind::Push, scenes::directions, "", "directionsButton"});
    storyboard.addSegue({scenes::directions, "RouteMapSegue", ui::SegueKind::Push, scenes::map, "", "routeButton"});
    // Back from the route on the map: the directions screen stays as it was.
    storyboard.addSegue({scenes::map, std::nullopt, ui::SegueKind::Unwind, "",
                         "cancelToDirectionsDetailViewController:", "backToDirectionsButton"});
}

}  // namespace vantelo
