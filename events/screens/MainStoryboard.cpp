#include "events/screens/MainStoryboard.h"

#include "events/screens/EventCell.h"
#include "events/screens/EventViewController.h"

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

std::shared_ptr<ui::Storyboard> makeMainStoryboard()
{
    auto storyboard = ui::Storyboard::create();
    addEventListScene(*storyboard);
    storyboard->setInitialScene(scenes::eventList);
    return storyboard;
}

}  // namespace vantelo
