/*
 * Loads GtkBuilder scene files from the app's resource bundle or from a string, after registering
 * the layer's widget types that the files name. It looks objects up by id and reports a missing or
 * wrongly typed id as MissingWidgetError naming that id. getCObject and the header's getWidget
 * both check through requireObject.
 */
#include "platform/ui/Builder.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"

#include <fmt/format.h>

namespace vantelo::ui {

MissingWidgetError::MissingWidgetError(const std::string& id, const std::string& problem)
    : std::runtime_error(fmt::format("scene object \"{}\": {}", id, problem)), id_(id)
{
}

std::string uiResourcePath(const std::string& fileName)
{
    // VANTELO_RESOURCE_PREFIX comes from the build; "EventCell.ui" becomes that prefix followed by
    // "/ui/EventCell.ui".
    return std::string(VANTELO_RESOURCE_PREFIX) + "/ui/" + fileName;
}

namespace {

// The layer's own widget classes that scene files name.
void registerLayerTypes()
{
    // Builder resolves class names through registered GTypes, so a file naming an unregistered
    // class would fail to load.
    ensureLayerWidgetTypes();
    g_type_ensure(scrollViewGetType());
}

}  // namespace

Glib::RefPtr<Gtk::Builder> loadBuilderFromBundle(const std::string& fileName)
{
    registerLayerTypes();
    return Gtk::Builder::create_from_resource(uiResourcePath(fileName));
}

Glib::RefPtr<Gtk::Builder> loadBuilderFromString(const std::string& xml)
{
    registerLayerTypes();
    return Gtk::Builder::create_from_string(xml);
}

namespace detail {

GObject* requireObject(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id,
                       GType expected)
{
    GObject* object = gtk_builder_get_object(builder->gobj(), id.c_str());
    if (!object)
        throw MissingWidgetError(id, "not found");
    // The instance check also accepts subclasses. A label found under a button's id gives: scene
    // object "id": is a GtkLabel, expected a GtkButton.
    if (!G_TYPE_CHECK_INSTANCE_TYPE(object, expected))
        throw MissingWidgetError(id, fmt::format("is a {}, expected a {}",
                                                 G_OBJECT_TYPE_NAME(object), g_type_name(expected)));
    return object;
}

}  // namespace detail

GObject* getCObject(const Glib::RefPtr<Gtk::Builder>& builder, const std::string& id, GType expected)
{
    return detail::requireObject(builder, id, expected);
}

}  // namespace vantelo::ui
