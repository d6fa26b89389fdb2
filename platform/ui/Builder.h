#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/widget.h>

#include <stdexcept>
#include <string>

namespace vantelo::ui {

// A scene or cell file lacks an object that the code binds, or has it with
// another type. Raised when the scene loads, so a broken .ui file fails at
// once and names the id.
class MissingWidgetError : public std::runtime_error {
public:
    MissingWidgetError(const std::string& id, const std::string& problem);
    const std::string& id() const { return id_; }

private:
    std::string id_;
};

// The bundle path of a scene or cell file: <prefix>/ui/<name>.
std::string uiResourcePath(const std::string& fileName);

// Loads a .ui file from the app's bundle (by file name, e.g. "EventCell.ui").
Glib::RefPtr<Gtk::Builder> loadBuilderFromBundle(const std::string& fileName);
// Loads GtkBuilder XML held in memory (stand-in scenes of tests).
Glib::RefPtr<Gtk::Builder> loadBuilderFromString(const std::string& xml);

namespace detail {
GObject* requireObject(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id,
                       GType expected);
}

// The widget with this id, of type T; throws MissingWidgetError otherwise.
template <class T>
T* getWidget(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id)
{
    detail::requireObject(builder, id, T::get_base_type());
    return builder->get_widget<T>(id);
}

// The widget with this id when the file has one of type T, else nullptr.
template <class T>
T* findWidget(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id)
{
    GObject* object = gtk_builder_get_object(builder->gobj(), id.c_str());
    if (!object || !G_TYPE_CHECK_INSTANCE_TYPE(object, T::get_base_type()))
        return nullptr;
    return builder->get_widget<T>(id);
}

// A plain C object of the file (a libadwaita widget, a model); throws when missing.
GObject* getCObject(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id,
                    GType expected);

}  // namespace vantelo::ui
