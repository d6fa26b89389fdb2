#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Window;
}

namespace vantelo::ui {

// The platform's file chooser, asked for one picture file. Destroying it
// closes the chooser if it still shows; `chosen` then never runs.
class ImageFileChooser {
public:
    using Chosen = std::function<void(const std::optional<std::string>& path)>;

    virtual ~ImageFileChooser() = default;
    // Shows the chooser above `parent` (may be null), starting in `folder`,
    // offering picture files only. `chosen` runs once, later, on the main
    // thread: with the file's path, or nothing when the person cancelled.
    virtual void choose(Gtk::Window* parent, const std::string& folder, Chosen chosen) = 0;
};

// GtkFileChooserNative: the desktop portal's chooser inside a sandbox, GTK's
// own dialog elsewhere.
std::unique_ptr<ImageFileChooser> makeNativeImageFileChooser();

}  // namespace vantelo::ui
