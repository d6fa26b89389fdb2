/*
 * Adds the layer's bundled style sheet and icon path to the default display once, so that widgets
 * built from the bundle find their styles and icons.
 */
#include "platform/ui/Styles.h"

#include "platform/ui/Builder.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stylecontext.h>

namespace vantelo::ui {

void installLayerStyles()
{
    static bool installed = false;
    if (installed)
        return;
    auto display = Gdk::Display::get_default();
    if (!display)
        return;
    // Set only after a display exists, so a call made before there is one tries again next time.
    installed = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_resource(uiResourcePath("layer.css"));
    // One below application priority: the app's own style sheet wins wherever both set a property.
    Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
    // The app's own icons, also where no application object has added them.
    Gtk::IconTheme::get_for_display(display)->add_resource_path(std::string(VANTELO_RESOURCE_PREFIX) + "/icons");
}

}  // namespace vantelo::ui
