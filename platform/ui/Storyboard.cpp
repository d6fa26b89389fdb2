/*
 * Holds the scene and segue descriptions, creates controllers for scenes, wires the buttons and
 * tables that start segues, and runs segues. instantiateViewController copies a description's
 * file, XML and title into a new controller and points it back at the storyboard; prepareScene and
 * connectTriggers then bind that controller's loaded scene. performSegue creates the destination,
 * lets the source prepare it, then pushes or presents it. unwind searches down through navigation
 * stacks and presenters for a controller that offers the action.
 */
#include "platform/ui/Storyboard.h"

#include "platform/Log.h"
#include "platform/ui/NavigationController.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vantelo::ui {

namespace {

std::string className(const std::type_info& type)
{
    int status = 0;
    // The unique_ptr frees the buffer that __cxa_demangle allocates; when demangling fails, the
    // raw type name is used instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void logUnexpectedDestination(const Segue& segue, const std::type_info& expected)
{
    const ViewController* destination = segue.destination().get();
    platform::logLine(fmt::format("Segue \"{}\" leads to {}, not to {}: nothing is handed over",
                                  segue.identifier().value_or("(no identifier)"),
                                  destination ? className(typeid(*destination)) : std::string("no controller"),
                                  className(expected)));
}

std::shared_ptr<Storyboard> Storyboard::create()
{
    // Storyboards live in a shared_ptr so that shared_from_this and weak_from_this work for
    // controllers and trigger callbacks.
    return std::shared_ptr<Storyboard>(new Storyboard());
}

void Storyboard::addScene(SceneDescription scene)
{
    // A scene whose identifier is already present replaces the old one, so scene() finds at most
    // one scene per identifier.
    std::erase_if(scenes_, [&](const SceneDescription& existing) { return existing.identifier == scene.identifier; });
    scenes_.push_back(std::move(scene));
}

// Segues are not checked for duplicates; segue() returns the first one added for a given source
// and identifier.
void Storyboard::addSegue(SegueDescription segue) { segues_.push_back(std::move(segue)); }

const SceneDescription* Storyboard::scene(const std::string& identifier) const
{
    for (const auto& scene : scenes_)
        if (scene.identifier == identifier)
            return &scene;
    return nullptr;
}

const SegueDescription* Storyboard::segue(const std::string& sourceScene, const std::string& identifier) const
{
    for (const auto& segue : segues_)
        if (segue.sourceScene == sourceScene && segue.identifier == identifier)
            return &segue;
    return nullptr;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& sceneIdentifier)
{
    const SceneDescription* description = scene(sceneIdentifier);
    if (!description)
        throw std::invalid_argument("the storyboard has no scene \"" + sceneIdentifier + "\"");
    std::shared_ptr<ViewController> controller =
        description->makeController ? description->makeController() : std::make_shared<ViewController>();
    controller->sceneIdentifier_ = description->identifier;
    controller->sceneFile_ = description->uiFile;
    controller->sceneXml_ = description->uiXml;
    // A title the controller set itself is kept; the description's title only fills an empty one.
    if (controller->title_.empty())
        controller->title_ = description->title;
    controller->storyboard_ = shared_from_this();
    return controller;
}

void Storyboard::prepareScene(ViewController& controller, Scene& scene)
{
    if (const SceneDescription* description = this->scene(controller.sceneIdentifier_))
        for (const auto& cell : description->cellPrototypes)
            scene.tableView(cell.tableId).registerPrototype(cell.prototype);
}

void Storyboard::connectTriggers(ViewController& controller, Scene& scene)
{
    for (const SegueDescription& segue : segues_) {
        // Segues from other scenes, and those with no trigger widget, are skipped.
        if (segue.sourceScene != controller.sceneIdentifier_ || segue.trigger.empty())
            continue;
        GObject* object = gtk_builder_get_object(scene.builder()->gobj(), segue.trigger.c_str());
        if (!object)
            throw MissingWidgetError(segue.trigger, "not found (it starts a segue)");

        // The callbacks hold weak pointers so they do not keep the controller or the storyboard
        // alive; once either is gone, a trigger does nothing.
        std::weak_ptr<ViewController> weakSource = controller.weak_from_this();
        std::weak_ptr<Storyboard> weakBoard = weak_from_this();
        if (GTK_IS_LIST_VIEW(object)) {
            // The description is captured by value, so each callback keeps its own copy of the
            // segue.
            scene.tableView(segue.trigger).setRowSegue([weakSource, weakBoard, segue](TableViewCell& cell) {
                auto source = weakSource.lock();
                auto board = weakBoard.lock();
                if (source && board)
                    board->performSegue(*source, segue, Sender(&cell));
            });
        } else if (GTK_IS_BUTTON(object)) {
            auto* button = scene.widget<Gtk::Button>(segue.trigger);
            button->signal_clicked().connect([weakSource, weakBoard, segue, button] {
                auto source = weakSource.lock();
                auto board = weakBoard.lock();
                if (source && board)
                    board->performSegue(*source, segue, Sender(static_cast<Gtk::Widget*>(button)));
            });
        } else {
            throw MissingWidgetError(segue.trigger, "is neither a button nor a table, so it cannot start a segue");
        }
    }
}

void Storyboard::performSegue(ViewController& source, const SegueDescription& segue, const Sender& sender)
{
    if (segue.kind == SegueKind::Unwind) {
        unwind(source, segue, sender);
        return;
    }
    // The destination exists before prepareForSegue, so the source can hand it data; its view is
    // loaded only afterwards.
    std::shared_ptr<ViewController> destination = instantiateViewController(segue.destinationScene);
    Segue run(segue.identifier, source.shared_from_this(), destination);
    source.prepareForSegue(run, sender);
    destination->loadViewIfNeeded();
    // A push from a controller outside any navigation controller falls back to a modal
    // presentation.
    if (segue.kind == SegueKind::Push && source.navigationController())
        source.navigationController()->pushViewController(destination, true);
    else
        source.presentViewController(destination, true);
}

void Storyboard::unwind(ViewController& source, const SegueDescription& segue, const Sender& sender)
{
    // The nearest controller below the source, across modal presentations,
    // that offers the action.
    ViewController* destination = nullptr;
    ViewController* presenter = nullptr;  // the presentation to close, if one lies between
    ViewController* current = &source;
    // Each step checks the controllers below current in its navigation stack, nearest first, and
    // then the controller that presented that stack or current itself. For example, a source at
    // index 2 of a stack checks index 1, then index 0, then the presenter.
    while (current && !destination) {
        ViewController* next = nullptr;
        if (NavigationController* navigation = current->navigationController()) {
            const auto& stack = navigation->viewControllers();
            auto at = std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == current; });
            for (auto below = at; below != stack.begin() && !destination;) {
                --below;
                if ((*below)->canPerformUnwindAction(segue.unwindAction))
                    destination = below->get();
            }
            // The presenter is asked of the bottom controller of the stack, the one whose
            // presentation holds the whole stack.
            next = stack.front()->presentingViewController();
        } else {
            next = current->presentingViewController();
        }
        if (!destination && next) {
            // presenter tracks the last presentation crossed before the destination is found;
            // dismissing it closes every presentation above the destination.
            presenter = next;
            if (next->canPerformUnwindAction(segue.unwindAction))
                destination = next;
        }
        current = next;
    }
    if (!destination) {
        platform::logLine(fmt::format("No controller below scene \"{}\" offers the unwind action \"{}\"",
                                      source.sceneIdentifier(), segue.unwindAction));
        return;
    }

    // Dismissing and popping may release both controllers, so they are held until the unwind ends.
    auto keepSource = source.shared_from_this();
    auto keepDestination = destination->shared_from_this();
    Segue run(segue.identifier, keepSource, keepDestination);
    source.prepareForSegue(run, sender);
    // The destination's action runs before any dismissal or pop, while the source is still on
    // screen.
    destination->performUnwindAction(segue.unwindAction, run);
    if (presenter)
        presenter->dismissViewControllerAnimated(true);
    // A destination inside a navigation stack is popped to, which removes the controllers above
    // it.
    if (NavigationController* navigation = destination->navigationController())
        navigation->popToViewController(*destination, true);
}

}  // namespace vantelo::ui
