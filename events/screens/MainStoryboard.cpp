#include "events/screens/MainStoryboard.h"

#include "events/screens/EventCell.h"
#include "events/screens/EventDetailViewController.h"
#include "events/screens/EventViewController.h"
#include "events/screens/FilterViewController.h"
#include "events/screens/commentCell.h"

namespace vantelo {

void addEventListScene(ui::Storyboard& storyboard)
{
    ui::SceneDescription scene;
    scene.identifier = scenes::eventList;
    scene.makeController = [] { return std::make_shared<EventViewController>(); };
    scene.uiFile = "EventViewController.ui";
    scene.title = "Events";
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
    storyboard.addSegue({scenes::filter, "saveSettings", ui::SegueKind::Unwind, "", "saveSettingView:", "saveButton"});
    storyboard.addSegue(
        {scenes::filter, std::nullopt, ui::SegueKind::Unwind, "", "cancelSettingView:", "cancelButton"});
}

std::shared_ptr<ui::Storyboard> makeMainStoryboard()
{
    auto storyboard = ui::Storyboard::create();
    addEventListScene(*storyboard);
    addEventDetailScene(*storyboard);
    addFilterScene(*storyboard);
    addMapScene(*storyboard);
    addDirectionsScene(*storyboard);
    storyboard->setInitialScene(scenes::eventList);
    return storyboard;
}

}  // namespace vantelo
