#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Builder.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SceneAdapter.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <string>

namespace vantelo::ui {

// A loaded scene file: its widgets by id and our adapters over some of them.
// The scene's root is "view"; optional "leftBarItems" and "rightBarItems"
// boxes hold the buttons that go into the navigation bar.
class Scene {
public:
    explicit Scene(Glib::RefPtr<Gtk::Builder> builder);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const Glib::RefPtr<Gtk::Builder>& builder() const { return builder_; }
    Gtk::Widget& view() const { return *view_; }
    Gtk::Widget* leftBarItems() const { return leftBarItems_; }
    Gtk::Widget* rightBarItems() const { return rightBarItems_; }

    // Throw MissingWidgetError naming the id when the file lacks it.
    template <class T>
    T* widget(const std::string& id) const { return getWidget<T>(builder_, id); }
    TableView& tableView(const std::string& id);
    PickerView& pickerView(const std::string& id);
    BarButtonItem& barButtonItem(const std::string& id);

    // The table adapter made earlier for this id, if any.
    TableView* existingTableView(const std::string& id) const;

    // Our adapter of type Adapter over the widget `id` (of type Widget), made
    // on first use and kept with the scene. New kinds of views bind this way.
    template <class Adapter, class Widget>
    Adapter& adapter(const std::string& id)
    {
        auto found = adapters_.find(id);
        if (found != adapters_.end()) {
            if (auto* existing = dynamic_cast<Adapter*>(found->second.get()))
                return *existing;
            throw MissingWidgetError(id, "is already bound as another kind of view");
        }
        auto created = std::make_unique<Adapter>(*getWidget<Widget>(builder_, id));
        Adapter& result = *created;
        adapters_.emplace(id, std::move(created));
        return result;
    }

private:

    Glib::RefPtr<Gtk::Builder> builder_;
    Gtk::Widget* view_ = nullptr;
    Gtk::Widget* leftBarItems_ = nullptr;
    Gtk::Widget* rightBarItems_ = nullptr;
    std::map<std::string, std::unique_ptr<SceneAdapter>> adapters_;
};

}  // namespace vantelo::ui
