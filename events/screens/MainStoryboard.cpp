/*
 * Builds the app's navigation graph. Each add function registers one scene (its controller
 * factory, UI file, title and any table cell prototypes) and then the segues that lead into or out
 * of it. makeMainStoryboard calls them all on one new storyboard and then names the event list as
 * the starting scene.
 */
#include "events/screens/MainStoryboard.h"

#include "events/screens/AddNewEventController.h"
#include "events/screens/EventCell.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/FilterViewController.h"
#include "events/screens/checkInController.h"
#include "events/screens/commentCell.h"

namespace vantelo {

void addEventListScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::eventList;
    // Each call of the factory gives a fresh controller, so no controller state carries over from
    // one use of the scene to the next.
    scene.makeController = [] { return std::make_shared<EventViewController>(); };
    scene.uiFile = "EventViewController.ui";
    scene.title = "Events";
    // Binds the event cell prototype to the table named "tableView" in the scene's UI file.
    scene.cellPrototypes.push_back({"tableView", EventCell::prototype()});
    storyboard.addScene(std::move(scene));
}

void addEventDetailScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::eventDetail;
    scene.makeController = [] { return std::make_shared<EventDetailViewController>(); };
    scene.uiFile = "EventDetailViewController.ui";
    scene.title = "Details";
    scene.cellPrototypes.push_back({"tableView", commentCell::prototype()});
    storyboard.addScene(std::move(scene));

    // The fields run: source scene, identifier, kind, destination scene, unwind action, triggering
    // control. Here a row of tableView triggers it, so the tapped cell is the sender.
    storyboard.addSegue({scenes::eventList, "DetailSegue", ui::SegueKind::Push, scenes::eventDetail, "", "tableView"});
}

void addFilterScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::filter;
    scene.makeController = [] { return std::make_shared<FilterViewController>(); };
    scene.uiFile = "FilterViewController.ui";
    scene.title = "Filter";
    storyboard.addScene(std::move(scene));

    storyboard.addSegue({scenes::eventList, "FilterSegue", ui::SegueKind::Push, scenes::filter, "", "filterButton"});
    // Unwind segues leave the destination empty and name their unwind action in the fifth field
    // instead.
    storyboard.addSegue({scenes::filter, "saveSettings", ui::SegueKind::Unwind, "", "saveSettingView:", "saveButton"});
    // std::nullopt gives Cancel's unwind no identifier, so code that checks for "saveSettings"
    // never sees it.
    storyboard.addSegue(
        {scenes::filter, std::nullopt, ui::SegueKind::Unwind, "", "cancelSettingView:", "cancelButton"});
}

void addAddNewEventScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::addNewEvent;
    scene.makeController = [] { return std::make_shared<AddNewEventController>(); };
    scene.uiFile = "AddNewEventController.ui";
    scene.title = "New Event";
    storyboard.addScene(std::move(scene));

    storyboard.addSegue(
        {scenes::eventList, "toAddNewEvent", ui::SegueKind::Push, scenes::addNewEvent, "", "newEventButton"});
}

void addCheckInScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::checkIn;
    scene.makeController = [] { return std::make_shared<checkInController>(); };
    scene.uiFile = "checkInController.ui";
    scene.title = "Check In";
    storyboard.addScene(std::move(scene));

    // This segue has no identifier, so only its trigger button in the details scene,
    // "newEventButton", starts it.
    storyboard.addSegue({scenes::eventDetail, std::nullopt, ui::SegueKind::Push, scenes::checkIn, "", "newEventButton"});
    // backToDetails pushes a fresh details scene instead of unwinding. checkInController's
    // prepareForSegue records the check-in and hands the event to that scene.
    storyboard.addSegue(
        {scenes::checkIn, "backToDetails", ui::SegueKind::Push, scenes::eventDetail, "", "checkInButton"});
}

std::shared_ptr<ui::Storyboard> makeMainStoryboard()
{
    auto storyboard = ui::Storyboard::create();
    addEventListScene(*storyboard);
    addEventDetailScene(*storyboard);
    addFilterScene(*storyboard);
    addAddNewEventScene(*storyboard);
    addCheckInScene(*storyboard);
    addMapScene(*storyboard);
    addDirectionsScene(*storyboard);
    // Set last, after every scene above has been added.
    storyboard->setInitialScene(scenes::eventList);
    return storyboard;
}

}  // namespace vantelo
