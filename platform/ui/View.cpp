/*
 * Maps the screens' view properties onto GTK widgets, and attaches the values GTK cannot report
 * back to each widget's GObject data under string keys. Turning interaction off or on toggles
 * targeting and focus, then walks the subtree to update each widget's accessible state. Foreground
 * tints go through a CSS provider owned by the widget. Pictures set by name come from the shared
 * TextureCache at the picture's scaled size request.
 */
#include "platform/ui/View.h"

#include "platform/ui/TextureCache.h"

#include <gdkmm/texture.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantelo::ui {

namespace {

// The foreground, font and button-image records are owned by the widget through destroy notifies;
// the two interaction keys only hold a non-null marker.
const char* const foregroundKey = "vantelo-foreground";
const char* const focusableKey = "vantelo-focusable-with-interaction";
const char* const noInteractionKey = "vantelo-no-interaction";

// The colour answers foregroundColor(), and the provider is kept so the next call can remove it
// from the style context.
struct Foreground {
    Color color;
    Glib::RefPtr<Gtk::CssProvider> provider;
};

// Clamps to 0..1 and rounds; for example 0.5 gives 128 and 1.2 gives 255.
int channel255(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// Pango's 16-bit scale: 1.0 gives 65535 and 0.5 gives 32768.
guint16 channel16(double value)
{
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

// Assistive technology reads each widget's own states, and GTK reports a
// widget sensitive and focusable by its own properties alone: so every widget
// in a view that takes no input says that it is disabled and not focusable,
// until the view takes input again. A widget inside that takes no input by
// itself keeps saying so.
void announceInteraction(GtkWidget* widget, bool enabled)
{
    if (enabled) {
        // Focusability comes back only where the marker shows it was taken away, so a widget that
        // was never focusable stays unfocusable.
        if (g_object_steal_data(G_OBJECT(widget), focusableKey))
            gtk_widget_set_focusable(widget, TRUE);
        // An insensitive widget keeps its disabled state.
        if (gtk_widget_get_sensitive(widget))
            gtk_accessible_reset_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_DISABLED);
    } else {
        if (gtk_widget_get_focusable(widget)) {
            g_object_set_data(G_OBJECT(widget), focusableKey, GINT_TO_POINTER(1));
            gtk_widget_set_focusable(widget, FALSE);
        }
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_DISABLED, TRUE, -1);
    }
    // When enabling, a child marked by its own setUserInteractionEnabled(false) is skipped
    // together with its subtree. When disabling, every descendant is visited.
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (!enabled || !g_object_get_data(G_OBJECT(child), noInteractionKey))
            announceInteraction(child, enabled);
}

}  // namespace

// For example {1, 0.5, 0, 0.25} gives rgba(255,128,0,0.25); alpha stays a fraction, as CSS
// expects.
std::string Color::cssText() const
{
    return fmt::format("rgba({},{},{},{})", channel255(red), channel255(green), channel255(blue),
                       std::clamp(alpha, 0.0, 1.0));
}

void setAlpha(Gtk::Widget& view, double value) { view.set_opacity(value); }
double alpha(const Gtk::Widget& view) { return view.get_opacity(); }

void setUserInteractionEnabled(Gtk::Widget& view, bool enabled)
{
    // Neither pointer nor keyboard reaches the view or anything inside it.
    view.set_can_target(enabled);
    view.set_can_focus(enabled);
    // The marker lets a re-enable walk from an enclosing view leave this view and its subtree
    // disabled.
    g_object_set_data(G_OBJECT(view.gobj()), noInteractionKey, enabled ? nullptr : GINT_TO_POINTER(1));
    announceInteraction(view.gobj(), enabled);
}
// Reads targeting only, the flag set first above.
bool isUserInteractionEnabled(const Gtk::Widget& view) { return view.get_can_target(); }

void setAccessibilityLabel(Gtk::Widget& view, const std::string& label)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(view.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

void setHidden(Gtk::Widget& view, bool hidden) { view.set_visible(!hidden); }
bool isHidden(const Gtk::Widget& view) { return !view.get_visible(); }

void setForegroundColor(Gtk::Widget& view, const Color& color)
{
    auto* existing = static_cast<Foreground*>(g_object_get_data(G_OBJECT(view.gobj()), foregroundKey));
    // Removes the previous tint's provider, so providers do not pile up on the style context with
    // each call.
    if (existing)
        view.get_style_context()->remove_provider(existing->provider);

    auto* foreground = new Foreground{color, Gtk::CssProvider::create()};
    foreground->provider->load_from_data(fmt::format("* {{ color: {}; }}", color.cssText()));
    // Above the app's own style sheet, so the tint wins over the theme's colours.
    view.get_style_context()->add_provider(foreground->provider,
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    // Setting data under the same key runs the old destroy notify, which deletes the previous
    // Foreground after its provider was removed.
    g_object_set_data_full(G_OBJECT(view.gobj()), foregroundKey, foreground,
                           [](gpointer data) { delete static_cast<Foreground*>(data); });
}

std::optional<Color> foregroundColor(const Gtk::Widget& view)
{
    auto* foreground = static_cast<Foreground*>(
        g_object_get_data(G_OBJECT(const_cast<GtkWidget*>(view.gobj())), foregroundKey));
    if (!foreground)
        return std::nullopt;
    return foreground->color;
}

void setAttributedText(Gtk::Label& label, const AttributedString& text)
{
    label.set_text(text.text);
    Pango::AttrList attributes;
    // Without a colour the list stays empty. set_attributes replaces the label's whole list, so
    // this also drops a size set by setFont, just as setFont drops the colour.
    if (text.foregroundColor) {
        const Color& c = *text.foregroundColor;
        auto foreground =
            Pango::Attribute::create_attr_foreground(channel16(c.red), channel16(c.green), channel16(c.blue));
        attributes.insert(foreground);
        // The alpha attribute is added only below 1; otherwise the colour alone is applied.
        if (c.alpha < 1.0) {
            auto foregroundAlpha = Pango::Attribute::create_attr_foreground_alpha(channel16(c.alpha));
            attributes.insert(foregroundAlpha);
        }
    }
    label.set_attributes(attributes);
}

void setImage(Gtk::Picture& picture, const platform::Image& image)
{
    if (!image) {
        picture.set_paintable({});
        return;
    }
    auto pixbuf = Glib::wrap(image.pixbuf(), true);
    picture.set_paintable(Gdk::Texture::create_for_pixbuf(pixbuf));
}

void setImageNamed(Gtk::Picture& picture, const std::string& name)
{
    int width = 0;
    int height = 0;
    // An unset size request reads as -1 and is clamped to 0, which means the image's own size. A
    // 30 by 40 request at scale 2 asks the cache for 60 by 80.
    picture.get_size_request(width, height);
    const int scale = picture.get_scale_factor();
    auto texture = TextureCache::shared().texture(name, std::max(width, 0) * scale, std::max(height, 0) * scale);
    // Refilling a row with the picture it shows already costs nothing.
    if (picture.get_paintable() != texture)
        picture.set_paintable(texture);
}

bool hasImage(const Gtk::Picture& picture)
{
    return static_cast<bool>(const_cast<Gtk::Picture&>(picture).get_paintable());
}

namespace {
constexpr const char* fontKey = "vantelo-font";
constexpr const char* buttonImageKey = "vantelo-button-image";
// A button picture without a size from its scene: a comfortable tap target.
constexpr int defaultButtonPictureSize = 40;
}  // namespace

void setFont(Gtk::Label& label, const Font& font)
{
    Pango::AttrList attributes;
    // Pango sizes are points times PANGO_SCALE (1024), so 17 points becomes 17408.
    auto size = Pango::Attribute::create_attr_size(static_cast<int>(font.pointSize * PANGO_SCALE));
    attributes.insert(size);
    label.set_attributes(attributes);
    // The Font copy belongs to the label and is deleted when it is replaced or when the label is
    // destroyed.
    g_object_set_data_full(G_OBJECT(label.gobj()), fontKey, new Font(font),
                           [](gpointer data) { delete static_cast<Font*>(data); });
}

std::optional<Font> font(const Gtk::Label& label)
{
    auto* set = static_cast<Font*>(g_object_get_data(G_OBJECT(const_cast<GtkLabel*>(label.gobj())), fontKey));
    if (!set)
        return std::nullopt;
    return *set;
}

void setButtonImage(Gtk::Button& button, const platform::Image& image)
{
    // A GtkImage child that is already there, for example from a scene, is reused with its own
    // pixel size; any other child is replaced.
    auto* picture = dynamic_cast<Gtk::Image*>(button.get_child());
    if (!picture) {
        // The picture stands for the button, which carries the name.
        picture = Glib::wrap(GTK_IMAGE(
            g_object_new(GTK_TYPE_IMAGE, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, nullptr)));
        picture->set_pixel_size(defaultButtonPictureSize);
        button.set_child(*picture);
    }
    if (image)
        picture->set(Gdk::Texture::create_for_pixbuf(Glib::wrap(image.pixbuf(), true)));
    else
        picture->clear();
    // The image is stored even when empty, so buttonImage() then returns an empty image.
    g_object_set_data_full(G_OBJECT(button.gobj()), buttonImageKey, new platform::Image(image),
                           [](gpointer data) { delete static_cast<platform::Image*>(data); });
}

platform::Image buttonImage(const Gtk::Button& button)
{
    auto* set = static_cast<platform::Image*>(
        g_object_get_data(G_OBJECT(const_cast<GtkButton*>(button.gobj())), buttonImageKey));
    // An empty image when setButtonImage() has never been called on this button.
    return set ? *set : platform::Image();
}

}  // namespace vantelo::ui
