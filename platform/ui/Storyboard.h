#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantelo::ui {

// A scene: its controller class (a factory: the fields at their defaults) and
// its file, from the bundle or inline, with the cell prototypes of its tables.
struct SceneDescription {
    std::string identifier;
    std::function<std::shared_ptr<ViewController>()> makeController;
    std::string uiFile;
    std::string uiXml;
    std::string title;
    struct TablePrototype {
        std::string tableId;
        CellPrototype prototype;
    };
    std::vector<TablePrototype> cellPrototypes;
};

enum class SegueKind {
    Push,    // onto the source's navigation stack (modal when it has none)
    Modal,   // in a window of its own
    Unwind,  // back to the nearest controller below that offers the action
};

struct SegueDescription {
    std::string sourceScene;
    std::optional<std::string> identifier;
    SegueKind kind = SegueKind::Push;
    std::string destinationScene;  // push and modal
    std::string unwindAction;      // unwind
    // A control of the source scene that starts the segue: a button (on a
    // click), or a table (on a row tap, with the cell as sender). Empty for a
    // segue started only from code.
    std::string trigger;
};

// The app's scenes and the segues between them, wired by exact identifiers.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    static std::shared_ptr<Storyboard> create();

    void addScene(SceneDescription scene);
    void addSegue(SegueDescription segue);
    // The scene that the window shows first, inside a navigation controller.
    void setInitialScene(std::string identifier) { initialScene_ = std::move(identifier); }
    const std::string& initialScene() const { return initialScene_; }

    // A new controller of the scene, view not loaded. Throws std::invalid_argument
    // for an unknown scene.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& sceneIdentifier);

    const SceneDescription* scene(const std::string& identifier) const;
    const SegueDescription* segue(const std::string& sourceScene, const std::string& identifier) const;

    // Create the destination, the source's prepare step, load the destination's
    // view, show it. Unwind: the source's prepare step, the destination's
    // unwind action, then the pop (or the dismissal).
    void performSegue(ViewController& source, const SegueDescription& segue, const Sender& sender);

private:
    friend class ViewController;
    Storyboard() = default;

    // Called as a scene loads: its cells, then the controls that start segues.
    void prepareScene(ViewController& controller, Scene& scene);
    void connectTriggers(ViewController& controller, Scene& scene);
    void unwind(ViewController& source, const SegueDescription& segue, const Sender& sender);

    std::vector<SceneDescription> scenes_;
    std::vector<SegueDescription> segues_;
    std::string initialScene_;
};

}  // namespace vantelo::ui
