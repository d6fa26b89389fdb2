/*
 * Builds a scene from a loaded builder, looks up its root and bar boxes once, and hands out
 * adapters over its widgets by id, each made on first request and kept until the scene goes.
 */
#include "platform/ui/Scene.h"

namespace vantelo::ui {

Scene::Scene(Glib::RefPtr<Gtk::Builder> builder) : builder_(std::move(builder))
{
    // The root must exist; the two bar boxes are optional and stay null when they are absent.
    view_ = getWidget<Gtk::Widget>(builder_, "view");
    leftBarItems_ = findWidget<Gtk::Widget>(builder_, "leftBarItems");
    rightBarItems_ = findWidget<Gtk::Widget>(builder_, "rightBarItems");
}

Scene::~Scene()
{
    // Adapters first: they detach from widgets that the builder still holds.
    adapters_.clear();
}

TableView& Scene::tableView(const std::string& id) { return adapter<TableView, Gtk::ListView>(id); }
PickerView& Scene::pickerView(const std::string& id) { return adapter<PickerView, Gtk::Box>(id); }
BarButtonItem& Scene::barButtonItem(const std::string& id) { return adapter<BarButtonItem, Gtk::Button>(id); }

TableView* Scene::existingTableView(const std::string& id) const
{
    auto found = adapters_.find(id);
    // An id bound as another kind of adapter gives nullptr here rather than an error.
    return found == adapters_.end() ? nullptr : dynamic_cast<TableView*>(found->second.get());
}

}  // namespace vantelo::ui
