#pragma once

#include "platform/ui/Storyboard.h"

#include <memory>

namespace vantelo {

// The scenes of the app, by storyboard identifier.
namespace scenes {
inline constexpr const char* eventList = "EventList";
inline constexpr const char* eventDetail = "EventDetail";
inline constexpr const char* filter = "Filter";
inline constexpr const char* checkIn = "CheckIn";
inline constexpr const char* addNewEvent = "AddNewEvent";
inline constexpr const char* map = "Map";
inline constexpr const char* directions = "Directions";
}  // namespace scenes

// The event list scene with its cell prototype and its bar buttons.
void addEventListScene(ui::Storyboard& storyboard);

// The details scene with its comment cell prototype, and the segue into it
// from the list: "DetailSegue", by a row tap (the cell is the sender) or by
// the random-event button. Segues out of it start from its buttons: the
// check-in segue (no identifier) from "newEventButton" (added with the
// check-in scene); "DetailMapSegue" from "mapButton" and "DirectionsSegue"
// from "directionsButton" come with the map and directions scenes.
void addEventDetailScene(ui::Storyboard& storyboard);

// The filter scene, with the segues into it from the list ("FilterSegue", by
// the filter button) and back out of it: "saveSettings" by Save, and an
// unwind without identifier by Cancel, which hands nothing back.
void addFilterScene(ui::Storyboard& storyboard);

// The new-event form, with the push into it from the list ("toAddNewEvent",
// by the new-event button).
void addAddNewEventScene(ui::Storyboard& storyboard);

// The check-in scene, with the segue into it from the details screen (no
// identifier, by the check-in button "newEventButton") and "backToDetails"
// (by the Check In button) to a new details screen.
void addCheckInScene(ui::Storyboard& storyboard);

// The map scene, with the segues into it from the list ("EventsMapSegue", by
// its map button) and from the details ("DetailMapSegue", by theirs), and out
// of it to an event's details ("SeeEventDetails", from code).
void addMapScene(ui::Storyboard& storyboard);

// The directions scene, with the segue into it from the details
// ("DirectionsSegue", by their directions button), "RouteMapSegue" on to the
// map and the map's unwind back to it, which changes nothing.
void addDirectionsScene(ui::Storyboard& storyboard);

// The app's storyboard: every scene and segue; the event list comes first.
std::shared_ptr<ui::Storyboard> makeMainStoryboard();

}  // namespace vantelo
