#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Segue.h"

#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vantelo::ui {

class NavigationController;
class Storyboard;
struct ModalPresentation;

// The controller of one scene. A storyboard creates it (fields at their
// defaults, no outlets); when its view is first needed the scene file is
// loaded, connectOutlets() binds outlets and actions, then viewDidLoad() runs.
class ViewController : public std::enable_shared_from_this<ViewController>, public sigc::trackable {
public:
    ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;
    virtual ~ViewController();

    // The scene file the view loads from: a bundle file name, or inline XML.
    // Without either the view is an empty box.
    void setSceneFile(std::string fileName);
    void setSceneXml(std::string xml);

    bool isViewLoaded() const { return scene_ != nullptr; }
    void loadViewIfNeeded();
    Gtk::Widget& view();
    // The loaded scene (loads it first).
    Scene& scene();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    virtual void viewDidLoad();
    // Each time the view is about to come into view: pushed, shown first, or
    // revealed again by a pop.
    virtual void viewWillAppear(bool animated);
    virtual void didReceiveMemoryWarning();
    // Before every segue that leaves this controller, destination already created.
    virtual void prepareForSegue(Segue& segue, const Sender& sender);

    // Runs the storyboard's segue of this scene with that identifier. False,
    // with a log line, when there is none.
    bool performSegueWithIdentifier(const std::string& identifier, const Sender& sender = {});

    NavigationController* navigationController() const { return navigationController_; }
    const std::shared_ptr<Storyboard>& storyboard() const { return storyboard_; }
    const std::string& sceneIdentifier() const { return sceneIdentifier_; }

    bool canPerformUnwindAction(const std::string& action) const;
    void performUnwindAction(const std::string& action, Segue& segue);

    // A controller shown modally, in a window of its own above this one, with
    // a navigation bar.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Closes what this controller presented, or, when it was itself presented,
    // itself.
    void dismissViewControllerAnimated(bool animated);
    ViewController* presentingViewController() const { return presentingViewController_; }
    ViewController* presentedViewController() const;

    void presentAlert(std::shared_ptr<AlertController> alert, bool animated);
    AlertController* presentedAlert() const { return presentedAlert_.get(); }

    // The window that shows the view, if any.
    Gtk::Window* window() const;

protected:
    virtual void connectOutlets(Scene& scene);
    // Unwind actions are found by name on the controllers below the source.
    void addUnwindAction(std::string action, std::function<void(Segue&)> perform);

private:
    friend class Storyboard;
    friend class NavigationController;
    friend struct ModalPresentation;

    std::string sceneFile_;
    std::string sceneXml_;
    std::unique_ptr<Scene> scene_;
    std::string title_;
    std::string sceneIdentifier_;
    std::shared_ptr<Storyboard> storyboard_;
    NavigationController* navigationController_ = nullptr;
    ViewController* presentingViewController_ = nullptr;
    std::unique_ptr<ModalPresentation> presentation_;
    std::shared_ptr<AlertController> presentedAlert_;
    std::map<std::string, std::function<void(Segue&)>> unwindActions_;
    std::function<void(const std::string&)> titleChanged_;
};

}  // namespace vantelo::ui
